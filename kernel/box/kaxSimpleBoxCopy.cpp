// Box copies (plain and shared) and the class change of a box.
#include "kaxCoreKernel.h"
#include "kaxFont.h"
#include "kaxOPParam.h"
#include "kaxShapeLink.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleModel.h"
#include "kaxSimpleView.h"

// Duplicates boxes with their subtrees and replaces a box by one of another class. A copy is
// recursive: _copy makes one box, then _copy_descendant runs _copy on the children, composes the
// results and remakes their links. One CopyTable travels through the whole recursion and maps
// source boxes and models to their counterparts, so boxes that share a model in the source share
// one in the copy. Transform instead moves the children and shape to another box and ends by
// destroying the old one.
kaxObject *kaxSimpleBox::SharedCopy(bool single)
{
    CopyTable table(8, 16);
    // With the model mapped to itself beforehand, _copy finds an entry and gives the new box the
    // same model instead of a duplicate. Descendants that hold this model share it too, while
    // other models in the subtree are still copied.
    if (m_model)
        table.Insert(m_model, m_model);
    return _copy(table, this, COPY_SHARED, single);
}

kaxSimpleBox *kaxSimpleBox::SingleCopy() const
{
    kaxSimpleBox *copy = const_cast<kaxSimpleBox *>(this)->DefaultBox();
    if (copy)
        CopyAttribute(copy);
    return copy;
}

// View, font and colour are duplicated so that each box owns its own. Where the source has none,
// the target keeps what it had; the names, m_boxInfo and m_show are overwritten in any case.
void kaxSimpleBox::CopyAttribute(kaxSimpleBox *target) const
{
    if (!target || target == this)
        return;
    // SetView hands back the view it replaces, and the delete frees it.
    if (m_view)
        delete target->SetView(static_cast<kaxSimpleView *>(m_view->Copy()));
    if (m_font) {
        delete target->m_font;
        target->m_font = new kaxFont(*m_font);
    }
    if (m_fontColor) {
        delete target->m_fontColor;
        target->m_fontColor = new kadColor(*m_fontColor);
    }
    target->m_boxName = m_boxName;
    target->m_primarySlotName = m_primarySlotName;
    target->m_boxInfo = m_boxInfo;
    target->m_show = m_show;
}

kaxSimpleBox *kaxSimpleBox::_copy(CopyTable &table, kaxSimpleBox const *origin, COPY_TYPE kind, bool single) const
{
    kaxSimpleBox *copy = SingleCopy();
    if (!copy)
        return nullptr;
    auto *self = const_cast<kaxSimpleBox *>(this);
    auto *top = const_cast<kaxSimpleBox *>(origin);
    kaxCoreKernel *kernel = copy->m_kernel ? copy->m_kernel : m_kernel;
    if (kernel) {
        kaxOPPCopyBox record(self, &table);
        // Sent before the copy has received its model or children. Here the copy is the subject
        // and the source is in the record; the closing notification swaps the two.
        kernel->OperationNotification(kind == COPY_PLAIN ? KAX_OP_COPY_CREATED : KAX_OP_SHARED_COPY_CREATED, copy,
                                      top, &record);
    }
    if (m_model) {
        if (void const *const *mapped = table.Find(m_model)) {
            copy->SetModel(static_cast<kaxSimpleModel *>(const_cast<void *>(*mapped)));
        } else {
            auto *model = static_cast<kaxSimpleModel *>(m_model->Copy());
            // Entered so that a later box holding the same model gets this copy and not a second
            // one.
            table.Insert(m_model, model);
            copy->SetModel(model);
        }
    }
    // Must precede the descendants, which look up their m_datalinkParent in the table.
    table.InsertOrSet(this, copy);
    if (!single)
        _copy_descendant(copy, table, origin);
    if (kernel) {
        kaxOPPCopyBox record(copy, &table);
        kernel->OperationNotification(kind == COPY_PLAIN ? KAX_OP_COPIED : KAX_OP_SHARED_COPIED, self, top, &record);
    }
    return copy;
}

void kaxSimpleBox::_copy_descendant(kaxSimpleBox *newParent, CopyTable &table, kaxSimpleBox const *origin) const
{
    katArray<kaxSimpleBox *> children(m_children);
    for (unsigned i = 0; i < children.GetLength(); ++i) {
        kaxSimpleBox const *child = children[i];
        // Children report the plain codes even inside a shared copy; origin stays the box the copy
        // was started on.
        kaxSimpleBox *copy = child->_copy(table, origin, COPY_PLAIN, false);
        if (!copy)
            continue;
        copy->Compose(newParent);
        if (child->m_datalinkParent)
            if (void const *const *mapped = table.Find(child->m_datalinkParent)) {
                auto *linkParent = static_cast<kaxSimpleBox *>(const_cast<void *>(*mapped));
                // A copy whose compose was refused stands alone and links to nothing.
                if (copy->IsAncestor(linkParent))
                    copy->_connect(linkParent, child->m_datalinkSlotName);
            }
    }
}

kaxSimpleBox *kaxSimpleBox::Transform(StrPtr const &className)
{
    if (!m_kernel)
        return nullptr;
    kaxSimpleBox *box = m_kernel->CreateBoxInstance(className);
    if (box)
        Transform(box);
    return box;
}

bool kaxSimpleBox::Transform(kaxSimpleBox *n)
{
    // Taking over an ancestor or a descendant would make the tree circular.
    if (!n || n == this || IsAncestor(n) || n->IsAncestor(this))
        return false;
    if (m_font) {
        delete n->m_font;
        n->m_font = new kaxFont(*m_font);
    }
    if (m_fontColor) {
        delete n->m_fontColor;
        n->m_fontColor = new kadColor(*m_fontColor);
    }
    n->m_boxName = m_boxName;
    n->m_boxInfo = m_boxInfo;

    for (unsigned i = 0; i < m_children.GetLength(); ++i) {
        n->m_children.Append(m_children[i]);
        m_children[i]->m_parent = n;
    }
    // A box that stood somewhere else leaves that place first, so no list keeps it twice.
    if (n->m_parent)
        n->m_parent->RemoveMe(n);
    n->m_parent = m_parent;
    if (m_parent)
        m_parent->m_children.Append(n);

    kaxObject const *theirs = n->Gimme(m_primarySlotName);
    kaxObject const *own = Gimme(m_primarySlotName);
    // The new box keeps its own model, so the link is carried over only if that model offers a
    // slot of the same name and type.
    if (m_primarySlotName.StrLen() > 0 && theirs && own && theirs->GetType() == own->GetType()) {
        n->SetPrimarySlot(m_primarySlotName);
        if (m_datalinkParent)
            n->_connect(m_datalinkParent, m_datalinkSlotName);
    }
    katArray<kaxSimpleBox *> moved(n->m_children);
    for (unsigned i = 0; i < moved.GetLength(); ++i)
        if (moved[i]->m_parent == n)
            moved[i]->ConnectOnTransform(this, n);
    // Emptied before Destroy, since these children now belong to n.
    m_children.RemoveAll();

    kaxShape *shape = m_view ? m_view->SurrenderShape() : nullptr;
    if (n->m_view) {
        n->m_view->SetShape(shape);
        if (m_view) {
            // Set on the view directly, not through SetMatrix: the children's matrices are
            // absolute and already right, so they must not move along.
            n->m_view->SetMatrix(m_view->GetMatrix());
            n->m_view->SetScale(m_view->GetScaleRotation(), m_view->GetScaleX(), m_view->GetScaleY(),
                                m_view->GetScaleZ());
            n->m_view->SetSensible(m_view->GetSensible());
            n->m_view->SetVisible(m_view->GetVisible());
            n->m_view->SetWireFrame(m_view->GetWireFrame());
        }
    } else {
        kaxDeleteShape(shape);
    }
    if (m_kernel) {
        kaxOPPBox record(this);
        // Comes before Destroy so that receivers can still look at the old box in the record.
        m_kernel->OperationNotification(KAX_OP_TRANSFORMED, n, n, &record);
    }
    Destroy();
    return true;
}
