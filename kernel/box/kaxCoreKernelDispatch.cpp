// The kernel's runtime side: host messages to events and their receivers, focus under the
// mouse, popup menus, coalesced repaints, the message map, removal of picked elements, and
// whole scenes written and read.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "kaxCipherFile.h"
#include "kaxCipherScene.h"
#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxFile.h"
#include "kaxHandler.h"
#include "kaxHostLink.h"
#include "kaxLiveObjects.h"
#include "kaxPath.h"
#include "kaxRemoveFaces.h"
#include "kaxShape.h"
#include "kaxSerializer.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kaxStringTable.h"
#include "kaxWindow.h"
#include "windows.h"

namespace {
enum Cursor { ARROW = 0, POINTING_HAND = 1, GRABBING_HAND = 2 };

void set_cursor(Cursor c)
{
    if (kaxRefHostLink().set_cursor)
        kaxRefHostLink().set_cursor(c);
}
bool left_button_down()
{
    return kaxRefHostLink().left_button_down && kaxRefHostLink().left_button_down();
}
void invalidate(void *hwnd)
{
    if (hwnd && kaxRefHostLink().invalidate)
        kaxRefHostLink().invalidate(hwnd);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Host messages

bool kaxCoreKernel::SendSystemEvent(void *message)
{
    if (!m_generator || !message)
        return false;
    MSG const *msg = static_cast<MSG const *>(message);
    kaxWindow *const *found = m_windows.Find(static_cast<void *>(msg->hwnd));
    if (!found)
        return false;
    std::unique_ptr<kaxEvent> event(m_generator->ConvertToInternalEvent(message, *found));
    if (!event)
        return false;

    switch (event->GetType()) {
    case kaxEvent::REDRAW: {
        auto const &e = static_cast<kaxRedrawEvent const &>(*event);
        _on_redraw(e.RefWindow(), e.GetDC());
        m_redrawPending = false;
        return false;
    }
    case kaxEvent::MOUSE:
        MouseEventProc(static_cast<kaxMouseEvent const &>(*event));
        return true;
    case kaxEvent::TIMER:
        m_timerManager.Dispatch(static_cast<kaxTimerEvent &>(*event));
        return true;
    case kaxEvent::KEY:
        if (!m_keyCapture)
            return false;
        m_keyCapture->Dispatch(*event);
        return true;
    case kaxEvent::BOX_MSG: {
        auto const &e = static_cast<kaxBoxMSGEvent const &>(*event);
        // The box arrives as a number in a window message: only a live box of this kernel is
        // handed the message, anything else is ignored.
        if (!e.Info() || !IsLiveBox(e.Box()))
            return false;
        try {
            e.Box()->RecieveMessage(static_cast<unsigned>(e.Info()->Type()), e.Info()->Param());
        } catch (...) {
            return false;
        }
        return true;
    }
    case kaxEvent::SYSTEM:
        return DispatchSystemEvent(static_cast<kaxSystemEvent const &>(*event));
    default:
        return false;
    }
}

void kaxCoreKernel::MouseEventProc(kaxMouseEvent const &event)
{
    int const status = event.GetStatus();
    kaxWindow *window = event.RefWindow();
    void *hwnd = window ? window->RefWindowHandle() : nullptr;

    if (RefFocus() && (status & 0x307) == 0x01 && left_button_down())
        return;
    if (m_mouseCapture && m_mouseCapture->Dispatch(event)) {
        set_cursor(GRABBING_HAND);
        return;
    }
    if (m_validHit && ((status & ~0x300) == 0x40 || (status & 0xE0) == 0x20))
        ChangeFocus(event.X(), event.Y());
    set_cursor(RefFocus() ? POINTING_HAND : ARROW);

    if (m_validPopupMenu && (status & 0x3E7) == 0x81) {
        kaxPopupMenu menu = CreatePopupMenu(window, event.X(), event.Y());
        if (menu.GetPopupMenuSize() > 0)
            menu.Popup(event.X(), event.Y());
    }

    kaxSimpleBox *focus = RefFocus();
    if (focus) {
        if (!m_validBoxEvent)
            return;
        if ((status & 0x307) == 0x02) {
            if ((status & 0xE0) == 0x20) {
                m_boxDrag = true;
                kaxHostSetCapture(hwnd);
            } else if ((status & 0xE0) == 0x80) {
                kaxHostReleaseCapture();
            }
        }
        if (m_boxDrag) {
            set_cursor(GRABBING_HAND);
            if (kaxHandler *h = focus->RefHandler())
                h->Dispatch(event);
        }
        if ((status & 0xE0) == 0x80)
            m_boxDrag = false;
        return;
    }

    kaxHandler *handler = nullptr;
    switch (status & 0x307) {
    case 0x02: handler = m_sceneHandler; break;
    case 0x102: handler = m_zoomHandler; break;
    case 0x302: handler = m_translateHandler; break;
    default: break;
    }
    if (handler)
        handler->Dispatch(event);
}

kaxPickElement const &kaxCoreKernel::ChangeFocus(int x, int y)
{
    kaxPickElement const old = m_focus;
    kaxPickElement picked;
    try {
        picked = m_pickManager.Pickup(x, y, m_pickManager.GetPickMode());
    } catch (...) {
        // A damaged pick (a name beyond the candidates) changes the focus to nothing.
    }
    SetFocusElement(picked);
    if (!m_focus.SameFields(old))
        Redraw();
    return m_focus;
}

kaxPopupMenu kaxCoreKernel::CreatePopupMenu(kaxWindow *window, int x, int y)
{
    kaxPopupMenu menu(window);
    bool proceed = true;
    if (m_appPopup)
        m_appPopup(menu, x, y, proceed);
    if (proceed) {
        if (kaxSimpleBox *focus = RefFocus())
            focus->onCreatePopup(menu, x, y);
        else if (window && window->RefScene())
            window->RefScene()->onCreatePopup(menu, x, y);
    }
    return menu;
}

bool kaxCoreKernel::IsLiveBox(kaxSimpleBox const *box) const
{
    return box && kaxLiveObjects::Set().count(static_cast<kaxObject const *>(box)) && box->RefKernel() == this;
}

// ---------------------------------------------------------------------------------------------
// Repaints

void kaxCoreKernel::Redraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    if (m_smoothAnimation)
        return;
    for (unsigned i = 0; i < m_windows.GetLength(); ++i)
        invalidate(m_windows.ValueAt(i)->RefWindowHandle());
}

bool kaxCoreKernel::RedrawTimerProc(kaxEvent const &)
{
    // In smooth animation Redraw only marks the repaint; the tick asks every window for the
    // paint that then draws and clears the mark.
    if (m_redrawPending) {
        _on_redraw(nullptr, nullptr);
        for (unsigned i = 0; i < m_windows.GetLength(); ++i)
            invalidate(m_windows.ValueAt(i)->RefWindowHandle());
    }
    return true;
}

void kaxCoreKernel::_on_redraw(kaxWindow *window, void *dc)
{
    if (window)
        window->Draw(dc);
}

void kaxCoreKernel::SetSmoothAnimeMode(bool on)
{
    m_smoothAnimation = on;
    if (!m_redrawTimer)
        return;
    if (on)
        m_redrawTimer->Start(0);
    else
        m_redrawTimer->Stop();
}

// ---------------------------------------------------------------------------------------------
// Message map

bool kaxCoreKernel::AddToMessageMap(unsigned int id, kaxSimpleBox *box)
{
    if (auto *const *entry = m_messageMap.Find(id); entry && *entry) {
        (*entry)->Append(box);
        return true;
    }
    auto *boxes = new katRegularArray<kaxSimpleBox *>(8, 8);
    boxes->Append(box);
    if (!m_messageMap.InsertOrSet(id, boxes)) {
        // An entry without array existed: it now holds the new one.
    }
    return true;
}

bool kaxCoreKernel::RemoveFromMessageMap(unsigned int id, kaxSimpleBox *box)
{
    auto *const *entry = m_messageMap.Find(id);
    if (!entry || !*entry)
        return false;
    katRegularArray<kaxSimpleBox *> *boxes = *entry;
    bool removed = boxes->Remove(box);
    if (boxes->GetLength() == 0) {
        m_messageMap.Remove(id);
        delete boxes;
    }
    return removed;
}

bool kaxCoreKernel::DispatchSystemEvent(kaxSystemEvent const &event)
{
    unsigned int const id = event.GetMessageID();
    auto *const *entry = m_messageMap.Find(id);
    if (!entry || !*entry)
        return false;
    // A receiver may leave the map (or be destroyed) meanwhile: each box is looked up again
    // before it is handed the event.
    std::vector<kaxSimpleBox *> boxes;
    for (unsigned i = 0; i < (*entry)->GetLength(); ++i)
        boxes.push_back((**entry)[i]);
    for (kaxSimpleBox *box : boxes) {
        auto *const *now = m_messageMap.Find(id);
        if (!now || !*now || (*now)->Search(box) == static_cast<unsigned>(-1))
            continue;
        if (kaxHandler *h = box->RefHandler())
            h->Dispatch(event);
    }
    return false;
}

void kaxCoreKernel::GoodBy(kaxSimpleBox const *box)
{
    if (!box)
        return;
    if (RefFocus() == box)
        SetFocus(nullptr);
    if (m_stored == box)
        m_stored = nullptr;
    // A root destroyed by its host must not be destroyed again with the kernel.
    if (m_root == box)
        m_root = nullptr;
    m_selectManager.PostKill(box);
    kaxSimpleBox *key = const_cast<kaxSimpleBox *>(box);
    for (unsigned i = m_messageMap.GetLength(); i-- > 0;) {
        katRegularArray<kaxSimpleBox *> *boxes = m_messageMap.ValueAt(i);
        if (!boxes)
            continue;
        boxes->Remove(key);
        if (boxes->GetLength() == 0) {
            m_messageMap.Remove(m_messageMap.KeyAt(i));
            delete boxes;
        }
    }
    // A window must not go on showing a scene box that is gone.
    auto forget_scene = [box](kaxWindow *window) {
        if (window && window->RefScene() && static_cast<kaxSimpleBox const *>(window->RefScene()) == box)
            window->SetScene(nullptr);
    };
    for (unsigned i = 0; i < m_windows.GetLength(); ++i)
        forget_scene(m_windows.ValueAt(i));
    for (unsigned i = 0; i < m_unrecordedWindows.GetLength(); ++i)
        forget_scene(m_unrecordedWindows[i]);
    if (m_mouseCapture && m_mouseCapture == box->RefHandler())
        m_mouseCapture = nullptr;
    if (m_keyCapture && m_keyCapture == box->RefHandler())
        m_keyCapture = nullptr;
}

void kaxCoreKernel::RemoveElements(katChainedList<kaxPickElement> &elements)
{
    std::vector<kaxPickElement> sorted;
    for (auto it = elements.GetHead(); it != elements.GetEnd(); ++it)
        sorted.push_back(*it);
    std::sort(sorted.begin(), sorted.end(), [](kaxPickElement const &a, kaxPickElement const &b) {
        auto ka = reinterpret_cast<uintptr_t>(a.RefBox()), kb = reinterpret_cast<uintptr_t>(b.RefBox());
        if (ka != kb)
            return ka < kb;
        if (a.GetDrawObjectID() != b.GetDrawObjectID())
            return a.GetDrawObjectID() < b.GetDrawObjectID();
        return a.GetVertexID() < b.GetVertexID();
    });

    std::vector<kaxSimpleBox *> boxes;
    // Faces in descending order (the walk goes from the last), each once.
    std::vector<kaxPickElement> faces;
    kaxSimpleBox *skip = nullptr;
    for (size_t i = sorted.size(); i-- > 0;) {
        kaxPickElement const &e = sorted[i];
        kaxSimpleBox *box = e.RefBox();
        if (!box || box == skip)
            continue;
        bool const first = i + 1 == sorted.size() || sorted[i + 1].RefBox() != box;
        if (first && e.IsBox()) {
            boxes.push_back(box);
            skip = box;
        } else if (e.IsDrawObject() && (faces.empty() || !faces.back().SameFields(e))) {
            faces.push_back(e);
        }
        // Lines and points stay.
    }

    // A box inside the subtree of another listed box goes with that one, and so do the faces of
    // its shape; decided before anything is destroyed.
    auto inside_listed = [&boxes](kaxSimpleBox const *box) {
        for (kaxSimpleBox *other : boxes)
            if (other != box && box->IsAncestor(other))
                return true;
        return false;
    };
    std::vector<kaxSimpleBox *> tops;
    for (kaxSimpleBox *box : boxes)
        if (!inside_listed(box))
            tops.push_back(box);
    faces.erase(std::remove_if(faces.begin(), faces.end(),
                               [&](kaxPickElement const &f) { return inside_listed(f.RefBox()); }),
                faces.end());
    // A receiver told of one box going may destroy another listed box, or a box of a listed face:
    // what has gone meanwhile is passed over.
    auto alive = [](kaxSimpleBox const *box) {
        return kaxLiveObjects::Set().count(static_cast<kaxObject const *>(box)) != 0;
    };
    for (kaxSimpleBox *box : tops) {
        if (!alive(box))
            continue;
        m_selectManager.Deselect(kaxPickElement(box));
        m_selectManager.DObjDeselectAll(box);
        m_selectManager.LineDeselectAll(box);
        m_selectManager.PointDeselectAll(box);
        box->Destroy();
    }

    // Only faces that exist are removed, and only they move the selection.
    faces.erase(std::remove_if(faces.begin(), faces.end(),
                               [&alive](kaxPickElement const &f) {
                                   if (!alive(f.RefBox()))
                                       return true;
                                   kaxSimpleView *view = f.RefBox()->RefView();
                                   kaxShape *shape = view ? view->RefShape() : nullptr;
                                   return !shape || f.GetDrawObjectID() >= shape->DrawObjects().GetLength();
                               }),
                faces.end());
    katChainedList<kaxPickElement> removed;
    for (kaxPickElement const &f : faces)
        removed.Append(f);
    RemoveFaces(removed);
    katChainedList<kaxPickElement> &selected = m_selectManager.RefSelectElement();
    // From the highest face down, so that each face lowers the indices above it as they were.
    for (kaxPickElement const &f : faces) {
        m_selectManager.Deselect(f);
        for (auto it = selected.GetHead(); it != selected.GetEnd(); ++it) {
            kaxPickElement &e = *it;
            if (e.RefBox() == f.RefBox() && e.GetDrawObjectID() != kaxPickElement::kNone &&
                e.GetDrawObjectID() > f.GetDrawObjectID())
                e.SetDrawObjectID(e.GetDrawObjectID() - 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes

bool kaxCoreKernel::Save(kaxSimpleBox *box, char const *fileName, bool cipher, void *cipherObject)
{
    if (cipherObject)
        return gSaveByCipher(this, box, fileName, cipher, cipherObject);
    return kaxSaveScene(this, box, fileName, false);
}

namespace {

// The kernel string telling that a scene file ended before its root element was closed.
constexpr unsigned kCutShortString = 48;

kaxSimpleBox *AsLoadedBox(kaxObject *object)
{
    kaxSimpleBox *box = dynamic_cast<kaxSimpleBox *>(object);
    if (object && !box)
        delete object;
    return box;
}

} // namespace

kaxSimpleBox *kaxCoreKernel::Load(char const *fileName, void *cipherObject, StrPtr *message)
{
    if (!fileName)
        return nullptr;
    if (cipherObject && kaxCipherFile::HasCipherName(fileName))
        return AsLoadedBox(gLoadByCipher(this, fileName, cipherObject, message));
    kaxSimpleBox *box = nullptr;
    bool closed = false;
    // Out of memory while the file is opened fails the load as the read itself does.
    try {
        kaxFile file;
        file.SetPath(kaxPath(StrPtr(fileName)));
        if (!file.Open("r"))
            return nullptr;
        box = AsLoadedBox(kaxReadScene(this, file, &closed));
        // What was read is kept, but the caller learns that the file is not whole, so that it
        // is not saved over the whole one unawares.
        if (box && !closed && message)
            *message = LoadResString(kCutShortString);
    } catch (std::bad_alloc const &) {
        if (box)
            box->Destroy();
        return nullptr;
    }
    return box;
}
