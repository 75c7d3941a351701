// The fixed identifiers of the viewer control: its class, property page, type library and dispatch
// interfaces, with the resource numbers the registration and the control use. Containers compile
// them in to make the control by class.
#ifndef LULOPANE_IDS_H
#define LULOPANE_IDS_H

#include "kaxCom.h"

// {5F3C8A10-7B2D-4E61-9C84-2A6D1E0B7F31}
inline constexpr CLSID CLSID_Lulopane = {0x5F3C8A10, 0x7B2D, 0x4E61, {0x9C, 0x84, 0x2A, 0x6D, 0x1E, 0x0B, 0x7F, 0x31}};
// {5F3C8A11-7B2D-4E61-9C84-2A6D1E0B7F31}
inline constexpr CLSID CLSID_LulopanePropPage = {0x5F3C8A11, 0x7B2D, 0x4E61, {0x9C, 0x84, 0x2A, 0x6D, 0x1E, 0x0B, 0x7F, 0x31}};
// {5F3C8A12-7B2D-4E61-9C84-2A6D1E0B7F31}
inline constexpr GUID LIBID_LULOPANELib = {0x5F3C8A12, 0x7B2D, 0x4E61, {0x9C, 0x84, 0x2A, 0x6D, 0x1E, 0x0B, 0x7F, 0x31}};
// {5F3C8A13-7B2D-4E61-9C84-2A6D1E0B7F31}
inline constexpr IID DIID__DLulopane = {0x5F3C8A13, 0x7B2D, 0x4E61, {0x9C, 0x84, 0x2A, 0x6D, 0x1E, 0x0B, 0x7F, 0x31}};
// {5F3C8A14-7B2D-4E61-9C84-2A6D1E0B7F31}
inline constexpr IID DIID__DLulopaneEvents = {0x5F3C8A14, 0x7B2D, 0x4E61, {0x9C, 0x84, 0x2A, 0x6D, 0x1E, 0x0B, 0x7F, 0x31}};

inline constexpr WORD kLulopaneLibMajor = 1;
inline constexpr WORD kLulopaneLibMinor = 0;
inline constexpr DISPID dispidPrpDefScene = 1;
inline constexpr DWORD kLulopaneMiscStatus = 0x20191;

// Resources.
inline constexpr int IDS_LULOPANE = 1;
inline constexpr int IDS_LULOPANE_PPG = 2;
inline constexpr int IDS_LULOPANE_PPG_CAPTION = 200;
inline constexpr int IDB_LULOPANE = 1;
inline constexpr int IDB_DESIGN = 203;

#endif
