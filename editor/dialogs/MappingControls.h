#pragma once
// The mapping group of the material dialog: the mapping type, position, size and range of the
// texture mapping, the buttons that fit the projection to the polygons and reset the range, the
// four that mirror and turn the texture, the mapping preview and the two texture previews. The
// dialog owns the edits, buttons and combo box and hands their notifications here; this group
// owns the previews and the mapping parameters shared by every material dialog.
#include "DrawImageCtrl.h"
#include "MappingPreview.h"
#include "TextureMapping.h"
#include "afxwin.h"

#include <memory>

class kaxCoreKernel;
class kaxMaterial;
class kaxPolygon;
class kaxPrivateBitmap;
class kaxShape;
class kaxSimpleBox;
template <class T> class katArray;

// What the group needs of the dialog that hosts it.
class MappingHost {
public:
    virtual ~MappingHost() = default;
    // The dialog's kernel; without one nothing is redrawn and no guide is shown.
    virtual kaxCoreKernel *MappingKernel() const = 0;
    virtual kaxSimpleBox *MappingEditedBox() const = 0;
    virtual kaxShape *MappingEditedShape() const = 0;
    // The material being edited: the polygons with this material id are the ones mapped.
    virtual unsigned MappingMaterialIndex() const = 0;
    // Several boxes, or several rows of the material list: the mapping is left alone.
    virtual bool MappingSeveralTargets() const = 0;
    // Whether the dialog works on the kernel's focus box (else on the selection).
    virtual bool MappingOnFocusBox() const = 0;
    // The dialog's texture id, -1 for none.
    virtual int MappingTextureId() const = 0;
    // The texture's image for the previews: blue first, 32 bits, opaque when the texture has no
    // alpha. Null without a texture.
    virtual std::unique_ptr<kaxPrivateBitmap> MappingTextureImage() const = 0;
    virtual void ApplyIfImmediate() = 0;
};

class MappingControls {
public:
    // Puts the shared parameters back to their first values.
    explicit MappingControls(MappingHost &host);
    ~MappingControls();
    MappingControls(MappingControls const &) = delete;
    MappingControls &operator=(MappingControls const &) = delete;

    // The parameters every material dialog shares; the guide draws from them.
    static MappingParameters &Params();
    // The group of the dialog open now, null when none.
    static MappingControls const *Active();
    MappingHost const &Host() const { return m_host; }

    // Binds the previews to the dialog's controls 108, 1156 and 1157.
    void DoDataExchange(CDataExchange *dx);
    // Makes the range bars and fills the type list (item 0 chosen).
    void OnInitDialog(CDialog &dialog);
    // The notifications of the group's controls; true when handled.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    // The mapping preview's range change (33976); true when handled. The dialog still passes the
    // message on to its default processing.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Takes the guide out of the 3-D view.
    void OnDestroy();

    // Showing a material: the record into the parameters and controls. False when several
    // targets are edited (the group is then disabled, reset and cleared); true when the dialog
    // goes on to take the material's texture and then calls ShowTextureState.
    bool LoadMappingFromMaterial(kaxMaterial const &material);
    // The same for a dialog that has no material to show: nothing is read, the mapping is fitted.
    bool LoadMappingFromMaterial(kaxMaterial const *material);
    // With a texture: controls enabled for the type, previews rendered, guide shown. Without one
    // (or with several targets): controls disabled and reset, previews cleared.
    void ShowTextureState();
    // Applying: the record into the material and the texture coordinates into the edited shape.
    void StoreMappingInMaterial(kaxMaterial &material);

    // Loading a texture where the dialog had none: the mapping is fitted and its range reset. With
    // the type "none" the polygons keep their own texture coordinates; where they have none, the
    // cube mapping (which covers any shape) is chosen first, so the texture shows at once.
    void PrepareForNewTexture();
    void FitMapping(int type);
    void ResetRange();
    void ResetMapping();
    void EnableMappingControls();
    void DisableMappingControls(bool reset);
    void RefreshTexturePreviews();
    void RenderTexturePreviews(kaxPrivateBitmap const *image);
    // 1156 shows the image in both previews, 1157 only its alpha in the second.
    void RenderTexturePreview(kaxPrivateBitmap const *image, int previewId);
    void ClearTexturePreviews();
    // Both texture previews usable or not (a disabled one is drawn crossed out).
    void EnablePreviews(bool on);

    // Handlers of the group's controls.
    void OnSelchangeMappingType();
    void OnKillFocusPosition(int axis);
    void OnKillFocusSize(int axis);
    void OnKillFocusRange(int id);
    void OnKillFocusStartU();
    void OnFit();
    void OnFull();
    void OnFlipLR();
    void OnFlipTB();
    void OnRotatePlus();
    void OnRotateMinus();

    MappingUI &Preview() { return m_preview; }
    DrawImageCtrl &PreviewNormal() { return m_previewNormal; }
    DrawImageCtrl &PreviewAlpha() { return m_previewAlpha; }

private:
    void redraw();
    void apply() { m_host.ApplyIfImmediate(); }
    void enable(int id, bool on);
    void showNumber(int id, char const *format, double value);
    void showPositionAndSize(char const *format);
    void showRange();
    void setBars();
    void installGuide();

    MappingHost &m_host;
    CDialog *m_dialog = nullptr;
    MappingUI m_preview;
    DrawImageCtrl m_previewNormal;
    DrawImageCtrl m_previewAlpha;
};

// Registers the pictures of the arrow buttons (bitmaps 258 and 259); each group does on making.
void RegisterMappingArrows();

// Bounds and radius of the corners of polygons of a shape, for Fit. The bounds start at the
// origin and at the first corner when it has a position; corners without one are left out.
void GetPolygonsBounds(kaxShape const &shape, katArray<kaxPolygon *> const &polygons, float min[3], float max[3]);
// The largest distance of a corner from the centre: in space (mode 0) or from the vertical axis
// through it (mode 1).
float GetPolygonsRadius(kaxShape const &shape, katArray<kaxPolygon *> const &polygons, float const centre[3],
                        int mode);
// The texture turned by a quarter turn and resampled into the same frame (32-bit images only).
std::unique_ptr<kaxPrivateBitmap> TurnTexture(kaxPrivateBitmap const &image, int rotation);
