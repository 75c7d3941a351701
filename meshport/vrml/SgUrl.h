// Parsed form of a URL or path and the conversions between them. Local paths are POSIX paths (an
// absolute POSIX path is a local path; host empty) or drive and UNC paths with either separator.
#pragma once

struct SgUrlRecord {
    unsigned char kind = 0;   // 1 network URL, 0 local path
    char host[256] = {};      // scheme "://" host; drive letter; "\\server"; empty for a POSIX path
    char directory[256] = {}; // below the host, "/"-separated, no leading or trailing "/"
    char file[256] = {};
};

// 0 and the filled record, or 1 when the text cannot be split; a null text gives no record and 0.
int ParseUrl(const char* text, const SgUrlRecord* reference, SgUrlRecord* out);
// Mode 0 a copy, 1 relative to the reference, 2 absolute against it; another mode or an unparsable
// text gives null. The text lives in a buffer of the mode, valid until that mode's next conversion.
const char* ConvertUrl(const SgUrlRecord* reference, const char* text, int mode);
int CompareNoCase(const char* a, const char* b);
void ToLower(char* text);
