#pragma once
// An attribute value of a start tag that prints its whole text (a string value object prints
// only its first 256 characters, and a longer name would come back as another name).
#include "StrPtr.h"
#include "kaxObject.h"

class kaxAttributeText : public kaxObject {
public:
    explicit kaxAttributeText(StrPtr const &text) : m_text(text) {}

protected:
    StrPtr onPrint() override { return m_text; }

private:
    StrPtr m_text;
};
