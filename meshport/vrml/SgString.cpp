/*
 * Holds a private copy of a text, or null for no text. The constructors and the assignment go
 * through Set, which replaces the old copy, and the destructor frees the last one.
 */
#include "SgString.h"
#include "SgObject.h"

#include <cstring>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;

void RegisterClass()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgString", SgObject::ObjectClassInfo());
}

char* CopyText(const char* text)
{
    std::size_t n = std::strlen(text) + 1;
    char* copy = new (SgNoThrow) char[n];
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}
}

SgString::SgString()
{
    RegisterClass();
}

SgString::SgString(const char* text)
{
    RegisterClass();
    // A constructor cannot report a failed copy; the text is then null.
    Set(text);
}

SgString::SgString(SgCursor cursor)
{
    RegisterClass();
    if (cursor && *cursor) {
        Set((*cursor)->text);
        *cursor = (*cursor)->next;
    }
}

SgString::SgString(const SgString& other) : SgObject()
{
    RegisterClass();
    Set(other.text_);
}

SgString& SgString::operator=(const SgString& other)
{
    // Assigning a string to itself would only make a needless copy.
    if (this != &other)
        Set(other.text_);
    return *this;
}

SgString::~SgString()
{
    delete[] text_;
}

SgClassInfo* SgString::ClassInfo() const
{
    return g_info;
}

int SgString::Set(const char* text)
{
    if (!text) {
        delete[] text_;
        text_ = nullptr;
        return 0;
    }
    // Copying before freeing also lets the argument point into the text held now, as in
    // Set(Get()).
    char* copy = CopyText(text);
    if (!copy)
        return 1;
    delete[] text_;
    text_ = copy;
    return 0;
}
