// Root of the runtime's objects and the status convention shared by every runtime operation.
#pragma once

#include <cstdint>

class SgClassInfo;
class SgOutStream;

#ifndef SG_ERR
#define SG_ERR 1
#endif

// TRUE is stored as 0 and FALSE as 1 (stored files and callers rely on it); any nonzero value reads as
// FALSE. A type of its own so that boolean fields get their own template instance.
enum SGBOOL : std::int32_t { SG_TRUE = 0, SG_FALSE = 1 };

class SgObject {
public:
    SgObject();
    virtual ~SgObject();
    virtual const char* ClassName() const;
    virtual SgClassInfo* ClassInfo() const;
    // Writes nothing and returns 0; classes that have a text form override it.
    virtual int Write(SgOutStream* stream, int level);

    // The "SgObject" record, registered on first use.
    static SgClassInfo* ObjectClassInfo();
};

// Names, labels, type names and paths hold at most 255 characters: copies that much of the text (null
// reads as empty) into a buffer of at least 256 characters.
void SgCopyName(char* out, const char* text);
