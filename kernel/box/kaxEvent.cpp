/*
 * Fills in box and system events and reads a box event's untyped parameter back as the data of its
 * operation, so a receiver asks for the kind it wants and tests for null.
 */
#include "kaxEvent.h"

#include "kaxCoreKernel.h"
#include "kaxSimpleBox.h"
#include "windows.h"

kaxBoxEvent::kaxBoxEvent(unsigned int operation, bool pre, kaxSimpleBox *box, kaxSimpleBox *target, void *param,
                         void *to, void *from)
    : kaxEvent(nullptr, static_cast<int>(GetTickCount()), to, from), m_box(box), m_target(target), m_param(param),
      m_pre(pre), m_child(true)
{
    // The operation's own bits stay in the word: one beyond 16 bits makes an event of no known type
    // rather than passing for a smaller operation.
    m_type = static_cast<int>(operation | BOX);
    // Without a box or a kernel the window stays the null given to the base.
    if (box && box->RefKernel())
        m_window = box->RefKernel()->RefCurrentWindow();
}

StrPtr const *kaxBoxEvent::RefSlotName() const
{
    // The cast cannot be checked: the operation number alone vouches for what the sender put in
    // the parameter.
    unsigned op = GetOperationType();
    return op == KAX_OP_CONNECT || op == KAX_OP_DISCONNECT ? static_cast<StrPtr const *>(m_param) : nullptr;
}

kaxObject const *kaxBoxEvent::RefSlotValue() const
{
    return GetOperationType() == KAX_OP_SLOT_VALUE ? static_cast<kaxObject const *>(m_param) : nullptr;
}

kadMatrix44 const *kaxBoxEvent::RefMatrix() const
{
    return GetOperationType() == KAX_OP_MATRIX ? static_cast<kadMatrix44 const *>(m_param) : nullptr;
}

kaxSystemEvent::kaxSystemEvent(void const *hostMessage, kaxWindow *window, void *to, void *from)
    : kaxEvent(window, 0, to, from),
      m_messageID(hostMessage ? static_cast<MSG const *>(hostMessage)->message : 0u)
{
    m_type = SYSTEM;
}
