#pragma once
// The visible side of a box: its placement matrix, the scale of its shape (three factors along
// axes turned by a scale rotation), the view flags and the shape, which the view owns. It draws
// and picks the shape through the drawing context and the pick manager.
#include "kadMatrix44.h"
#include "kadPosition.h"
#include "kadQuaternion.h"
#include "kadVector3.h"
#include "kaxDrawMode.h"
#include "kaxObject.h"

class kaxDraw;
class kaxPickManager;
class kaxShape;
class kaxSimpleBox;
class kaxTagList;

class kaxSimpleView : public kaxObject {
public:
    // Class-local tags of the VIEW element.
    enum { ROTATION = 301, TRANSLATE = 302, SENSIBLE = 303, VISIBLE = 304, WIREFRAME = 305,
           SCALE = 306, MATRIX = 307, SCALE_VAL = 308, SCALE_ROT = 309 };

    explicit kaxSimpleView(kaxSimpleBox *box = nullptr);
    // The shape is copied deeply; the copy belongs to `box`.
    kaxSimpleView(kaxSimpleView const &o, kaxSimpleBox *box = nullptr);
    kaxSimpleView &operator=(kaxSimpleView const &) = delete;
    ~kaxSimpleView() override;

    void SetBox(kaxSimpleBox *box) { m_box = box; }
    kaxSimpleBox *RefBox() const { return m_box; }

    void SetWireFrame(bool on) { m_wireFrame = on; }
    void SetVisible(bool on) { m_visible = on; }
    void SetSensible(bool on) { m_sensible = on; }
    bool GetWireFrame() const { return m_wireFrame; }
    bool GetVisible() const { return m_visible; }
    bool GetSensible() const { return m_sensible; }
    void SetCullFace(bool on);
    bool GetCullFace() const;

    // Each sends operation 23 with the previous scale when the view belongs to a box.
    void SetScaleValues(float x, float y, float z);
    void SetScaleRotation(kadQuaternion const &q);
    void SetScale(kadQuaternion const &q, float x, float y, float z);
    kadQuaternion GetScaleRotation() const { return m_scaleRotation; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    float GetScaleZ() const { return m_scaleZ; }
    kadMatrix44 const &GetScaleMatrix() const { return m_scaleMatrix; }

    kadMatrix44 GetMatrix() const { return m_matrix; }
    // Asks PreOperation (14) first when the view belongs to a box; false when vetoed.
    bool SetMatrix(kadMatrix44 const &m);
    kadVector3 GetPosition() const;
    void SetColor(float r, float g, float b, float a);

    kaxShape *RefShape() const { return m_shape; }
    virtual void SetShape(kaxShape *shape);
    kaxShape *SwapShape(kaxShape *shape);
    kaxShape *SurrenderShape();
    void RemoveShape();

    virtual void DrawContents(kaxDraw &draw, KAX_DRAWMODE mode);
    virtual void Draw(kaxDraw &draw, KAX_DRAWMODE mode);
    virtual void DrawFace(kaxDraw &draw, unsigned int index, bool flag);
    virtual void DrawLine(kaxDraw &draw, unsigned int index, unsigned int index2, bool flag);
    virtual void DrawPoint(kaxDraw &draw, unsigned int index, bool flag);
    virtual void Pick(kaxPickManager &manager, KAX_DRAWMODE mode);
    virtual bool StartDraw(kaxDraw &draw) const;
    virtual void EndDraw(kaxDraw &draw) const;
    // Whether the line through `point` along `direction` passes within the orb radius of the
    // view's origin.
    virtual bool CheckOrb(kadVector3 const &direction, kadVector3 const &point);
    virtual float GetOrbRadius() const;
    virtual kadPosition const &GetMaxPos() const;
    virtual kadPosition const &GetMinPos() const;

protected:
    virtual kaxShape *DefaultShape();
    void update_scale_matrix();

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
    static kaxTypeObject _type;
    static unsigned _count;
    static kaxTagList *_tag_list;

    kaxSimpleBox *m_box = nullptr;
    kadMatrix44 m_matrix;
    bool m_wireFrame = false;
    bool m_sensible = true;
    bool m_visible = true;
    float m_scaleX = 1.0f, m_scaleY = 1.0f, m_scaleZ = 1.0f;
    kadQuaternion m_scaleRotation;
    kadMatrix44 m_scaleMatrix;
    kaxShape *m_shape = nullptr;
};
