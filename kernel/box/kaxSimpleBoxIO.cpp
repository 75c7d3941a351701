// The BOX element of the scene text, and the box layer's part in the serializer: making boxes,
// views, models, slots and shapes for the elements it meets.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kaxAttributeText.h"
#include "kaxClassManager.h"
#include "kaxColor.h"
#include "kaxCoreKernel.h"
#include "kaxFont.h"
#include "kaxKeywords.h"
#include "kaxLiveObjects.h"
#include "kaxOPParam.h"
#include "kaxSerializer.h"
#include "kaxShapeLink.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleModel.h"
#include "kaxSimpleView.h"

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

StrPtr AddressText(void const *p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return StrPtr(text);
}

} // namespace

bool kaxSimpleBox::WriteStart(kaxSerializer &s) const
{
    katRecord<int, kaxObject *> attrs(8, 8);
    katArray<kaxObject *> made(8, 8);
    auto add = [&](int id, StrPtr const &text) {
        auto *value = new kaxAttributeText(text);
        made.Append(value);
        attrs.Insert(id, value);
    };
    if (!m_show)
        add(IS_SHOW, StrPtr("false"));
    if (m_primarySlotName.StrLen() > 0)
        add(PRIMARY_SLOT_NAME, m_primarySlotName);
    if (m_datalinkParent)
        add(DATALINK_PARENT, AddressText(m_datalinkParent));
    if (m_datalinkSlotName.StrLen() > 0)
        add(DATALINK_SLOT_NAME, m_datalinkSlotName);
    if (m_boxName.StrLen() > 0)
        add(BOXNAME, m_boxName);
    bool ok = s.WriteStartTag(KAX_ID_BOX, attrs, *this);
    for (unsigned i = 0; i < made.GetLength(); ++i)
        delete made[i];
    return ok;
}

bool kaxSimpleBox::WriteInternal(kaxSerializer &s) const
{
    if (m_model && !s.Write(m_model))
        return false;
    if (m_view && !s.Write(m_view))
        return false;
    if (m_fontColor) {
        kaxColor color(*m_fontColor);
        if (!s.WriteStartTag(FONTCOLOR, *this) || !s.Write(&color) || !s.WriteEndTag(FONTCOLOR, *this))
            return false;
    }
    if (m_font && (!s.WriteStartTag(KAX_ID_FONT, *this) || !s.Write(m_font) || !s.WriteEndTag(KAX_ID_FONT, *this)))
        return false;
    if (m_boxInfo.data().GetLength() > 0 &&
        (!s.WriteStartTag(BOXINFO, *this) || !s.Write(&m_boxInfo) || !s.WriteEndTag(BOXINFO, *this)))
        return false;
    // A child that cannot be written ends the list; what was written stands.
    for (unsigned i = 0; i < m_children.GetLength(); ++i)
        if (!s.Write(m_children[i]))
            break;
    return true;
}

bool kaxSimpleBox::WriteEnd(kaxSerializer &s) const
{
    if (!s.WriteEndTag(KAX_ID_BOX, *this))
        return false;
    if (m_kernel) {
        kaxOPPSerial record(&s);
        m_kernel->OperationNotification(KAX_OP_WRITE_END, const_cast<kaxSimpleBox *>(this), s.RefRoot(), &record);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool kaxSimpleBox::ReadStart(kaxSerializer &s)
{
    if (s.GetCurrentID() != KAX_ID_BOX)
        return false;
    SetPrimarySlot(s.GetCurrentAttr(PRIMARY_SLOT_NAME));
    if (s.GetCurrentAttr(IS_SHOW).StrLen() > 0)
        m_show = false;
    SetBoxName(s.GetCurrentAttr(BOXNAME));
    return true;
}

kaxObject *kaxSimpleBox::read_wrapped(kaxSerializer &s)
{
    if (!s.ReadTag())
        return nullptr;
    // A wrapper holds a plain value that its reader owns and deletes. A box, view, model, slot or
    // shape met there may be one the tree already holds (a model named by its ID), so none is made.
    switch (s.GetCurrentID()) {
    case KAX_ID_BOX:
    case KAX_ID_VIEW:
    case KAX_ID_MODEL:
    case KAX_ID_SLOT:
    case KAX_ID_SHAPE:
        return nullptr;
    default:
        return s.CreateObject();
    }
}

namespace {

// The boxes whose child BOX elements are being read, innermost last, with their serializer: the
// ancestors a box will have once it is composed, so the only boxes it may be linked to.
std::vector<std::pair<kaxSerializer const *, kaxSimpleBox const *>> &Enclosing()
{
    static std::vector<std::pair<kaxSerializer const *, kaxSimpleBox const *>> boxes;
    return boxes;
}

struct EnclosingScope {
    EnclosingScope(kaxSerializer const &s, kaxSimpleBox const *box) { Enclosing().emplace_back(&s, box); }
    ~EnclosingScope() { Enclosing().pop_back(); }
    EnclosingScope(EnclosingScope const &) = delete;
    EnclosingScope &operator=(EnclosingScope const &) = delete;
};

bool IsEnclosing(kaxSerializer const &s, kaxSimpleBox const *box)
{
    for (auto const &e : Enclosing())
        if (e.first == &s && e.second == box)
            return true;
    return false;
}

} // namespace

bool kaxSimpleBox::ReadInternal(kaxSerializer &s)
{
    switch (s.GetCurrentID()) {
    case KAX_ID_BOX: {
        kaxObject *made = nullptr;
        {
            EnclosingScope scope(s, this);
            made = s.CreateObject();
        }
        if (!made)
            return false;
        auto *child = dynamic_cast<kaxSimpleBox *>(made);
        if (!child) {
            delete made;
            return false;
        }
        // A child that cannot join this box is not left behind unowned.
        bool composed;
        try {
            composed = child->Compose(this);
        } catch (...) {
            child->Destroy();
            throw;
        }
        if (!composed)
            child->Destroy();
        return true;
    }
    case KAX_ID_VIEW: {
        kaxObject *made = s.CreateObject();
        auto *view = dynamic_cast<kaxSimpleView *>(made);
        if (!view) {
            delete made;
            return false;
        }
        delete SetView(view);
        return true;
    }
    case KAX_ID_MODEL: {
        kaxObject *made = s.CreateObject();
        auto *model = dynamic_cast<kaxSimpleModel *>(made);
        if (!model)
            return false;
        SetModel(model);
        return true;
    }
    case KAX_ID_FONT: {
        std::unique_ptr<kaxObject> made(read_wrapped(s));
        auto *font = dynamic_cast<kaxFont *>(made.get());
        if (!font)
            return false;
        delete m_font;
        m_font = nullptr;
        m_font = new kaxFont(*font);
        made.reset();
        s.ReadTag();
        return true;
    }
    case FONTCOLOR:
    case TEXTCOLOR: {
        std::unique_ptr<kaxObject> made(read_wrapped(s));
        auto *color = dynamic_cast<kaxColor *>(made.get());
        if (!color)
            return false;
        delete m_fontColor;
        m_fontColor = nullptr;
        m_fontColor = new kadColor(static_cast<kadColor const &>(*color));
        made.reset();
        s.ReadTag();
        return true;
    }
    case BOXINFO: {
        std::unique_ptr<kaxObject> made(read_wrapped(s));
        auto *info = dynamic_cast<kaxDictionary *>(made.get());
        if (!info)
            return false;
        m_boxInfo = *info;
        made.reset();
        s.ReadTag();
        return true;
    }
    default:
        return kaxObject::ReadInternal(s);
    }
}

// Boxes and models still alive: an ID of a text may name an object that a failed read has
// deleted since, and such a name must find nothing.
namespace kaxLiveObjects {
std::unordered_set<void const *> &Set()
{
    static std::unordered_set<void const *> *live = new std::unordered_set<void const *>();
    return *live;
}
} // namespace kaxLiveObjects

namespace {
template <class T> T *LiveShared(kaxSerializer const &s, StrPtr const &id)
{
    kaxObject *o = s.GetSharedObject(id);
    if (!o || !kaxLiveObjects::Set().count(o))
        return nullptr;
    return dynamic_cast<T *>(o);
}
} // namespace

bool kaxSimpleBox::ReadEnd(kaxSerializer &s)
{
    if (s.GetCurrentID() != -KAX_ID_BOX)
        return false;
    StrPtr const parentId(s.GetStackAttr(DATALINK_PARENT));
    StrPtr const slotName(s.GetStackAttr(DATALINK_SLOT_NAME));
    if (parentId.StrLen() > 0 && slotName.StrLen() > 0) {
        // The box is composed under its parent only after this: the link may go only to a box
        // whose element encloses this one, which will then be an ancestor.
        kaxSimpleBox *parent = LiveShared<kaxSimpleBox>(s, parentId);
        if (parent && IsEnclosing(s, parent))
            _connect(parent, slotName);
    }
    if (s.RefRoot() == this)
        CheckConnection();
    if (m_kernel) {
        kaxOPPSerial record(&s);
        m_kernel->OperationNotification(KAX_OP_READ_END, this, s.RefRoot(), &record);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The box layer of the serializer

class kaxBoxLayerAccess {
public:
    static kaxSimpleView *DefaultView(kaxSimpleBox *box) { return box->DefaultView(); }
    static kaxSimpleModel *DefaultModel(kaxSimpleBox *box) { return box->DefaultModel(); }
};

namespace {

kaxSimpleBox *AsBox(kaxObject const *o)
{
    return dynamic_cast<kaxSimpleBox *>(const_cast<kaxObject *>(o));
}

// The innermost element of that id, when it is the element being read right now. Models and
// slots are made only as direct children of their box or model: met anywhere else (inside a
// dictionary, a list, a view) the reader there would delete an object that is not its own.
template <class T> T *DirectlyIn(kaxSerializer const &s, int id)
{
    kaxObject *owner = s.ref_first_instance(id);
    if (!owner || s.GetStackInstance() != owner)
        return nullptr;
    return dynamic_cast<T *>(owner);
}

kaxObject *Make(kaxSerializer &s, int id, bool &owned)
{
    owned = true;
    switch (id) {
    case KAX_ID_BOX: {
        kaxCoreKernel *kernel = s.RefKernel();
        if (!kernel)
            return nullptr;
        // A box is the root of what is read or a child read directly inside its parent box. Met
        // inside a slot, a model or a view, the reader there would copy or delete a box tree that
        // still shares models with the tree being read.
        if (s.ref_first_instance(KAX_ID_BOX) && !DirectlyIn<kaxSimpleBox>(s, KAX_ID_BOX))
            return nullptr;
        kaxSimpleBox *box = nullptr;
        box = kaxCoreKernel::RefClassManager().CreateInstance(s.GetCurrentAttr(KAX_ID_CLASSNAME), kernel);
        if (!box)
            box = new kaxSimpleBox(kernel);
        return box;
    }
    case KAX_ID_VIEW: {
        // A new view belongs to no box yet, so whoever reads it may keep or delete it: one met
        // deeper inside a box is made and read as well, and its content stays inside it.
        auto *box = dynamic_cast<kaxSimpleBox *>(s.ref_first_instance(KAX_ID_BOX));
        return box ? kaxBoxLayerAccess::DefaultView(box) : nullptr;
    }
    case KAX_ID_MODEL: {
        kaxSimpleBox *box = DirectlyIn<kaxSimpleBox>(s, KAX_ID_BOX);
        if (!box)
            return nullptr;
        // Only a model that a box already holds is shared again: one still being read (a box
        // nested in its own slots naming it) has no owner yet and could be freed under the reader.
        kaxSimpleModel *shared = LiveShared<kaxSimpleModel>(s, s.GetCurrentAttr(KAX_ID_ATTR_ID));
        if (shared && shared->RefSharedBoxList().GetLength() > 0) {
            owned = false;
            return shared;
        }
        kaxSimpleModel *model = kaxBoxLayerAccess::DefaultModel(box);
        if (model)
            model->Initialize();
        return model;
    }
    case KAX_ID_SLOT: {
        auto *model = DirectlyIn<kaxSimpleModel>(s, KAX_ID_MODEL);
        if (!model)
            return nullptr;
        owned = false;
        StrPtr const name(s.GetCurrentAttr(KAX_ID_SLOTNAME));
        if (kaxSlot *slot = model->RefSlot(name))
            return slot;
        bool isDefault = !(s.GetCurrentAttr(KAX_ID_DEFAULTSLOT) == "false");
        if (!model->AddSlot(name, nullptr, s.GetCurrentAttr(KAX_ID_NICKNAME), nullptr, nullptr, isDefault))
            return nullptr;
        return model->RefSlot(name);
    }
    case KAX_ID_SHAPE: {
        kaxShapeLink const &link = kaxRefShapeLink();
        if (!link.create || !link.as_object)
            return nullptr;
        kaxShape *shape = link.create();
        return shape ? link.as_object(shape) : nullptr;
    }
    default:
        return nullptr;
    }
}

void ReadCreated(kaxSerializer &s, kaxObject *object)
{
    kaxSimpleBox *box = AsBox(object);
    if (box && s.RefKernel()) {
        kaxOPPSerial record(&s);
        s.RefKernel()->OperationNotification(KAX_OP_READ_CREATED, box, s.RefRoot(), &record);
    }
}

void Discard(kaxObject *object, int id)
{
    if (id == KAX_ID_BOX) {
        if (kaxSimpleBox *box = AsBox(object)) {
            box->Destroy();
            return;
        }
    }
    if (id == KAX_ID_MODEL) {
        // A model made here that a box already took belongs to that box.
        auto *model = dynamic_cast<kaxSimpleModel *>(object);
        if (model && model->RefSharedBoxList().GetLength() > 0)
            return;
    }
    delete object;
}

void SlotAttributes(kaxObject const &object, katRecord<int, kaxObject *> &attrs, katArray<kaxObject *> &made)
{
    auto const *slot = dynamic_cast<kaxSlot const *>(&object);
    if (!slot)
        return;
    auto add = [&](int id, StrPtr const &text) {
        auto *value = new kaxAttributeText(text);
        made.Append(value);
        attrs.Insert(id, value);
    };
    add(KAX_ID_SLOTNAME, slot->RefSlotName());
    add(KAX_ID_NICKNAME, slot->RefNickName());
    if (!slot->IsDefault())
        add(KAX_ID_DEFAULTSLOT, StrPtr("false"));
}

struct Installer {
    Installer()
    {
        kaxSerializer::kaxBoxLayer layer;
        layer.make = Make;
        layer.read_created = ReadCreated;
        layer.discard = Discard;
        layer.as_box = AsBox;
        layer.slot_attributes = SlotAttributes;
        kaxSerializer::SetBoxLayer(layer);
    }
} const g_installer;

} // namespace
