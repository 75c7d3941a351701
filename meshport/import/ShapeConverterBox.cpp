// Model to boxes: a group with a child of kind 3 becomes a box holding its geometry; kind-1 children
// become boxes below it; geometry in no box is gathered into one more box.
#include <memory>

#include "LoadContext.h"
#include "ShapeConverter.h"
#include "brGrpOp.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"

namespace {

bool Hidden(brElem *e) { return brPropOp::Cur()->IsVisOff(e) != 0; }

int GrpKind(brGroup *g) { return brCurWorld->GrpOpCell.InUse->GrpKind(g); }

// The group's own matrix applies first, then what lies above it (row vectors); a group without a
// matrix passes m on unchanged.
brMatrix Compose(brGroup *g, brMatrix const &m) { return g->MatCP() ? *g->MatCP() * m : m; }

}  // namespace

kaxSimpleBox *ShapeConverter::NewBox() {
  kaxCoreKernel *k = m_lc ? m_lc->RefKernel() : nullptr;
  return k ? k->CreateBoxInstance(StrPtr("kaxSimpleBox")) : nullptr;
}

bool ShapeConverter::SetBoxShape(kaxSimpleBox *box, kaxShape *shape) {
  if (!box || !shape) return false;
  box->SetShape(shape);
  return true;
}

bool ShapeConverter::HasBoxChild(brGroup *g) {
  brArray<brGroup *> ch = g->AllChGrp();
  for (int i = 0; i < ch.Size(); i++)
    if (GrpKind(ch[i]) == 3) return true;
  return false;
}

// Looks at any depth, where HasBoxChild looks one level down: it tells GroupToBoxes whether
// descending further can still meet a box.
bool ShapeConverter::HasBoxDescendant(brGroup *g) {
  brArray<brGroup *> ch = g->AllChGrp();
  for (int i = 0; i < ch.Size(); i++)
    if (GrpKind(ch[i]) == 3 || HasBoxDescendant(ch[i])) return true;
  return false;
}

// Takes the matrix from above g and composes g's own here. Children of kind 1 are passed over,
// since GroupToBoxes visits those of a boxed group itself and their geometry would otherwise go in
// twice.
void ShapeConverter::GroupToShape(kaxShape &shape, brGroup *g, brMatrix m) {
  if (Hidden(g)) return;
  brMatrix G = Compose(g, m);
  brArray<brShell *> shells = g->AllShl();
  for (int i = 0; i < shells.Size(); i++) ShellPartToShape(shape, shells[i], G);
  brArray<brGroup *> ch = g->AllChGrp();
  for (int i = 0; i < ch.Size(); i++)
    if (GrpKind(ch[i]) != 1) GroupToShape(shape, ch[i], G);
}

// Returns false only when g went into the loose shape; m is the matrix above g.
bool ShapeConverter::GroupToBoxes(kaxSimpleBox *parent, brGroup *g, brMatrix m, kaxShape &loose) {
  if (Hidden(g)) return true;
  kaxSimpleBox *made = nullptr;
  if (HasBoxChild(g)) {
    // The cached indices point into one shape's material list, so each new box shape starts with
    // an empty cache.
    m_shapeMtl.clear();
    if (kaxSimpleBox *box = NewBox()) {
      std::unique_ptr<kaxShape> shape(new kaxShape);
      // Passes m, not G: GroupToShape composes g's matrix itself and would otherwise apply it
      // twice.
      GroupToShape(*shape, g, m);
      shape->CulcBoundingShape();
      SetBoxShape(box, shape.release());
      box->Compose(parent);
      made = box;
    }
  } else if (!HasBoxDescendant(g)) {
    // Switches Materials() to the loose shape's own cache, which has to outlast the clearing done
    // for each box.
    m_loose = true;
    GroupToShape(loose, g, m);
    m_loose = false;
    return false;
  }
  brMatrix G = Compose(g, m);
  brArray<brGroup *> ch = g->AllChGrp();
  for (int i = 0; i < ch.Size(); i++) {
    if (made) {
      if (GrpKind(ch[i]) == 1) GroupToBoxes(made, ch[i], G, loose);
    } else {
      GroupToBoxes(parent, ch[i], G, loose);
    }
  }
  return true;
}

katArray<kaxSimpleBox *> *ShapeConverter::MakeBoxes() {
  brModel *model = brCurWorld ? brCurWorld->CurMdl() : nullptr;
  if (!model) return nullptr;
  Prepare(model);
  Clear();
  if (!model->TopShl()) return nullptr;
  kaxSimpleBox *root = NewBox();
  // The root and whatever hangs below it go on every way out, a thrown one included.
  struct RootGuard {
    kaxSimpleBox *&box;
    ~RootGuard() {
      if (box) box->Destroy();
    }
  } guard{root};
  kaxShape loose;
  for (brShell *s = model->TopShl(); s; s = s->NextShl()) {
    // Shells in a group are reached through the group walk below.
    if (s->ShlGrp()) continue;
    m_loose = true;
    ShellToShape(loose, s);
    m_loose = false;
  }
  if (root)
    for (brGroup *g = model->TopGrp(); g; g = g->NextGrp())
      if (g->PrGrpNum() == 0) GroupToBoxes(root, g, brMatrix(), loose);
  katArray<kaxSimpleBox *> boxes(8, 16);
  try {
    while (root && root->RefChildren().GetLength() > 0) {
      // Takes the first child each time, relying on Decompose to shorten the root's list; detached
      // boxes outlive the root, which the guard destroys on return.
      kaxSimpleBox *child = root->RefChildren()[0u];
      child->Decompose(false);
      boxes.Append(child);
    }
    if (loose.Positions().GetLength() > 0) {
      if (kaxSimpleBox *box = NewBox()) {
        // Appended before its shape is made, so that the catch below destroys the box if the copy
        // throws.
        boxes.Append(box);
        std::unique_ptr<kaxShape> shape(new kaxShape(loose));
        shape->CulcBoundingShape();
        SetBoxShape(box, shape.release());
      }
    }
  } catch (...) {
    // Boxes already taken from the root go with it.
    for (unsigned i = 0; i < boxes.GetLength(); i++) boxes[i]->Destroy();
    throw;
  }
  if (boxes.GetLength() == 0) return nullptr;
  return new katArray<kaxSimpleBox *>(boxes);
}
