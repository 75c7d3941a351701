// The compiled-in resources of the control module: its strings, its two pictures and its type data.
#ifndef LULOPANE_RESOURCES_H
#define LULOPANE_RESOURCES_H

#include "kaxComRegister.h"
#include "windows.h"

// The string of the id, or null.
const char* LulopaneLoadString(int id);
// A new bitmap of the picture with the id (IDB_LULOPANE 16 x 15 in 16 colours, IDB_DESIGN 47 x 33
// in 24 bits), or null; the caller deletes it.
HBITMAP LulopaneLoadBitmap(int id);
// A new top-down DIB section of the size (24 or 32 bits a pixel), its pixels in *bits; null on failure.
HBITMAP LulopaneCreateImage(int width, int height, WORD bitCount, void** bits);
// The type library: LULOPANELib 1.0 with _DLulopane (PrpDefScene, dispatch id 1), _DLulopaneEvents
// and the coclass Lulopane.
const kaxcom::TypeLibrary& LulopaneTypeLibrary();

#endif
