#pragma once
// Whole scenes as enciphered files: the entry points of the kernel's Save and Load for a cipher
// options record. The scene text never touches the disk in plain form: it is written, compressed,
// enciphered and read back in memory.
#include <cstddef>
#include <cstdint>

class kaxCoreKernel;
class kaxIO;
class kaxObject;
class StrPtr;

// Writes the box and its subtree through a serializer on the kernel, then compresses and
// enciphers the text into `fileName`, which is replaced only by a complete file. False when
// nothing was written (an empty text saves nothing), or on any failure. The flag is not used.
bool gSaveByCipher(kaxCoreKernel *kernel, kaxObject const *box, const char *fileName, bool flag, void *record);

// Writes the box and its subtree through a serializer on the kernel into `fileName`, as plain
// scene text or, with `encipher`, compressed and enciphered. The target is replaced only by a
// complete file: on any failure the earlier file stays whole and nothing is left beside it.
bool kaxSaveScene(kaxCoreKernel *kernel, kaxObject const *box, const char *fileName, bool encipher);

// Reads one object from scene text on an open channel (first tag, then the object it names); the
// caller owns it. Null when there is no tag or no object, and when reading fails for any reason,
// running out of memory included. `closed` (when given) tells whether the object's element ended
// at its end tag rather than at the end of the input.
kaxObject *kaxReadScene(kaxCoreKernel *kernel, kaxIO &io, bool *closed);

// Reads one object from an enciphered file; the caller owns it. Null on failure: a file that
// cannot be read or is not a sound enciphered file sets `message` (when given) to the kernel's
// string 20; a file whose text yields no object sets it only when it is empty.
kaxObject *gLoadByCipher(kaxCoreKernel *kernel, const char *fileName, void *record, StrPtr *message);

// Thaws a compressed file holding a text of `textSize` bytes and reads one object from it.
kaxObject *gDoThaw(kaxCoreKernel *kernel, long textSize, const char *fileName);

// One object read from scene text in memory (first tag, then the object it names); null when
// there is no tag or no object.
kaxObject *kaxReadSceneText(kaxCoreKernel *kernel, const uint8_t *text, size_t size);
