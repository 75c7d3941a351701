#pragma once
// Exported functions of the enciphered scene files: the process-wide cipher options record,
// header probes, and the file steps of saving (compress, encode) and loading (decode).
// Whole scenes are enciphered and read back through kaxCipherFile.
#include <cstdint>

#include "kaxCipherFile.h"
#include "kaxCipherOperator.h"

// The process-wide options record (a kaxCipherOperator::CipherCode), made on first call with the
// new-file flag on; the same record afterwards.
void *gCreateChipherObj();
// Sets the record's new-file flag; a null record is ignored.
void gSetIsNew(void *record, bool isNew);
// Deletes the process-wide record, if any, and forgets it.
void gDeleteChipherObj();
// kaxCipherOperator::GetHeader; the record is not used.
bool gGetHeader(void *record, const uint8_t *bytes, uint8_t *header);
// True when the name ends in "kax" (any case) and the file holds a valid header after its size
// field. The record is not changed.
bool gGetCipherInfo(const char *fileName, void *record);

// Compresses the file in place; its uncompressed length, or 0 when it is empty, cannot be read or
// cannot be written (the file then stays as it was).
long gDoCompress(const char *fileName);
// Builds the enciphered file `targetFileName` from a compressed file and the text's length; the
// target is replaced only by a complete file.
bool gDoEncode(const char *compressedFileName, const char *targetFileName, void *record, long textSize);
// Deciphers the data of a whole enciphered file held in memory and writes it to `outputFileName`;
// true without writing when the header says the data is not enciphered. False for an invalid or
// damaged file, or when the output cannot be written.
bool gDoDecode(long fileSize, const uint8_t *fileBytes, void *record, const char *outputFileName);
