/*
 * Wraps a file name as a kaxIODescriptor, so that code taking descriptors can be given a name.
 */
#pragma once
// The file-name descriptor a file object opens.
#include "kaxIO.h"

class kaxPath : public kaxIODescriptor {
public:
    kaxPath() : m_name(128u) {}
    kaxPath(kaxPath const &o) : kaxIODescriptor(o), m_name(o.m_name) {}
    kaxPath(StrPtr const &name) : m_name(name) {}
    ~kaxPath() override = default;
    kaxPath &operator=(kaxPath const &o)
    {
        m_name = o.m_name;
        return *this;
    }

    void SetFileName(StrPtr const &name) { m_name = name; }
    // Refers to the member itself, so a later SetFileName shows through it.
    StrPtr const &RefFileName() const { return m_name; }

private:
    StrPtr m_name;
};
