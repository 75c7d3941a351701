/*
 * Delivers an event to a box, the kernel or a host's view. Dispatch reaches onDispatch, which
 * calls the bound function or, for a box without one, picks the box's own method by event type.
 * Box events then travel on from handler to handler, and a false result ends the trip.
 */
#include "kaxHandler.h"

#include "kaxCoreKernel.h"
#include "kaxEachOnce.h"
#include "kaxEvent.h"
#include "kaxSimpleBox.h"

bool kaxHandler::onDispatch(kaxEvent const &)
{
    return true;
}

bool kaxBoxHandler::onDispatch(kaxEvent const &event)
{
    if (!m_box)
        return false;
    // A bound function takes every event, box events included, so the tree walk does not run for
    // it.
    if (m_function)
        return (m_box->*m_function)(event);
    switch (event.GetType()) {
    case kaxEvent::KEY:
        m_box->onKeyEvent(static_cast<kaxKeyEvent const &>(event));
        return false;
    case kaxEvent::MOUSE:
        m_box->onMouseEvent(static_cast<kaxMouseEvent const &>(event));
        return false;
    case kaxEvent::SYSTEM:
        m_box->onSystemEvent(static_cast<kaxSystemEvent const &>(event));
        return false;
    case kaxEvent::BOX:
        return OperationHookHandling(static_cast<kaxBoxEvent const &>(event));
    default:
        return false;
    }
}

bool kaxBoxHandler::OperationHookHandling(kaxBoxEvent const &event)
{
    kaxSimpleBox *box = m_box;
    if (!box)
        return true;
    if (event.IsChildHook()) {
        if (event.IsPreHook()) {
            if (!box->preChildOperation(event))
                return false;
        } else {
            box->postChildOperation(event);
        }
        // With C under B under A, a child hook started at C runs C, B, A; a parent without a
        // handler ends the climb with true.
        if (kaxSimpleBox *parent = box->RefParent())
            if (kaxHandler *h = parent->RefHandler())
                if (!h->Dispatch(event))
                    return false;
        return true;
    }
    if (event.IsPreHook()) {
        if (!box->preParentOperation(event))
            return false;
    } else {
        box->postParentOperation(event);
    }
    // A child may leave (or destroy a sibling) while it is told: each child still there is told once.
    return kaxTellEachOnce(box->RefChildren(), [&](kaxSimpleBox *child) {
        // The walk is depth first; a child without a handler is passed over together with its
        // descendants.
        kaxHandler *h = child->RefHandler();
        return !h || h->Dispatch(event);
    });
}

bool kaxKernelHandler::onDispatch(kaxEvent const &event)
{
    if (!m_kernel || !m_function)
        return false;
    return (m_kernel->*m_function)(event);
}

bool kaxGenericHandler::onDispatch(kaxEvent const &event)
{
    if (!m_call)
        return false;
    return m_call(event);
}

unsigned int kaxEventGenerator::_cur_mouse_btn = 0;
unsigned int kaxEventGenerator::_cur_mouse_clk = 0;
