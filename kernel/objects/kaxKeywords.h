/*
 * Gives the shared elements and attributes of the scene text twice, as strings and as numbers, so
 * that classes can test and write tags by id. Elements run from 100 to 119 and attributes from 201
 * to 205. Nothing in the language ties a string to its id, so adding or renumbering an entry means
 * changing the string list, the enum and the serializer's table together.
 */
#pragma once
// The common element tags and attribute names of the scene text. The serializer's common tag
// table enters them with the ids noted; the writer spells them exactly so.
#include "StrPtr.h"

// Being inline, each name is one object shared by the source files that include this header, not a
// copy in each.
inline StrPtr const TAG_BOX("BOX");                   // 100
inline StrPtr const TAG_VIEW("VIEW");                 // 101
inline StrPtr const TAG_MODEL("MODEL");               // 102
inline StrPtr const TAG_SLOT("SLOT");                 // 103
inline StrPtr const TAG_NUM("NUM");                   // 104
inline StrPtr const TAG_STR("STR");                   // 105
inline StrPtr const TAG_BOOL("BOOL");                 // 106
inline StrPtr const TAG_DICT("DICT");                 // 107
inline StrPtr const TAG_LIST("LIST");                 // 108
inline StrPtr const TAG_SHAPE("SHAPE");               // 109
inline StrPtr const TAG_MATERIAL("MATERIAL");         // 110
inline StrPtr const TAG_LIGHT("LIGHT");               // 111
inline StrPtr const TAG_TUPLE4("TUPLE4");             // 112
inline StrPtr const TAG_VECTOR3("VECTOR3");           // 113
inline StrPtr const TAG_POINT("POINT");               // 114
inline StrPtr const TAG_MATRIX44("MATRIX44");         // 115
inline StrPtr const TAG_COLOR("COLOR");               // 116
inline StrPtr const TAG_POSITION("POSITION");         // 117
inline StrPtr const TAG_QUATERNION("QUATERNION");     // 118
inline StrPtr const TAG_FONT("FONT");                 // 119
inline StrPtr const ATTR_ID("ID");                    // 201
inline StrPtr const ATTR_CLASSNAME("ClassName");      // 202
inline StrPtr const ATTR_SLOTNAME("SlotName");        // 203
inline StrPtr const ATTR_NICKNAME("NickName");        // 204
inline StrPtr const ATTR_DEFAULTSLOT("DefaultSlot");  // 205

// Ids of the common names.
enum kaxCommonID {
    // Ids have to stay positive and distinct, because a closing tag is reported as the negated id:
    // 119 opens a font and -119 closes it. kaxFont and kaxLight number their own names from 301,
    // clear of these.
    KAX_ID_BOX = 100,
    KAX_ID_VIEW = 101,
    KAX_ID_MODEL = 102,
    KAX_ID_SLOT = 103,
    KAX_ID_NUM = 104,
    KAX_ID_STR = 105,
    KAX_ID_BOOL = 106,
    KAX_ID_DICT = 107,
    KAX_ID_LIST = 108,
    KAX_ID_SHAPE = 109,
    KAX_ID_MATERIAL = 110,
    KAX_ID_LIGHT = 111,
    KAX_ID_TUPLE4 = 112,
    KAX_ID_VECTOR3 = 113,
    KAX_ID_POINT = 114,
    KAX_ID_MATRIX44 = 115,
    KAX_ID_COLOR = 116,
    KAX_ID_POSITION = 117,
    KAX_ID_QUATERNION = 118,
    KAX_ID_FONT = 119,
    KAX_ID_ATTR_ID = 201,
    KAX_ID_CLASSNAME = 202,
    KAX_ID_SLOTNAME = 203,
    KAX_ID_NICKNAME = 204,
    KAX_ID_DEFAULTSLOT = 205,
};
