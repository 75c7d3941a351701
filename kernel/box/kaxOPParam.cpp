/*
 * Holds the members that need the full slot and font classes, which the header only declares.
 */
#include "kaxOPParam.h"

#include "kaxFont.h"
#include "kaxSlot.h"

kaxOPPSlotAll::kaxOPPSlotAll(kaxSlot const &slot)
    : m_slotName(slot.RefSlotName()), m_value(slot.RefSlotValue()), m_nickName(slot.RefNickName()),
      m_default(slot.IsDefault())
{
}

// A null font gives a null copy, which the destructor can delete without effect.
kaxOPPFont::kaxOPPFont(kaxFont const *font) : m_font(font ? static_cast<kaxFont *>(font->Copy()) : nullptr)
{
}

kaxOPPFont::~kaxOPPFont()
{
    delete m_font;
}
