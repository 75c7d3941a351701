// The names of one selection hit, outermost first.
#pragma once

#include "SgObject.h"

class SgPath : public SgObject {
public:
    SgPath();
    ~SgPath() override;
    SgPath(const SgPath&) = delete;
    SgPath& operator=(const SgPath&) = delete;

    // Replaces the names by a copy of the given ones; 1 when the copy cannot be made (the path is
    // then empty), else 0.
    int Set(int count, const int* names);
    // Copies the names out (room for Count of them).
    void Get(int* count, int* names) const;
    int Count() const { return m_count; }

    const char* ClassName() const override { return "SgPath"; }
    SgClassInfo* ClassInfo() const override;

private:
    int m_count = 0;
    int* m_names = nullptr;
};
