/*
 * Pairs an operation number, which says what happened to a box, with a record that carries the
 * details. A receiver holding only the base class calls GetID to learn the concrete class; the ids
 * run from 0 to 15, one for each record class. They are a separate series from the operation
 * numbers: 4 is both KAX_OP_DESTROY and the id of kaxOPPMatrix. Boxes, shapes, serializers, copy
 * tables and slot values are held as bare pointers that the records never delete, while the font
 * is copied and owned.
 */
#pragma once
// Operation numbers of the box notifications and the parameter records that go with them.
// Records are made by the sender on its stack and live only during the notification call;
// receivers copy what they keep. Unless said otherwise a record carries the value as it was
// before the change.
#include "StrPtr.h"
#include "kadColor.h"
#include "kadMatrix44.h"
#include "kadQuaternion.h"
#include "kadVector3.h"
#include "katRecord.h"
#include "kaxDictionary.h"

class kaxFont;
class kaxObject;
class kaxSerializer;
class kaxShape;
class kaxSimpleBox;
class kaxSlot;

// Every value is written out, so the gaps at 15, 16, 22, 24 and 27 stay put and a new entry shifts
// no other number.
enum KAX_OP_TYPE : int {
    KAX_OP_COMPOSE = 0,
    KAX_OP_DECOMPOSE = 1,
    KAX_OP_CONNECT = 2,
    KAX_OP_DISCONNECT = 3,
    KAX_OP_DESTROY = 4,
    KAX_OP_COPIED = 5,
    KAX_OP_SHARED_COPIED = 6,
    KAX_OP_WRITE_END = 7,
    KAX_OP_READ_END = 8,
    KAX_OP_CREATED = 9,
    KAX_OP_COPY_CREATED = 10,
    KAX_OP_SHARED_COPY_CREATED = 11,
    KAX_OP_READ_CREATED = 12,
    KAX_OP_TRANSFORMED = 13,
    KAX_OP_MATRIX = 14,
    KAX_OP_SLOT_VALUE = 17,
    KAX_OP_FOCUS_IN = 18,
    KAX_OP_FOCUS_OUT = 19,
    KAX_OP_ADD_SLOT = 20,
    KAX_OP_REMOVE_SLOT = 21,
    KAX_OP_SCALE = 23,
    KAX_OP_BOX_NAME = 25,
    KAX_OP_BOX_INFO = 26,
    KAX_OP_FONT = 28,
    KAX_OP_FONT_COLOR = 29,
    KAX_OP_PRIMARY_SLOT = 30,
    KAX_OP_WIREFRAME = 31,
    KAX_OP_VISIBLE = 32,
    KAX_OP_SENSIBLE = 33,
};

// Base of the records; GetID tells receivers which record they hold.
class kaxOPParam {
public:
    // Virtual so that a record deleted through the base still runs its own destructor, which
    // kaxOPPFont needs to free its font.
    virtual ~kaxOPParam() = default;
    // Must be different in each derived class, as a receiver has nothing else here to tell the
    // records apart; a new class takes the next free number, 16.
    virtual unsigned int GetID() const = 0;
};

// The box is not owned, so a receiver that keeps the pointer has to watch the box's life itself.
class kaxOPPBox : public kaxOPParam {
public:
    explicit kaxOPPBox(kaxSimpleBox *box) : m_box(box) {}
    unsigned int GetID() const override { return 0; }
    kaxSimpleBox *RefBox() const { return m_box; }

private:
    kaxSimpleBox *m_box;
};

// Adds to the box a table of pointer pairs that belongs to the sender. RefSheredChecker hands it
// out unguarded and not const, so receivers can read and extend the same table during the call.
class kaxOPPCopyBox : public kaxOPParam {
public:
    using CopyTable = katRecord<void const *, void const *>;
    kaxOPPCopyBox(kaxSimpleBox *box, CopyTable *table) : m_box(box), m_table(table) {}
    unsigned int GetID() const override { return 1; }
    kaxSimpleBox *RefBox() const { return m_box; }
    CopyTable *RefSheredChecker() const { return m_table; }

private:
    kaxSimpleBox *m_box;
    CopyTable *m_table;
};

// Names a slot by its box and slot name rather than by pointer, so the record itself holds no
// kaxSlot that could be removed under it.
class kaxOPPBoxSlot : public kaxOPParam {
public:
    kaxOPPBoxSlot(kaxSimpleBox *box, StrPtr const &slotName) : m_box(box), m_slotName(slotName) {}
    unsigned int GetID() const override { return 2; }
    kaxSimpleBox *RefBox() const { return m_box; }
    StrPtr const &RefSlotName() const { return m_slotName; }

private:
    kaxSimpleBox *m_box;
    StrPtr m_slotName;
};

// Passes on the sender's serializer itself, so whatever a receiver does with it acts on the stream
// in use, not on a copy.
class kaxOPPSerial : public kaxOPParam {
public:
    explicit kaxOPPSerial(kaxSerializer *serializer) : m_serializer(serializer) {}
    unsigned int GetID() const override { return 3; }
    kaxSerializer *RefSerializer() const { return m_serializer; }

private:
    kaxSerializer *m_serializer;
};

// Both matrices and the centre are held by value, so the sender may change its own after building
// the record without altering what receivers see.
class kaxOPPMatrix : public kaxOPParam {
public:
    kaxOPPMatrix(kadMatrix44 const &difference, kadMatrix44 const &old, kadVector3 const &center, bool single)
        : m_difference(difference), m_old(old), m_center(center), m_single(single)
    {
    }
    unsigned int GetID() const override { return 4; }
    kadMatrix44 const &RefDifference() const { return m_difference; }
    kadMatrix44 const &RefOld() const { return m_old; }
    kadVector3 const &RefCenter() const { return m_center; }
    // Only this box changed, not its subtree.
    bool IsSingle() const { return m_single; }

private:
    kadMatrix44 m_difference;
    kadMatrix44 m_old;
    kadVector3 m_center;
    bool m_single;
};

// A bare flag with no hint of which property it belongs to, so a receiver needs the operation
// number as well.
class kaxOPPBool : public kaxOPParam {
public:
    explicit kaxOPPBool(bool value) : m_value(value) {}
    unsigned int GetID() const override { return 5; }
    bool GetBool() const { return m_value; }

private:
    bool m_value;
};

// Name and value of one slot. The pointer is to const, so receivers may read the value but not
// change it through the record.
class kaxOPPSlotValue : public kaxOPParam {
public:
    // The value is not owned.
    kaxOPPSlotValue(StrPtr const &slotName, kaxObject const *value) : m_slotName(slotName), m_value(value) {}
    unsigned int GetID() const override { return 6; }
    StrPtr const &RefSlotName() const { return m_slotName; }
    kaxObject const *RefSlotValue() const { return m_value; }

private:
    StrPtr m_slotName;
    kaxObject const *m_value;
};

// Takes its fields from a live slot when built, so it has to be made while the slot still exists.
class kaxOPPSlotAll : public kaxOPParam {
public:
    // Name, value pointer, nick name and default flag of the slot.
    explicit kaxOPPSlotAll(kaxSlot const &slot);
    unsigned int GetID() const override { return 7; }
    StrPtr const &RefSlotName() const { return m_slotName; }
    kaxObject const *RefSlotValue() const { return m_value; }
    StrPtr const &RefNickName() const { return m_nickName; }
    bool IsDefault() const { return m_default; }

private:
    StrPtr m_slotName;
    // The slot's own object, not a copy: it must not be deleted before the last receiver is done.
    kaxObject const *m_value;
    StrPtr m_nickName;
    bool m_default;
};

// Three separate axis factors and the rotation that goes with them; the record stores them as
// given and neither checks nor normalises them.
class kaxOPPScale : public kaxOPParam {
public:
    kaxOPPScale(float x, float y, float z, kadQuaternion const &rotation) : m_x(x), m_y(y), m_z(z), m_rotation(rotation)
    {
    }
    unsigned int GetID() const override { return 8; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetZ() const { return m_z; }
    kadQuaternion const &RefRotation() const { return m_rotation; }

private:
    float m_x, m_y, m_z;
    kadQuaternion m_rotation;
};

// The shape is neither copied nor owned, and no reference is taken on it here.
class kaxOPPShape : public kaxOPParam {
public:
    explicit kaxOPPShape(kaxShape *shape) : m_shape(shape) {}
    unsigned int GetID() const override { return 9; }
    kaxShape *RefShape() const { return m_shape; }

private:
    kaxShape *m_shape;
};

// Like kaxOPPBool, carries a value without saying what it belongs to; the operation number has to
// tell.
class kaxOPPString : public kaxOPParam {
public:
    explicit kaxOPPString(StrPtr const &text) : m_text(text) {}
    unsigned int GetID() const override { return 10; }
    StrPtr const &RefString() const { return m_text; }

private:
    StrPtr m_text;
};

// Holds a dictionary member of its own, constructed from the sender's, together with the key it is
// filed under.
class kaxOPPBoxInfo : public kaxOPParam {
public:
    kaxOPPBoxInfo(StrPtr const &key, kaxDictionary const &info) : m_key(key), m_info(info) {}
    unsigned int GetID() const override { return 11; }
    StrPtr const &RefKey() const { return m_key; }
    kaxDictionary const &RefBoxInfo() const { return m_info; }

private:
    StrPtr m_key;
    kaxDictionary m_info;
};

// Only the number is held, so it means something only against the list as it stood when the record
// was made.
class kaxOPPIndex : public kaxOPParam {
public:
    explicit kaxOPPIndex(unsigned int index) : m_index(index) {}
    unsigned int GetID() const override { return 12; }
    unsigned int GetIndex() const { return m_index; }

private:
    unsigned int m_index;
};

// Owns its copy of the font, so it is neither copied nor assigned.
class kaxOPPFont : public kaxOPParam {
public:
    explicit kaxOPPFont(kaxFont const *font);
    ~kaxOPPFont() override;
    kaxOPPFont(kaxOPPFont const &) = delete;
    kaxOPPFont &operator=(kaxOPPFont const &) = delete;
    unsigned int GetID() const override { return 13; }
    // Null when the record was built from a null font, so receivers must test it; the font dies
    // with the record.
    kaxFont const *RefFont() const { return m_font; }

private:
    kaxFont *m_font;
};

// Keeps the colour by value, so no font or box has to outlive the record for its sake.
class kaxOPPColor : public kaxOPParam {
public:
    explicit kaxOPPColor(kadColor const &color) : m_color(color) {}
    unsigned int GetID() const override { return 14; }
    kadColor const &RefColor() const { return m_color; }

private:
    kadColor m_color;
};

// Carries both names of a slot without its value; kaxOPPSlotAll is the record that has the value
// and default flag too.
class kaxOPPSlotName : public kaxOPParam {
public:
    kaxOPPSlotName(StrPtr const &slotName, StrPtr const &nickName) : m_slotName(slotName), m_nickName(nickName) {}
    unsigned int GetID() const override { return 15; }
    StrPtr const &RefSlotName() const { return m_slotName; }
    StrPtr const &RefNickName() const { return m_nickName; }

private:
    StrPtr m_slotName;
    StrPtr m_nickName;
};
