/*
 * Implements the node of the scene tree: a box owns its children, handler, view and font settings,
 * and is attached to a model that holds its slots. Changes to the tree and to data links ask the
 * kernel through PreOperation, which may veto them, then alter the fields and report through
 * PostOperation and OperationNotification. Connect ties a box to a slot of a box above it, so
 * Decompose also ends the links that leaving the tree would break. Drawing and picking walk from
 * parent to children, with each box's own work between StartDraw and EndDraw.
 */
#include "kaxSimpleBox.h"

#include "kaxKernelLink.h"

#include <cstring>
#include <typeinfo>

#include "kaxChildSnapshot.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxShape.h"
#include "kaxFont.h"
#include "kaxHandler.h"
#include "kaxEachOnce.h"
#include "kaxLiveObjects.h"
#include "kaxOPParam.h"
#include "kaxPickManager.h"
#include "kaxSimpleModel.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kaxSlotSharedObject.h"
#include "kaxTagList.h"

// Counts the fully constructed boxes. The first one creates the tag list and the last one to go
// deletes it.
unsigned kaxSimpleBox::_count = 0;
kaxTagList *kaxSimpleBox::_tag_list = nullptr;
// This box is made during static start-up and has no kernel, one of the cases for which the
// methods below test m_kernel before using it.
kaxTypeObject kaxSimpleBox::_type(new kaxSimpleBox(nullptr));

namespace {

// Used when a box has no kernel to supply a default. The getters answer references, so the
// fallback has to be a static that outlives the call.
kaxFont const &FallbackFont()
{
    static kaxFont const font;
    return font;
}

kadColor const &FallbackColor()
{
    static kadColor const color(1.0f, 1.0f, 1.0f, 1.0f);
    return color;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and lifecycle

kaxSimpleBox::kaxSimpleBox(kaxCoreKernel *kernel)
    : m_kernel(kernel), m_children(8, 8), m_primarySlotName(128u), m_datalinkSlotName(128u), m_boxName(128u)
{
    // Out of memory anywhere here, the box was never made: nothing of it may stay counted or
    // listed, as the destructor does not run.
    auto &live = kaxLiveObjects::Set();
    // Registered before the try block: if the insert itself throws, there is nothing to undo yet.
    live.insert(static_cast<kaxObject const *>(this));
    try {
        if (_count == 0 && !_tag_list) {
            _tag_list = new kaxTagList();
            char const *names[] = {"IsShow",    "PrimarySlotName", "DatalinkParent", "DatalinkSlotName",
                                   "TEXTCOLOR", "BOXNAME",         "FONTCOLOR",      "BOXINFO"};
            // Ids run from 301 in the order of the names, so "IsShow" is 301, "TEXTCOLOR" 305 and
            // "BOXINFO" 308. Reordering the names would change the id of each tag moved.
            for (int i = 0; i < 8; ++i)
                _tag_list->TagEntry(NCStrPtr(names[i]), 301 + i);
        }
        // During construction this call reaches the version of this class, whatever a derived
        // class supplies.
        m_handler = DefaultHandler();
    } catch (...) {
        live.erase(static_cast<kaxObject const *>(this));
        // With other boxes counted, the tag list is theirs and stays; at zero it was made for this
        // box alone.
        if (_count == 0) {
            delete _tag_list;
            _tag_list = nullptr;
        }
        throw;
    }
    // Counted last, so a constructor that throws leaves the count as it was.
    ++_count;
}

kaxSimpleBox::~kaxSimpleBox()
{
    kaxLiveObjects::Set().erase(static_cast<kaxObject const *>(this));
    // After Destroy the links are already released and m_destroying is set; a box deleted directly
    // releases them here.
    if (!m_destroying)
        release_links();
    delete m_handler;
    delete m_view;
    delete m_font;
    delete m_fontColor;
    if (--_count == 0) {
        delete _tag_list;
        _tag_list = nullptr;
    }
}

void kaxSimpleBox::release_links()
{
    // A box deleted without Destroy must not stay listed by its parent or its model, nor leave
    // its children pointing at it.
    if (m_parent)
        m_parent->RemoveMe(this);
    m_parent = nullptr;
    // Each child is unlisted and loses its parent pointer before it is deleted, so its own
    // destructor does not reach back into this list while it is being emptied.
    while (m_children.GetLength() > 0) {
        kaxSimpleBox *child = m_children[m_children.GetLength() - 1];
        m_children.RemoveAt(m_children.GetLength() - 1);
        child->m_parent = nullptr;
        delete child;
    }
    if (m_kernel)
        m_kernel->UnregistUseOPBox(this);
    if (m_model) {
        // The field is cleared before Detach, so whatever Detach sets off finds the box without a
        // model.
        kaxSimpleModel *model = m_model;
        m_model = nullptr;
        model->Detach(this);
    }
}

bool kaxSimpleBox::onInitialize()
{
    kaxSimpleModel *model = DefaultModel();
    if (model) {
        model->Initialize();
        SetModel(model);
    }
    // SetView hands back the view it replaced, which the caller then owns; deleting null on the
    // first call does nothing.
    delete SetView(DefaultView());
    return true;
}

void kaxSimpleBox::SetKernel(kaxCoreKernel *kernel)
{
    // The whole subtree follows, so boxes below do not keep reporting to another kernel.
    m_kernel = kernel;
    for (unsigned i = 0; i < m_children.GetLength(); ++i)
        m_children[i]->SetKernel(kernel);
}

void kaxSimpleBox::Destroy()
{
    // The shapes going with the boxes give their textures back to the boxes' kernel.
    kaxKernelAtWork atWork(m_kernel);
    _destroy(this);
}

// Tears down the subtree, children before parent and the last child first. The origin is the box
// on which Destroy was called; it is passed down unchanged, so each destroy notification names
// both the box going and the box that started it.
void kaxSimpleBox::_destroy(kaxSimpleBox *origin)
{
    if (m_kernel)
        m_kernel->UnregistUseOPBox(this);
    while (m_children.GetLength() > 0) {
        unsigned n = m_children.GetLength();
        kaxSimpleBox *child = m_children[n - 1];
        child->_destroy(origin);
        // A child whose leaving was vetoed is gone all the same.
        if (m_children.GetLength() == n && m_children[n - 1] == child)
            m_children.RemoveAt(n - 1);
    }
    // Set before onDestroy, and it keeps the destructor from running release_links a second time.
    m_destroying = true;
    onDestroy();
    // The box is deleted even when a handler refused its decompose: it must not stay listed.
    if (m_parent) {
        m_parent->RemoveMe(this);
        m_parent = nullptr;
    }
    // Receivers are told while the object still exists, but after it has left its parent and
    // model. The pointer must not be kept, as the box is deleted next.
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_DESTROY, this, origin, nullptr);
    delete this;
}

void kaxSimpleBox::onDestroy()
{
    // Decompose comes before the model is detached, because ending a data link goes through
    // m_model and fails without one.
    Decompose(false);
    if (m_kernel)
        m_kernel->GoodBy(this);
    if (m_model) {
        kaxSimpleModel *model = m_model;
        m_model = nullptr;
        model->Detach(this);
    }
}

kaxSimpleView *kaxSimpleBox::DefaultView()
{
    return new kaxSimpleView(nullptr);
}

kaxSimpleModel *kaxSimpleBox::DefaultModel()
{
    return new kaxSimpleModel();
}

kaxHandler *kaxSimpleBox::DefaultHandler()
{
    return new kaxBoxHandler(this, nullptr);
}

kaxSimpleBox *kaxSimpleBox::DefaultBox()
{
    return new kaxSimpleBox(m_kernel);
}

// The view replaced goes back to the caller, who owns it from then on. Passing the view already
// installed returns that same view still in use, so it must not be deleted in that case.
kaxSimpleView *kaxSimpleBox::SetView(kaxSimpleView *view)
{
    kaxSimpleView *old = m_view;
    if (old)
        old->SetBox(nullptr);
    m_view = view;
    if (view)
        view->SetBox(this);
    return old;
}

kaxSimpleModel *kaxSimpleBox::SetModel(kaxSimpleModel *model)
{
    if (model == m_model)
        return model;
    kaxSimpleModel *old = m_model;
    // While the old model detaches, the box has no model; the new one is in place before its
    // Attach runs.
    m_model = nullptr;
    if (old)
        old->Detach(this);
    m_model = model;
    if (model)
        model->Attach(this);
    return old;
}

kaxShape *kaxSimpleBox::RefShape()
{
    return m_view ? m_view->RefShape() : nullptr;
}

kaxShape const *kaxSimpleBox::GetShape() const
{
    return m_view ? m_view->RefShape() : nullptr;
}

kaxSimpleBox *kaxSimpleBox::RefRoot() const
{
    return m_kernel ? m_kernel->RefRoot() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Tree

bool kaxSimpleBox::AddMe(kaxSimpleBox *child)
{
    // The child's parent field is not set here. Compose sets it after listing the box, while a
    // caller that uses AddMe directly leaves it as it is.
    if (!child || child->m_parent == this)
        return false;
    // A caller that lists a box here leaves its parent field alone, so the list itself tells
    // whether it is listed already; listed twice, Destroy would delete it twice.
    for (unsigned i = m_children.GetLength(); i-- > 0;)
        if (m_children[i] == child)
            return false;
    m_children.Append(child);
    // Tells a later Compose that the child lists and parent fields may disagree for this box, so
    // it must take the checked path.
    child->m_listedByHand = true;
    return true;
}

bool kaxSimpleBox::RemoveMe(kaxSimpleBox *child)
{
    if (!child)
        return false;
    // Searching from the tail finds the box at once during teardown, which removes the last child
    // first. The child's parent field is left to the caller.
    for (unsigned i = m_children.GetLength(); i-- > 0;)
        if (m_children[i] == child) {
            m_children.RemoveAt(i);
            return true;
        }
    return false;
}

// True when the given box lies above this one, at whatever distance; a box is not its own
// ancestor, and null is nobody's.
bool kaxSimpleBox::IsAncestor(kaxSimpleBox const *box) const
{
    if (!box)
        return false;
    for (kaxSimpleBox const *p = m_parent; p; p = p->m_parent)
        if (p == box)
            return true;
    return false;
}

bool kaxSimpleBox::IsDescendant(kaxSimpleBox const *box) const
{
    return box && box->IsAncestor(this);
}

// Finds the nearest scene strictly above, so a scene box asking for its parent scene does not get
// itself.
kaxSimpleSceneBox *kaxSimpleBox::GetParentScene() const
{
    for (kaxSimpleBox *p = m_parent; p; p = p->m_parent)
        if (auto *scene = dynamic_cast<kaxSimpleSceneBox *>(p))
            return scene;
    return nullptr;
}

bool kaxSimpleBox::Compose(kaxSimpleBox *parent)
{
    if (!parent || parent == this)
        return false;
    // Already in place counts as success, with no kernel call and no notification.
    if (parent == m_parent)
        return true;
    // Refuses a move that would close a loop: with A above B, composing A into B finds A among B's
    // ancestors. The tree walks follow parent pointers to null and would not end in a loop.
    if (parent->IsAncestor(this))
        return false;
    if (m_kernel && !m_kernel->PreOperation(KAX_OP_COMPOSE, this, parent, nullptr))
        return false;
    // A box that has a parent leaves it first, through the full Decompose with its own veto. When
    // that is vetoed, the box stays where it was.
    if (m_parent && !Decompose(false))
        return false;
    // Here the box has no parent. Unless a box class has listed it by hand, the child lists and
    // parent fields agree, so no list holds it and the new parent takes it without the scan AddMe
    // makes (reading a scene composes every box, and a scan per box would make a wide scene
    // quadratic). A box listed by hand goes through AddMe, which refuses it where it is listed.
    if (m_listedByHand) {
        if (!parent->AddMe(this))
            return false;
    } else {
        parent->m_children.Append(this);
    }
    m_parent = parent;
    if (m_kernel) {
        m_kernel->PostOperation(KAX_OP_COMPOSE, this, parent, nullptr);
        m_kernel->OperationNotification(KAX_OP_COMPOSE, this, this, nullptr);
    }
    return true;
}

bool kaxSimpleBox::Decompose(bool toRoot)
{
    // A box without a parent has nothing to leave; this succeeds even with toRoot set and does not
    // compose it into the root.
    if (!m_parent)
        return true;
    kaxSimpleBox *parent = m_parent;
    if (m_kernel && !m_kernel->PreOperation(KAX_OP_DECOMPOSE, this, parent, nullptr))
        return false;
    // The box's own data link goes first, as its source lies above the box; a veto here stops the
    // move while the box is still listed.
    if (!Disconnect())
        return false;
    if (!parent->RemoveMe(this))
        return false;
    m_parent = nullptr;
    if (m_kernel) {
        m_kernel->PostOperation(KAX_OP_DECOMPOSE, this, parent, nullptr);
        // m_parent is already null at this point, so the record carries the parent that was left.
        kaxOPPBox record(parent);
        m_kernel->OperationNotification(KAX_OP_DECOMPOSE, this, this, &record);
    }
    if (toRoot) {
        // Composing into the root comes before the connection check below, so links from
        // descendants to the root itself survive the move.
        kaxSimpleBox *root = RefRoot();
        if (!root || !Compose(root))
            return false;
    }
    // Descendants may be linked to boxes above this one. With A above B above C and C linked to A,
    // taking B out leaves C without A as an ancestor, and this check ends C's link.
    return CheckConnection();
}

// ---------------------------------------------------------------------------------------------
// Show flag and view flags

bool kaxSimpleBox::SetShowHide(bool show)
{
    // Only the box's own flag changes, and the kernel is not notified; the caller gets the
    // previous value.
    bool old = m_show;
    m_show = show;
    return old;
}

bool kaxSimpleBox::IsShow() const
{
    // One hidden box on the way up to the top hides this one, whatever its own flag says.
    for (kaxSimpleBox const *b = this; b; b = b->m_parent)
        if (!b->m_show)
            return false;
    return true;
}

namespace {
// Shared by the visible, sensible and wireframe setters. Without a view nothing is stored or
// reported, yet the answer is true. With a view the notification carries the previous value and is
// sent even when the flag did not change.
template <class Get, class Put>
bool SetViewFlag(kaxSimpleBox *box, kaxSimpleView *view, bool on, KAX_OP_TYPE op, Get get, Put put)
{
    if (!view)
        return true;
    bool old = (view->*get)();
    (view->*put)(on);
    if (box->RefKernel()) {
        kaxOPPBool record(old);
        box->RefKernel()->OperationNotification(op, box, box, &record);
    }
    return true;
}
} // namespace

bool kaxSimpleBox::SetVisible(bool on)
{
    return SetViewFlag(this, m_view, on, KAX_OP_VISIBLE, &kaxSimpleView::GetVisible, &kaxSimpleView::SetVisible);
}

bool kaxSimpleBox::SetSensible(bool on)
{
    return SetViewFlag(this, m_view, on, KAX_OP_SENSIBLE, &kaxSimpleView::GetSensible, &kaxSimpleView::SetSensible);
}

bool kaxSimpleBox::SetWireFrame(bool on)
{
    return SetViewFlag(this, m_view, on, KAX_OP_WIREFRAME, &kaxSimpleView::GetWireFrame,
                       &kaxSimpleView::SetWireFrame);
}

bool kaxSimpleBox::SetCullFace(bool on)
{
    // Unlike the three setters above, this one sends no notification.
    if (m_view)
        m_view->SetCullFace(on);
    return true;
}

bool kaxSimpleBox::GetVisible() const
{
    // The getters answer fixed values for a box without a view: visible and sensible, but neither
    // culled nor in wireframe.
    return m_view ? m_view->GetVisible() : true;
}

bool kaxSimpleBox::GetSensible() const
{
    return m_view ? m_view->GetSensible() : true;
}

bool kaxSimpleBox::GetCullFace() const
{
    return m_view ? m_view->GetCullFace() : false;
}

bool kaxSimpleBox::GetWireFrame() const
{
    return m_view ? m_view->GetWireFrame() : false;
}

// ---------------------------------------------------------------------------------------------
// Fonts and colours

bool kaxSimpleBox::SetFont(kaxFont const &font)
{
    // Made before the old font is deleted; m_font is null when the box had no font of its own.
    kaxOPPFont record(m_font);
    delete m_font;
    m_font = new kaxFont(font);
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_FONT, this, this, &record);
    return true;
}

bool kaxSimpleBox::ResetFont()
{
    delete m_font;
    m_font = nullptr;
    kaxOPPFont record(nullptr);
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_FONT, this, this, &record);
    return true;
}

// The box's own font wins, then the nearest scene above is asked for its active font, and the
// kernel default serves when there is no such scene.
kaxFont const &kaxSimpleBox::GetActiveFont() const
{
    if (m_font)
        return *m_font;
    if (kaxSimpleSceneBox *scene = GetParentScene())
        return scene->GetActiveFont();
    return _kernel_font();
}

bool kaxSimpleBox::SetFontColor(kadColor const &color)
{
    // Without a colour of its own the box records the one it was inheriting, so receivers get the
    // colour in effect before the change.
    kaxOPPColor record(m_fontColor ? *m_fontColor : GetActiveFontColor());
    delete m_fontColor;
    m_fontColor = new kadColor(color);
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_FONT_COLOR, this, this, &record);
    return true;
}

bool kaxSimpleBox::ResetFontColor()
{
    kaxOPPColor record(m_fontColor ? *m_fontColor : GetActiveFontColor());
    delete m_fontColor;
    m_fontColor = nullptr;
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_FONT_COLOR, this, this, &record);
    return true;
}

kaxFont const &kaxSimpleBox::_kernel_font() const
{
    return m_kernel ? m_kernel->RefDefaultFont() : FallbackFont();
}

kadColor const &kaxSimpleBox::_kernel_font_color() const
{
    return m_kernel ? m_kernel->RefDefaultFontColor() : FallbackColor();
}

kadColor const &kaxSimpleBox::GetActiveFontColor() const
{
    if (m_fontColor)
        return *m_fontColor;
    if (kaxSimpleSceneBox *scene = GetParentScene())
        return scene->GetActiveFontColor();
    return _kernel_font_color();
}

// ---------------------------------------------------------------------------------------------
// Names

bool kaxSimpleBox::SetBoxName(StrPtr const &name)
{
    kaxOPPString record(m_boxName);
    m_boxName = name;
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_BOX_NAME, this, this, &record);
    return true;
}

void kaxSimpleBox::SetPrimarySlot(StrPtr const &name)
{
    // A data link made under the old slot name is ended while that name is still set, and it is
    // not made again for the new one.
    if (m_primarySlotName != name && m_datalinkParent)
        Disconnect();
    kaxOPPString record(m_primarySlotName);
    m_primarySlotName = name;
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_PRIMARY_SLOT, this, this, &record);
}

kaxSlot *kaxSimpleBox::RefPrimarySlot()
{
    return m_model ? m_model->RefSlot(m_primarySlotName) : nullptr;
}

kaxSlot const *kaxSimpleBox::RefPrimarySlot() const
{
    return m_model ? m_model->RefSlot(m_primarySlotName) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Slot shortcuts

void kaxSimpleBox::Set(StrPtr const &name, kaxObject const *value)
{
    // The slot calls forward to the model. Without one, this and the calls below do nothing or
    // answer null, 0, false or an empty list.
    if (m_model)
        m_model->Set(name, value);
}

kaxObject const *kaxSimpleBox::Gimme(StrPtr const &name) const
{
    return m_model ? m_model->Gimme(name) : nullptr;
}

kaxSlot *kaxSimpleBox::RefSlot(StrPtr const &name) const
{
    return m_model ? m_model->RefSlot(name) : nullptr;
}

kaxSlot *kaxSimpleBox::RefSlotAt(unsigned index) const
{
    return m_model ? m_model->RefSlotAt(index) : nullptr;
}

unsigned kaxSimpleBox::GetSlotIndex(StrPtr const &name) const
{
    return m_model ? m_model->GetSlotIndex(name) : 0;
}

bool kaxSimpleBox::AddSlot(StrPtr const &name, kaxObject const *value, StrPtr const &nickName,
                           kaxSlotSetAction setAction, kaxSlotPresetAction presetAction, bool isDefault)
{
    return m_model ? m_model->AddSlot(name, value, nickName, setAction, presetAction, isDefault) : false;
}

bool kaxSimpleBox::RemoveSlot(StrPtr const &name)
{
    return m_model ? m_model->RemoveSlot(name) : false;
}

unsigned kaxSimpleBox::GetSlotCount() const
{
    return m_model ? m_model->GetSlotCount() : 0;
}

katSmartPointer<katArray<StrPtr>> kaxSimpleBox::GetSlotNameList() const
{
    // A fresh empty list replaces a missing model's answer, so callers can read the length without
    // testing for null.
    return m_model ? m_model->GetSlotNameList() : katSmartPointer<katArray<StrPtr>>(new katArray<StrPtr>(8, 16));
}

katSmartPointer<katArray<StrPtr>> kaxSimpleBox::GetNickNameList() const
{
    return m_model ? m_model->GetNickNameList() : katSmartPointer<katArray<StrPtr>>(new katArray<StrPtr>(8, 16));
}

bool kaxSimpleBox::IsDefSlot(StrPtr const &name) const
{
    return m_model ? m_model->IsDefSlot(name) : false;
}

katArray<kaxSimpleBox *> &kaxSimpleBox::RefSharedBoxList()
{
    static katArray<kaxSimpleBox *> none(8, 8);
    if (!m_model) {
        // The list is shared by all boxes without a model and handed out for writing, so it is
        // emptied before each use.
        none.RemoveAll();
        return none;
    }
    return m_model->RefSharedBoxList();
}

// ---------------------------------------------------------------------------------------------
// Data links

bool kaxSimpleBox::Connect(kaxSimpleBox *parent, StrPtr const &slotName)
{
    // Only a box above this one may be the source; null fails this test as well. _connect itself
    // does not check ancestry.
    if (!IsAncestor(parent))
        return false;
    return _connect(parent, slotName);
}

bool kaxSimpleBox::_connect(kaxSimpleBox *parent, StrPtr const &slotName)
{
    if (!parent || parent == this)
        return false;
    if (parent == m_datalinkParent && slotName == m_datalinkSlotName)
        return true;
    // A box holds one data link at a time, so the existing one must end first; if that is vetoed,
    // the new link is not made.
    if (m_datalinkParent && m_datalinkSlotName.StrLen() > 0 && !Disconnect())
        return false;
    StrPtr name(slotName);
    if (m_kernel && !m_kernel->PreOperation(KAX_OP_CONNECT, this, parent, &name))
        return false;
    // The model makes the link before the fields record it, so a failure leaves the box marked as
    // unlinked.
    if (!m_model || !m_model->Connect(parent, this, slotName))
        return false;
    m_datalinkParent = parent;
    m_datalinkSlotName = slotName;
    if (m_kernel) {
        m_kernel->PostOperation(KAX_OP_CONNECT, this, parent, &name);
        m_kernel->OperationNotification(KAX_OP_CONNECT, this, this, nullptr);
    }
    return true;
}

bool kaxSimpleBox::Disconnect()
{
    if (!m_datalinkParent)
        return true;
    kaxSimpleBox *parent = m_datalinkParent;
    // Parent and slot name are copied because the fields are cleared below, while the notification
    // still has to name the link that ended.
    StrPtr name(m_datalinkSlotName);
    if (m_kernel && !m_kernel->PreOperation(KAX_OP_DISCONNECT, this, parent, &name))
        return false;
    if (!m_model || !m_model->Disconnect(parent, this, name))
        return false;
    if (m_kernel)
        m_kernel->PostOperation(KAX_OP_DISCONNECT, this, parent, &name);
    // PostOperation runs with the link fields still set; OperationNotification runs after they are
    // cleared and gets the old values in its record.
    m_datalinkParent = nullptr;
    m_datalinkSlotName = "";
    if (m_kernel) {
        kaxOPPBoxSlot record(parent, name);
        m_kernel->OperationNotification(KAX_OP_DISCONNECT, this, this, &record);
    }
    return true;
}

bool kaxSimpleBox::CheckConnection()
{
    // The box's own link is checked before those of its children. If it cannot be ended, the
    // children are not checked.
    bool result = true;
    if (m_datalinkParent && !IsAncestor(m_datalinkParent))
        result = Disconnect();
    // A receiver told of a link's end may destroy a child or take it out: each child still here
    // is checked once, none passed over.
    if (result)
        result = kaxTellEachOnce(m_children, [](kaxSimpleBox *child) { return child->CheckConnection(); });
    return result;
}

katSmartPointer<katArray<kaxSimpleBox *>> kaxSimpleBox::RefDatalinkChildren(StrPtr const &slotName)
{
    return GetDatalinkChildren(slotName);
}

katSmartPointer<katArray<kaxSimpleBox *>> kaxSimpleBox::GetDatalinkChildren(StrPtr const &slotName) const
{
    auto *linked = new katArray<kaxSimpleBox *>(8, 8);
    if (kaxSlot *slot = RefSlot(slotName)) {
        katSmartPointer<katArray<kaxSimpleBox *>> sharing = slot->GetSharingBox();
        if (static_cast<katArray<kaxSimpleBox *> *>(sharing))
            for (unsigned i = 0; i < sharing->GetLength(); ++i) {
                // The slot's sharing list can hold boxes linked to another box or slot name, so
                // only those whose own fields name this box and this slot are taken.
                kaxSimpleBox *b = (*sharing)[i];
                if (b->m_datalinkParent == this && std::strcmp(b->m_datalinkSlotName.data(), slotName.data()) == 0)
                    linked->Append(b);
            }
    }
    return katSmartPointer<katArray<kaxSimpleBox *>>(linked);
}

// Follows the replacement of oldBox by newBox through the subtree. A link to oldBox moves to
// newBox when both slots hold values of the same type and is ended otherwise; a null newBox ends
// it. Links to boxes no longer above are ended too, and the first failure stops the walk.
bool kaxSimpleBox::ConnectOnTransform(kaxSimpleBox *oldBox, kaxSimpleBox *newBox)
{
    bool result = true;
    if (m_datalinkParent == oldBox) {
        kaxObject const *theirs = newBox ? newBox->Gimme(m_datalinkSlotName) : nullptr;
        kaxSlot const *mine = RefPrimarySlot();
        kaxObject const *own = mine ? mine->RefSlotValue() : nullptr;
        if (theirs && own && theirs->GetType() == own->GetType()) {
            // The name must be a copy: Connect ends the old link first, which empties
            // m_datalinkSlotName, and a reference to that field would then be empty too.
            StrPtr name(m_datalinkSlotName);
            Connect(newBox, name);
        } else {
            result = Disconnect();
        }
    } else if (m_datalinkParent && !IsAncestor(m_datalinkParent)) {
        result = Disconnect();
    }
    for (unsigned i = 0; result && i < m_children.GetLength(); ++i)
        result = m_children[i]->ConnectOnTransform(oldBox, newBox);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Hooks

void kaxSimpleBox::RecieveMessage(unsigned int, void *) {}
// The base hooks answer true or do nothing, so a plain box raises no objection and reacts to no
// event.
bool kaxSimpleBox::preChildOperation(kaxBoxEvent const &)
{
    return true;
}
bool kaxSimpleBox::preParentOperation(kaxBoxEvent const &)
{
    return true;
}
void kaxSimpleBox::postChildOperation(kaxBoxEvent const &) {}
void kaxSimpleBox::postParentOperation(kaxBoxEvent const &) {}
void kaxSimpleBox::onMouseEvent(kaxMouseEvent const &) {}
void kaxSimpleBox::onKeyEvent(kaxKeyEvent const &) {}
void kaxSimpleBox::onSystemEvent(kaxSystemEvent const &) {}
void kaxSimpleBox::UpdateView(int) {}
void kaxSimpleBox::OperationNotify(KAX_OP_TYPE, kaxSimpleBox *, kaxSimpleBox *, kaxOPParam *) {}
void kaxSimpleBox::SelfOperationNotify(KAX_OP_TYPE, kaxSimpleBox *, kaxOPParam *) {}
void kaxSimpleBox::onCreatePopup(kaxPopupMenu &, int, int) {}

void kaxSimpleBox::Redraw()
{
    if (m_kernel)
        m_kernel->Redraw();
}

// ---------------------------------------------------------------------------------------------
// Drawing and picking walks

void kaxSimpleBox::onDraw(kaxDraw &draw, KAX_DRAWMODE mode)
{
    // Children are drawn from here, so a hidden box hides its whole subtree.
    if (!m_show)
        return;
    SingleDraw(draw, mode);
    drawChildren(draw, mode);
}

void kaxSimpleBox::drawChildren(kaxDraw &draw, KAX_DRAWMODE mode)
{
    // Drawing code may change the child list. The walk goes over a snapshot, and a child that
    // StillIn no longer finds is skipped.
    kaxChildSnapshot const children(m_children);
    for (unsigned i = 0; i < children.GetLength(); ++i) {
        kaxSimpleBox *child = children.StillIn(i, m_children);
        if (!child)
            continue;
        // A box of another class may draw behind the context's back: the context is told.
        bool const foreign = !child->drawnByKernel();
        if (foreign)
            draw.EnterForeign();
        child->DrawOnAncestry(draw, mode);
        if (foreign)
            draw.LeaveForeign();
    }
}

// True only for exact classes: typeid does not match a derived box, view or shape, which may
// override drawing. The answer covers this box alone; drawChildren asks again at each level.
bool kaxSimpleBox::drawnByKernel() const
{
    if (typeid(*this) != typeid(kaxSimpleBox))
        return false;
    if (!m_view)
        return true;
    if (typeid(*m_view) != typeid(kaxSimpleView))
        return false;
    kaxShape const *shape = m_view->RefShape();
    return !shape || (typeid(*shape) == typeid(kaxShape) && shape->HasOwnFaces());
}

void kaxSimpleBox::SingleDraw(kaxDraw &draw, KAX_DRAWMODE mode)
{
    // StartDraw's answer is not looked at: contents and EndDraw follow even when there is no view,
    // and each of them then does nothing.
    StartDraw(draw);
    onDrawContents(draw, mode);
    EndDraw(draw);
}

bool kaxSimpleBox::StartDraw(kaxDraw &draw)
{
    return m_view ? m_view->StartDraw(draw) : false;
}

void kaxSimpleBox::EndDraw(kaxDraw &draw)
{
    if (m_view)
        m_view->EndDraw(draw);
}

void kaxSimpleBox::onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode)
{
    if (m_view)
        m_view->Draw(draw, mode);
}

void kaxSimpleBox::onDrawFace(kaxDraw &draw, unsigned int index, bool flag)
{
    if (m_view)
        m_view->DrawFace(draw, index, flag);
}

void kaxSimpleBox::onDrawLine(kaxDraw &draw, unsigned int index, unsigned int index2, bool flag)
{
    if (m_view)
        m_view->DrawLine(draw, index, index2, flag);
}

void kaxSimpleBox::onDrawPoint(kaxDraw &draw, unsigned int index, bool flag)
{
    if (m_view)
        m_view->DrawPoint(draw, index, flag);
}

// As with SingleDraw, one face, line or point is drawn between StartDraw and EndDraw, so the
// view's set-up applies to the single element too.
void kaxSimpleBox::SingleDrawFace(kaxDraw &draw, unsigned int index, bool flag)
{
    StartDraw(draw);
    onDrawFace(draw, index, flag);
    EndDraw(draw);
}

void kaxSimpleBox::SingleDrawLine(kaxDraw &draw, unsigned int index, unsigned int index2, bool flag)
{
    StartDraw(draw);
    onDrawLine(draw, index, index2, flag);
    EndDraw(draw);
}

void kaxSimpleBox::SingleDrawPoint(kaxDraw &draw, unsigned int index, bool flag)
{
    StartDraw(draw);
    onDrawPoint(draw, index, flag);
    EndDraw(draw);
}

void kaxSimpleBox::onPick(kaxPickManager &manager, KAX_DRAWMODE mode)
{
    // The same rule as for drawing: nothing below a hidden box can be picked.
    if (!m_show)
        return;
    SinglePick(manager, mode);
    kaxChildSnapshot const children(m_children);
    for (unsigned i = 0; i < children.GetLength(); ++i)
        if (kaxSimpleBox *child = children.StillIn(i, m_children))
            child->Pick(manager, mode);
}

void kaxSimpleBox::SinglePick(kaxPickManager &manager, KAX_DRAWMODE mode)
{
    kaxDraw *draw = manager.RefDraw();
    // Without a drawing context the set-up is skipped, but the view is still asked to pick.
    if (draw)
        StartDraw(*draw);
    onSinglePick(manager, mode);
    if (draw)
        EndDraw(*draw);
}

void kaxSimpleBox::onSinglePick(kaxPickManager &manager, KAX_DRAWMODE mode)
{
    // Set before the view picks, so the manager already knows the box whose elements are being
    // offered.
    manager.SetPickingBox(this);
    if (m_view)
        m_view->Pick(manager, mode);
}

bool kaxSimpleBox::ApplyScene(kaxDraw &draw, kaxSimpleBox *top)
{
    // The top has to be this box or one above it; otherwise nothing is applied and the answer is
    // false. A null top is refused as well.
    if (top != this && !IsAncestor(top))
        return false;
    _apply_scene(draw, top);
    return true;
}

void kaxSimpleBox::_apply_scene(kaxDraw &draw, kaxSimpleBox *top)
{
    if (top == this)
        return;
    // Scenes strictly between the box and the top are applied, the nearest first: with top, S1, S2
    // and the box from the top down, S2 goes before S1, and the top itself is left out.
    for (kaxSimpleBox *b = m_parent; b && b != top; b = b->m_parent)
        if (auto *scene = dynamic_cast<kaxSimpleSceneBox *>(b))
            scene->ApplyPerspective(draw, top);
}

// ---------------------------------------------------------------------------------------------
// Type

kaxObject *kaxSimpleBox::onCopy() const
{
    CopyTable table(8, 16);
    return _copy(table, this, COPY_PLAIN, false);
}

KAX_DEFINE_TYPE_MEMBERS(kaxSimpleBox, kaxObject, "SimpleBox")

int kaxSimpleBox::onCvtTagToID(StrPtr const &tag) const
{
    // The base class is asked first, and the box's own tags are tried only when it answers 1.
    int id = kaxObject::onCvtTagToID(tag);
    if (id == 1 && _tag_list)
        id = _tag_list->CvtTagToID(NCStrPtr(tag));
    return id;
}

StrPtr const &kaxSimpleBox::onCvtIDToTag(int id) const
{
    // An empty name from the base sends the id on to the box's own tag list, if that exists.
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    if (name.StrLen() > 0 || !_tag_list)
        return name;
    return _tag_list->CvtIDToTag(id);
}
