#pragma once
// The node of the scene tree and the base of every box class. A box owns its view and handler,
// is attached to a model (shared with other boxes possibly), has ordered children and a parent,
// and may be data-linked through its primary slot to a slot of an ancestor. Every change other
// code may care about goes through the kernel's operation protocol. Boxes end only through
// Destroy, which takes the subtree with it.
#include "StrPtr.h"
#include "kadColor.h"
#include "kadMatrix44.h"
#include "kadPosition.h"
#include "kadQuaternion.h"
#include "kadVector3.h"
#include "katArray.h"
#include "katRecord.h"
#include "katSmartPointer.h"
#include "kaxDictionary.h"
#include "kaxDrawMode.h"
#include "kaxObject.h"
#include "kaxOPParam.h"
#include "kaxShapeInfo.h"
#include "kaxSlot.h"

class kaxBoxEvent;
class kaxCoreKernel;
class kaxDraw;
class kaxFont;
class kaxHandler;
class kaxKeyEvent;
class kaxMouseEvent;
class kaxPickManager;
class kaxPopupMenu;
class kaxShape;
class kaxSimpleModel;
class kaxSimpleSceneBox;
class kaxSimpleView;
class kaxSystemEvent;
class kaxTagList;

class kaxSimpleBox : public kaxObject {
public:
    enum COPY_TYPE { COPY_PLAIN = 0, COPY_SHARED = 1 };
    // Class-local tags of the BOX element.
    enum { IS_SHOW = 301, PRIMARY_SLOT_NAME = 302, DATALINK_PARENT = 303, DATALINK_SLOT_NAME = 304,
           TEXTCOLOR = 305, BOXNAME = 306, FONTCOLOR = 307, BOXINFO = 308 };
    // The map of one copy operation: source object to its copy (boxes and models).
    using CopyTable = katRecord<void const *, void const *>;

    // Boxes are copied with Copy or SharedCopy; a member-wise copy would share owned members.
    explicit kaxSimpleBox(kaxCoreKernel *kernel);
    kaxSimpleBox(kaxSimpleBox const &) = delete;
    kaxSimpleBox &operator=(kaxSimpleBox const &) = delete;
    ~kaxSimpleBox() override;

    // Lifecycle.
    bool Initialize() { return onInitialize(); }
    virtual bool onInitialize();
    virtual void SetKernel(kaxCoreKernel *kernel);
    void Destroy();

    // Accessors.
    kaxCoreKernel *RefKernel() const { return m_kernel; }
    kaxSimpleView *RefView() const { return m_view; }
    kaxSimpleModel *RefModel() const { return m_model; }
    kaxHandler *RefHandler() const { return m_handler; }
    kaxSimpleBox *RefParent() const { return m_parent; }
    katArray<kaxSimpleBox *> &RefChildren() { return m_children; }
    katArray<kaxSimpleBox *> const &RefChildren() const { return m_children; }
    kaxFont const *GetFont() const { return m_font; }
    kadColor const *GetFontColor() const { return m_fontColor; }
    bool GetShowHide() const { return m_show; }
    kaxDictionary &RefBoxInfo() { return m_boxInfo; }
    kaxDictionary const &RefBoxInfo() const { return m_boxInfo; }
    StrPtr const &GetBoxName() const { return m_boxName; }
    kaxSimpleBox *RefDatalinkParent() { return m_datalinkParent; }
    kaxSimpleBox const *GetDatalinkParent() const { return m_datalinkParent; }
    StrPtr const &RefDatalinkSlotName() const { return m_datalinkSlotName; }
    StrPtr const &RefPrimarySlotName() const { return m_primarySlotName; }
    kaxShape *RefShape();
    kaxShape const *GetShape() const;
    kaxSimpleBox *RefRoot() const;

    // Tree.
    bool Compose(kaxSimpleBox *parent);
    bool Decompose(bool toRoot);
    bool IsAncestor(kaxSimpleBox const *box) const;
    bool IsDescendant(kaxSimpleBox const *box) const;
    kaxSimpleSceneBox *GetParentScene() const;

    // Show flag and view flags.
    bool SetShowHide(bool show);
    bool Show() { return SetShowHide(true); }
    bool Hide() { return SetShowHide(false); }
    bool IsShow() const;
    bool SetVisible(bool on);
    bool SetSensible(bool on);
    bool SetWireFrame(bool on);
    bool SetCullFace(bool on);
    bool GetVisible() const;
    bool GetSensible() const;
    bool GetCullFace() const;
    bool GetWireFrame() const;

    // Fonts and colours.
    virtual bool SetFont(kaxFont const &font);
    virtual kaxFont const &GetActiveFont() const;
    virtual bool ResetFont();
    virtual bool SetFontColor(kadColor const &color);
    virtual kadColor const &GetActiveFontColor() const;
    virtual bool ResetFontColor();

    // Names.
    bool SetBoxName(StrPtr const &name);
    void SetPrimarySlot(StrPtr const &name);
    kaxSlot *RefPrimarySlot();
    kaxSlot const *RefPrimarySlot() const;

    // Slot shortcuts (through the model).
    void Set(StrPtr const &name, kaxObject const *value);
    kaxObject const *Gimme(StrPtr const &name) const;
    kaxSlot *RefSlot(StrPtr const &name) const;
    kaxSlot *RefSlotAt(unsigned index) const;
    bool AddSlot(StrPtr const &name, kaxObject const *value, StrPtr const &nickName,
                 kaxSlotSetAction setAction = nullptr, kaxSlotPresetAction presetAction = nullptr,
                 bool isDefault = true);
    bool RemoveSlot(StrPtr const &name);
    unsigned GetSlotCount() const;
    katSmartPointer<katArray<StrPtr>> GetSlotNameList() const;
    katSmartPointer<katArray<StrPtr>> GetNickNameList() const;
    bool IsDefSlot(StrPtr const &name) const;
    katArray<kaxSimpleBox *> &RefSharedBoxList();

    // Data links.
    bool Connect(kaxSimpleBox *parent, StrPtr const &slotName);
    bool Disconnect();
    katSmartPointer<katArray<kaxSimpleBox *>> RefDatalinkChildren(StrPtr const &slotName);
    katSmartPointer<katArray<kaxSimpleBox *>> GetDatalinkChildren(StrPtr const &slotName) const;

    // Geometry: the whole subtree moves unless Single; false when the view refuses the matrix.
    bool MulMatrix(kadMatrix44 const &m);
    bool SingleMulMatrix(kadMatrix44 const &m);
    bool GlobalMove(kadVector3 const &v);
    bool SingleGlobalMove(kadVector3 const &v);
    bool LocalMove(kadVector3 const &v);
    bool SingleLocalMove(kadVector3 const &v);
    bool GlobalMoveTo(kadPosition const &p);
    bool SingleGlobalMoveTo(kadPosition const &p);
    bool GlobalRotate(kadVector3 const &axis, float angle);
    bool SingleGlobalRotate(kadVector3 const &axis, float angle);
    bool LocalRotate(kadVector3 const &axis, float angle);
    bool SingleLocalRotate(kadVector3 const &axis, float angle);
    bool GlobalRotateTo(kadVector3 const &axis, float angle);
    bool SingleGlobalRotateTo(kadVector3 const &axis, float angle);
    bool GlobalOrbit(kadVector3 const &center, kadVector3 const &axis, float angle);
    bool SingleGlobalOrbit(kadVector3 const &center, kadVector3 const &axis, float angle);
    bool LocalOrbit(kadVector3 const &offset, kadVector3 const &axis, float angle);
    bool SingleLocalOrbit(kadVector3 const &offset, kadVector3 const &axis, float angle);
    bool SetMatrix(kadMatrix44 const &m);
    bool SingleSetMatrix(kadMatrix44 const &m);
    kadMatrix44 GetMatrix() const;
    bool SingleLocalScale(float x, float y, float z, kadQuaternion const &rotation);
    void GetScale(float &x, float &y, float &z, kadQuaternion &rotation) const;
    kadPosition GetPosition() const;
    void SetShape(kaxShape *shape);
    kadVector3 CvtLtoG(kadVector3 const &v) const;
    kadVector3 CvtGtoL(kadVector3 const &v) const;
    kadPosition CvtLtoG(kadPosition const &p) const;
    kadPosition CvtGtoL(kadPosition const &p) const;

    // Edits of the shape's own positions and normals; the placement stays and nothing is sent.
    // False without a shape.
    bool SingleLocalMoveShape(kadVector3 const &v);
    bool SingleGlobalMoveShape(kadVector3 const &v);
    bool SingleLocalRotateShape(kadVector3 const &axis, float angle);
    bool SingleGlobalRotateShape(kadVector3 const &axis, float angle);
    bool SingleLocalScaleShape(float x, float y, float z, kadQuaternion const &rotation);
    bool SingleLocalOrbitShape(kadVector3 const &center, kadVector3 const &axis, float angle);
    bool SingleGlobalOrbitShape(kadVector3 const &offset, kadVector3 const &axis, float angle);
    // The summary of the shape; zeros without one. The mode is not used.
    virtual kaxShapeInfo GetShapeInfo(KAX_DRAWMODE mode) const;

    // Copies and class change.
    kaxObject *SharedCopy(bool single);
    virtual kaxSimpleBox *SingleCopy() const;
    virtual void CopyAttribute(kaxSimpleBox *target) const;
    kaxSimpleBox *Transform(StrPtr const &className);
    bool Transform(kaxSimpleBox *newBox);

    // Box info: paths with parts separated by a backslash.
    void SetBoxInfo(StrPtr const &path, kaxObject const &value);
    kaxObject const *GetBoxInfo(StrPtr const &path) const;
    bool DeleteBoxInfo(StrPtr const &path);

    // Drawing and picking walks.
    void Draw(kaxDraw &draw, KAX_DRAWMODE mode) { onDraw(draw, mode); }
    void SingleDraw(kaxDraw &draw, KAX_DRAWMODE mode);
    bool StartDraw(kaxDraw &draw);
    void EndDraw(kaxDraw &draw);
    void SingleDrawFace(kaxDraw &draw, unsigned int index, bool flag);
    void SingleDrawLine(kaxDraw &draw, unsigned int index, unsigned int index2, bool flag);
    void SingleDrawPoint(kaxDraw &draw, unsigned int index, bool flag);
    void Pick(kaxPickManager &manager, KAX_DRAWMODE mode) { onPick(manager, mode); }
    void SinglePick(kaxPickManager &manager, KAX_DRAWMODE mode);
    bool ApplyScene(kaxDraw &draw, kaxSimpleBox *top);
    virtual void onDraw(kaxDraw &draw, KAX_DRAWMODE mode);
    virtual void onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode);
    virtual void onDrawFace(kaxDraw &draw, unsigned int index, bool flag);
    virtual void onDrawLine(kaxDraw &draw, unsigned int index, unsigned int index2, bool flag);
    virtual void onDrawPoint(kaxDraw &draw, unsigned int index, bool flag);
    virtual void onPick(kaxPickManager &manager, KAX_DRAWMODE mode);
    virtual void onSinglePick(kaxPickManager &manager, KAX_DRAWMODE mode);

    // Event and operation hooks (called by the box handler and the kernel).
    virtual void RecieveMessage(unsigned int message, void *param);
    virtual bool preChildOperation(kaxBoxEvent const &event);
    virtual bool preParentOperation(kaxBoxEvent const &event);
    virtual void postChildOperation(kaxBoxEvent const &event);
    virtual void postParentOperation(kaxBoxEvent const &event);
    virtual void onMouseEvent(kaxMouseEvent const &event);
    virtual void onKeyEvent(kaxKeyEvent const &event);
    virtual void onSystemEvent(kaxSystemEvent const &event);
    virtual void UpdateView(int flag);
    virtual void OperationNotify(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *target, kaxOPParam *param);
    virtual void SelfOperationNotify(KAX_OP_TYPE op, kaxSimpleBox *target, kaxOPParam *param);
    virtual void onCreatePopup(kaxPopupMenu &menu, int x, int y);

    void Redraw();

    // The number of live boxes of any class (the class prototypes included).
    static unsigned GetCount() { return _count; }

protected:
    friend class kaxSimpleModel;
    friend class kaxBoxLayerAccess;
    friend class kaxKeptChildren;

    virtual void onDestroy();
    virtual kaxSimpleView *DefaultView();
    virtual kaxSimpleModel *DefaultModel();
    virtual kaxHandler *DefaultHandler();
    virtual kaxSimpleBox *DefaultBox();

    kaxSimpleView *SetView(kaxSimpleView *view);
    kaxSimpleModel *SetModel(kaxSimpleModel *model);
    bool AddMe(kaxSimpleBox *child);
    bool RemoveMe(kaxSimpleBox *child);
    unsigned GetSlotIndex(StrPtr const &name) const;

    bool _connect(kaxSimpleBox *parent, StrPtr const &slotName);
    bool CheckConnection();
    bool ConnectOnTransform(kaxSimpleBox *oldBox, kaxSimpleBox *newBox);

    bool position_move(kadVector3 const &v);
    bool position_rotate(kadVector3 const &axis, float angle);
    bool _mul_matrix(kadMatrix44 const &m, kadVector3 const &center, kaxSimpleBox *origin, bool single);
    // The kernel's default font and font colour; fixed ones (white) for a box without kernel.
    kaxFont const &_kernel_font() const;
    kadColor const &_kernel_font_color() const;
    bool _set_matrix(kadMatrix44 const &m, bool single);
    void _notify_matrix(kadMatrix44 const &m, kadMatrix44 const &old, kadVector3 const &center, kaxSimpleBox *origin,
                        bool single);
    kaxSimpleBox *_copy(CopyTable &table, kaxSimpleBox const *origin, COPY_TYPE kind, bool single) const;
    void _copy_descendant(kaxSimpleBox *newParent, CopyTable &table, kaxSimpleBox const *origin) const;
    void _destroy(kaxSimpleBox *origin);
    void DrawOnAncestry(kaxDraw &draw, KAX_DRAWMODE mode) { onDraw(draw, mode); }
    // The children's part of onDraw: each child's own drawing, in order.
    void drawChildren(kaxDraw &draw, KAX_DRAWMODE mode);
    // Whether the box, its view, its shape and the shape's faces are all of the kernel's own
    // classes, whose drawing goes through the drawing context alone.
    bool drawnByKernel() const;
    void _apply_scene(kaxDraw &draw, kaxSimpleBox *top);
    kaxDictionary *_search_box_info_node(kaxDictionary *dict, StrPtr &path) const;
    kaxDictionary *_set_box_info_node(StrPtr &path);

    kaxObject *onCopy() const override;
    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;
    int onCvtTagToID(StrPtr const &tag) const override;
    StrPtr const &onCvtIDToTag(int id) const override;

private:
    // Reads the one element a FONT, FONTCOLOR or BOXINFO wrapper holds.
    kaxObject *read_wrapped(kaxSerializer &s);
    // Quiet clean-up of a box deleted without Destroy (never through the kernel's protocol).
    void release_links();

    static kaxTypeObject _type;
    static unsigned _count;
    static kaxTagList *_tag_list;

    kaxFont *m_font = nullptr;
    kadColor *m_fontColor = nullptr;
    kaxCoreKernel *m_kernel = nullptr;
    kaxSimpleView *m_view = nullptr;
    kaxSimpleModel *m_model = nullptr;
    kaxHandler *m_handler = nullptr;
    katArray<kaxSimpleBox *> m_children;
    kaxSimpleBox *m_parent = nullptr;
    StrPtr m_primarySlotName;
    kaxSimpleBox *m_datalinkParent = nullptr;
    StrPtr m_datalinkSlotName;
    bool m_show = true;
    StrPtr m_boxName;
    kaxDictionary m_boxInfo;
    // Set by Destroy, so the destructor knows the links are already released.
    bool m_destroying = false;
    // Set once a box class lists this box by hand (AddMe): only then may a list hold it without
    // its parent field saying so, and Compose must ask the list.
    bool m_listedByHand = false;
};
