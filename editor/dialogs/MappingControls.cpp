/*
 * Runs the controls that place a texture on the polygons of one material: mapping type, position,
 * size, range, flips and rotation. The values live in one module-wide parameter set; the handlers
 * read an edit or button into it, refresh the edits, bars, previews or guide as needed and mostly
 * finish with apply(). The host supplies the shape, material index, texture and drawing kernel.
 * LoadMappingFromMaterial fills the set from a material's record, or by fitting to the polygons
 * when the record has no type, and StoreMappingInMaterial writes it back and generates the texture
 * coordinates.
 */
#include "MappingControls.h"

#include "MappingGuide.h"
#include "MappingRes.h"
#include "TexCoordGen.h"
#include "TextureImages.h"
#include "kadPosition.h"
#include "kaxCoreKernel.h"
#include "kaxMaterial.h"
#include "kaxPolygon.h"
#include "kaxPrivateBitmap.h"
#include "kaxShape.h"
#include "kaxWindow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Shared by the whole module and reset by the constructor, so creating a second MappingControls
// discards the values of the first.
MappingParameters g_params;
// The most recently constructed object, not owned. The destructor clears it only if it still
// points to the object being destroyed, so an older object cannot remove a newer one.
MappingControls const *g_active = nullptr;

// The seven mapping types, in the order of their numbers.
char const *const kTypeNames[7] = {"설정없음", "X방향", "Y방향", "Z방향", "정육면체", "구", "원기둥"};

// The index is the axis, 0..2 for x, y and z, and matches the indices of position and size in the
// parameters.
int const kPositionIds[3] = {IDC_MAP_POS_X, IDC_MAP_POS_Y, IDC_MAP_POS_Z};
int const kSizeIds[3] = {IDC_MAP_SIZE_X, IDC_MAP_SIZE_Y, IDC_MAP_SIZE_Z};
// The order U1, V1, U2, V2 must match the values arrays in OnMessage and showRange.
int const kRangeIds[4] = {IDC_MAP_U1, IDC_MAP_V1, IDC_MAP_U2, IDC_MAP_V2};
int const kArrowIds[4] = {IDC_MAP_FLIP_LR, IDC_MAP_FLIP_TB, IDC_MAP_ROTATE_MINUS, IDC_MAP_ROTATE_PLUS};

// A percent as the bars take it.
float fraction(unsigned percent)
{
    return float(percent) * 0.01f;
}

// A bar's value back to a whole percent, truncated as the range edits have always shown it.
unsigned percentOf(float f)
{
    // The result stays within 0..100: 0.999 gives 99, a negative value gives 0 and 1.2 gives 100.
    double const p = double(f) * 100.0;
    return p <= 0.0 ? 0u : std::min(100u, unsigned(p));
}

// A decimal number the way atof reads one: leading blanks and a sign allowed, trailing text
// ignored, nothing readable gives 0. The C locale's point, whatever the toolkit set.
double readReal(CString const &text)
{
    char const *p = text.GetString();
    char const *end = p + std::strlen(p);
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    // from_chars accepts a minus sign but not a plus, so the plus is skipped by hand.
    if (p < end && *p == '+')
        ++p;
    double value = 0.0;
    // Text without a number and numbers too large for a double both end here. Trailing text is no
    // error: "1.5abc" gives 1.5.
    if (std::from_chars(p, end, value).ec != std::errc())
        return 0.0;
    return value;
}

// Follows corner i of a polygon to its vertex and from there to its position. Returns false,
// leaving at untouched, when either index is outside the shape's arrays or the vertex has no
// position.
bool corner(kaxShape const &shape, kaxPolygon const &polygon, unsigned i, kadPosition &at)
{
    katArray<kaxVertex> const &vertices = shape.Vertices();
    unsigned const vertex = polygon.GetVertexIDAt(i);
    if (vertex >= vertices.GetLength())
        return false;
    unsigned const position = vertices[vertex].GetPositionID();
    if (position == kaxVertex::kNone || position >= shape.Positions().GetLength())
        return false;
    at = shape.Positions()[position];
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
void GetPolygonsBounds(kaxShape const &shape, katArray<kaxPolygon *> const &polygons, float min[3], float max[3])
{
    for (int i = 0; i < 3; ++i)
        min[i] = max[i] = 0.0f;
    kadPosition p;
    // Starts the box at the first corner so that the origin is not drawn into the bounds of
    // polygons lying away from it. With no polygons the box stays all zeros.
    if (polygons.GetLength() && polygons[0]->GetNumVertex() && corner(shape, *polygons[0], 0, p))
        for (int i = 0; i < 3; ++i)
            min[i] = max[i] = p[i];
    for (unsigned k = 0; k < polygons.GetLength(); ++k)
        for (unsigned c = 0; c < polygons[k]->GetNumVertex(); ++c) {
            if (!corner(shape, *polygons[k], c, p))
                continue;
            for (int i = 0; i < 3; ++i) {
                min[i] = std::min(min[i], p[i]);
                max[i] = std::max(max[i], p[i]);
            }
        }
}

// Finds the largest distance of a corner from the centre. Mode 0 measures in space, for a sphere;
// any other mode ignores y, for a cylinder standing along y. Offsets of 3, 12 and 4 in x, y and z
// give 13 in mode 0 and 5 otherwise. Without readable corners the result is 0.
float GetPolygonsRadius(kaxShape const &shape, katArray<kaxPolygon *> const &polygons, float const centre[3], int mode)
{
    float radius = 0.0f;
    kadPosition p;
    for (unsigned k = 0; k < polygons.GetLength(); ++k)
        for (unsigned c = 0; c < polygons[k]->GetNumVertex(); ++c) {
            if (!corner(shape, *polygons[k], c, p))
                continue;
            float const dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
            float const flat = dx * dx + dz * dz;
            radius = std::max(radius, std::sqrt(mode == 0 ? dy * dy + flat : flat));
        }
    return radius;
}

// Makes a turned copy of the same width and height by asking, for each output pixel, which source
// pixel lands there; this way no output pixel is left without a colour. Returns null unless the
// image is 32-bit with enough data for its rows.
std::unique_ptr<kaxPrivateBitmap> TurnTexture(kaxPrivateBitmap const &image, int rotation)
{
    int const W = image.X(), H = image.Y();
    if (image.Depth() != 32 || W <= 0 || H <= 0 || !image.Data() ||
        size_t(image.DataX()) < size_t(W) * 4 || size_t(image.DataLength()) < size_t(image.DataX()) * size_t(H))
        return nullptr;
    auto out = std::make_unique<kaxPrivateBitmap>(2);
    out->Allocate(W, H, 32);
    if (!out->Data())
        return nullptr;
    // Degrees to radians: pi divided by 180.
    double const a = rotation * 3.1415927 * 0.005555555555555556;
    double const cosA = std::cos(a), sinA = std::sin(a);
    bool const quarter = rotation == 90 || rotation == 270;
    // Half the difference of the sides, used to refit a quarter turn. For 200 by 100 at 90 degrees
    // h is 50; the top left output pixel reads sx = 150, which becomes (150 - 50) * 200 / 100 =
    // 200.
    long long const h = (W - H) / 2;
    for (int y = 0; y < H; ++y) {
        unsigned char *to = out->Data() + size_t(y) * size_t(out->DataX());
        for (int x = 0; x < W; ++x) {
            double const dx = x - W / 2, dy = y - H / 2;
            long long sx = static_cast<long long>(dx * cosA - dy * sinA + W / 2);
            long long sy = static_cast<long long>(dx * sinA + dy * cosA + H / 2);
            if (quarter) {
                // A quarter turn swaps the sides: stretch the turned picture back into the frame.
                sx = (sx - h) * W / H;
                sy = (sy + h) * H / W;
            }
            // Turning about the middle can land one past the last column or row, such as 200 in a
            // width of 200, so the source is held inside the image before the copy.
            sx = std::clamp<long long>(sx, 0, W - 1);
            sy = std::clamp<long long>(sy, 0, H - 1);
            std::memcpy(to + size_t(x) * 4, image.Data() + size_t(sy) * size_t(image.DataX()) + size_t(sx) * 4, 4);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
MappingControls::MappingControls(MappingHost &host) : m_host(host)
{
    RegisterMappingArrows();
    g_params = MappingParameters();
    g_active = this;
}

MappingControls::~MappingControls()
{
    if (g_active == this)
        g_active = nullptr;
}

MappingParameters &MappingControls::Params()
{
    return g_params;
}

MappingControls const *MappingControls::Active()
{
    return g_active;
}

void MappingControls::DoDataExchange(CDataExchange *dx)
{
    // The dialog pointer is kept for the later calls that read and write its items; it is not
    // owned.
    m_dialog = static_cast<CDialog *>(dx->m_pDlgWnd);
    DDX_Control(dx, IDC_MAPPING_PREVIEW, m_preview);
    DDX_Control(dx, IDC_TEXTURE_PREVIEW, m_previewNormal);
    DDX_Control(dx, IDC_ALPHA_PREVIEW, m_previewAlpha);
}

void MappingControls::OnInitDialog(CDialog &dialog)
{
    m_dialog = &dialog;
    // The range bars need the preview's window and are created once, so a repeated call does not
    // create them again.
    if (!m_preview.UBar().m_hWnd && m_preview.m_hWnd)
        m_preview.CreateRangeBars();
    // Emptying the list first keeps a repeated call from doubling the entries. The names are added
    // in the order of the type numbers, since the selected index is used as the mapping type.
    dialog.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_RESETCONTENT);
    for (char const *name : kTypeNames)
        dialog.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    dialog.SendDlgItemMessage(IDC_MAPPING_TYPE, CB_SETCURSEL, 0);
}

// Returns true when the command was one of this group's and has been handled, so the caller can
// pass on the rest. The comma expressions run the handler and then yield true.
bool MappingControls::OnCommand(WPARAM wParam, LPARAM)
{
    int const id = LOWORD(wParam);
    UINT const code = HIWORD(wParam);
    if (code == EN_KILLFOCUS) {
        for (int axis = 0; axis < 3; ++axis) {
            if (id == kPositionIds[axis])
                return OnKillFocusPosition(axis), true;
            if (id == kSizeIds[axis])
                return OnKillFocusSize(axis), true;
        }
        if (std::find(std::begin(kRangeIds), std::end(kRangeIds), id) != std::end(kRangeIds))
            return OnKillFocusRange(id), true;
        if (id == IDC_MAP_START_U)
            return OnKillFocusStartU(), true;
        return false;
    }
    if (id == IDC_MAPPING_TYPE && code == CBN_SELCHANGE)
        return OnSelchangeMappingType(), true;
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDC_MAP_FIT: OnFit(); return true;
    case IDC_MAP_FULL: OnFull(); return true;
    case IDC_MAP_FLIP_LR: OnFlipLR(); return true;
    case IDC_MAP_FLIP_TB: OnFlipTB(); return true;
    case IDC_MAP_ROTATE_PLUS: OnRotatePlus(); return true;
    case IDC_MAP_ROTATE_MINUS: OnRotateMinus(); return true;
    default: return false;
    }
}

bool MappingControls::OnMessage(UINT message, WPARAM, LPARAM)
{
    if (message != WM_MAPPING_RANGE_CHANGED)
        return false;
    // The bars were moved by the user, so here the values go from the preview into the parameters
    // and then into the edits, the reverse of setBars.
    g_params.U1 = percentOf(m_preview.GetUStart());
    g_params.U2 = percentOf(m_preview.GetUEnd());
    g_params.V1 = percentOf(m_preview.GetVStart());
    g_params.V2 = percentOf(m_preview.GetVEnd());
    unsigned const values[4] = {g_params.U1, g_params.V1, g_params.U2, g_params.V2};
    for (int i = 0; i < 4; ++i)
        showNumber(kRangeIds[i], "%d", values[i]);
    redraw();
    return true;
}

void MappingControls::OnDestroy()
{
    kaxCoreKernel *kernel = m_host.MappingKernel();
    kaxWindow *window = kernel ? kernel->RefCurrentWindow() : nullptr;
    // Removes the guide only if it is still the installed callback, so one set by other code is
    // kept. Left in place, it would go on being called after the dialog is gone.
    if (window && window->GetAppPostDrawFunc() == &DrawMappingGuide)
        window->SetAppPostDrawFunc(nullptr);
}

// ---------------------------------------------------------------------------------------------
void MappingControls::redraw()
{
    if (kaxCoreKernel *kernel = m_host.MappingKernel())
        kernel->Redraw();
}

void MappingControls::enable(int id, bool on)
{
    if (!m_dialog || !m_dialog->m_hWnd)
        return;
    // An id the dialog does not contain is skipped.
    if (HWND item = ::GetDlgItem(m_dialog->m_hWnd, id))
        ::EnableWindow(item, on);
}

// The format only selects the style: "%g" prints the real number, anything else a whole number cut
// towards zero, so 2.7 with "%d" shows 2. It is not handed to snprintf, because value is a double
// and would not match "%d".
void MappingControls::showNumber(int id, char const *format, double value)
{
    if (!m_dialog || !m_dialog->m_hWnd)
        return;
    char text[64];
    if (std::strcmp(format, "%g") == 0)
        std::snprintf(text, sizeof text, "%g", value);
    else
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    m_dialog->SetDlgItemText(id, text);
}

void MappingControls::showPositionAndSize(char const *format)
{
    for (int axis = 0; axis < 3; ++axis) {
        showNumber(kPositionIds[axis], format, g_params.position[axis]);
        showNumber(kSizeIds[axis], format, g_params.size[axis]);
    }
}

void MappingControls::showRange()
{
    unsigned const values[4] = {g_params.U1, g_params.V1, g_params.U2, g_params.V2};
    for (int i = 0; i < 4; ++i)
        showNumber(kRangeIds[i], "%d", values[i]);
    showNumber(IDC_MAP_START_U, "%d", g_params.startU);
}

void MappingControls::setBars()
{
    m_preview.SetUStart(fraction(g_params.U1));
    m_preview.SetUEnd(fraction(g_params.U2));
    m_preview.SetVStart(fraction(g_params.V1));
    m_preview.SetVEnd(fraction(g_params.V2));
}

void MappingControls::installGuide()
{
    kaxCoreKernel *kernel = m_host.MappingKernel();
    kaxWindow *window = kernel ? kernel->RefCurrentWindow() : nullptr;
    if (!window)
        return;
    window->SetAppPostDrawFunc(&DrawMappingGuide);
    // Redraws at once, so the guide appears without waiting for another change in the view.
    kernel->Redraw();
}

// ---------------------------------------------------------------------------------------------
void MappingControls::ResetMapping()
{
    // Setting the selection by message sends no change notification, so OnSelchangeMappingType
    // does not run and nothing is fitted or applied.
    if (m_dialog && m_dialog->m_hWnd)
        m_dialog->SendDlgItemMessage(IDC_MAPPING_TYPE, CB_SETCURSEL, 0);
    ::ResetMapping(g_params);
    m_preview.SetUStart(0.0f);
    m_preview.SetUEnd(1.0f);
    m_preview.SetVStart(0.0f);
    m_preview.SetVEnd(1.0f);
    showPositionAndSize("%d");
    showRange();
    if (m_dialog && m_dialog->m_hWnd)
        m_dialog->UpdateData(FALSE);
}

// Returns to the full texture, 0..100 both ways, with no start offset, and brings the edits, bars
// and view in line. Type, position, size, flips and rotation are left alone.
void MappingControls::ResetRange()
{
    g_params.U1 = 0;
    g_params.U2 = 100;
    g_params.V1 = 0;
    g_params.V2 = 100;
    g_params.startU = 0;
    showRange();
    setBars();
    redraw();
}

void MappingControls::PrepareForNewTexture()
{
    constexpr int kCube = 4;
    kaxShape const *shape = m_host.MappingEditedShape();
    // Polygons without texture coordinates could not show the new texture, so a cube mapping is
    // chosen for them. This happens only for a single target with no mapping type set yet;
    // existing coordinates or an earlier choice are respected.
    if (g_params.mappingType == 0 && shape && !m_host.MappingSeveralTargets()) {
        katArray<kaxPolygon *> polygons;
        CollectMaterialPolygons(m_host.MappingMaterialIndex(), *shape, polygons);
        if (polygons.GetLength() != 0 && !MaterialPolygonsHaveTexCoords(m_host.MappingMaterialIndex(), *shape)) {
            g_params.mappingType = kCube;
            if (m_dialog && m_dialog->m_hWnd)
                m_dialog->SendDlgItemMessage(IDC_MAPPING_TYPE, CB_SETCURSEL, WPARAM(kCube));
        }
    }
    // Runs in every case; for type 0 it sets position and size to zero.
    FitMapping(g_params.mappingType);
    ResetRange();
}

// Sets position and size so that the mapping encloses the material's polygons. Leaves the
// parameters unchanged when there is no shape, the type is outside 0..6 or no polygon uses the
// material.
void MappingControls::FitMapping(int type)
{
    kaxShape *shape = m_host.MappingEditedShape();
    if (!shape || type < 0 || type > 6)
        return;
    katArray<kaxPolygon *> polygons;
    CollectMaterialPolygons(m_host.MappingMaterialIndex(), *shape, polygons);
    if (polygons.GetLength() == 0)
        return;
    float min[3], max[3], c[3], e[3];
    GetPolygonsBounds(*shape, polygons, min, max);
    for (int i = 0; i < 3; ++i) {
        // The middle of the box on this axis: with bounds 2 and 6 it is 6 - 4 * 0.5 = 4.
        c[i] = max[i] - (max[i] - min[i]) * 0.5f;
        e[i] = max[i] - min[i];
    }
    float *const position = g_params.position, *const size = g_params.size;
    auto set = [](float *to, float x, float y, float z) {
        to[0] = x;
        to[1] = y;
        to[2] = z;
    };
    switch (type) {
    case 0:
        set(position, 0.0f, 0.0f, 0.0f);
        set(size, 0.0f, 0.0f, 0.0f);
        break;
    // The three plane types lie on the box's maximum side and have no size along their own axis.
    // For a box of 0..4, 0..2 and 0..6, type 1 gives position (4, 1, 3) and size (0, 2, 6).
    case 1:
        set(position, max[0], c[1], c[2]);
        set(size, 0.0f, e[1], e[2]);
        break;
    case 2:
        set(position, c[0], max[1], c[2]);
        set(size, e[0], 0.0f, e[2]);
        break;
    case 3:
        set(position, c[0], c[1], max[2]);
        set(size, e[0], e[1], 0.0f);
        break;
    case 4:
        set(position, c[0], c[1], c[2]);
        set(size, e[0], e[1], e[2]);
        break;
    case 5: {
        set(position, c[0], c[1], c[2]);
        // The position has to be set first, as it is the centre measured from. The sphere reaches
        // the farthest corner: a cube of side 2 has radius 1.73 and so gets a size of about 3.46.
        float const d = 2.0f * GetPolygonsRadius(*shape, polygons, position, 0);
        set(size, d, d, d);
        break;
    }
    default: {
        set(position, c[0], c[1], c[2]);
        // Only the distance from the vertical axis counts here, and the height comes from the box:
        // a cube of side 2 gets a diameter of about 2.83 and a height of 2.
        float const d = 2.0f * GetPolygonsRadius(*shape, polygons, position, 1);
        set(size, d, e[1], d);
        break;
    }
    }
    showPositionAndSize("%g");
    redraw();
}

// With reset the parameters go back to their defaults too; without it just the controls are
// greyed, which EnableMappingControls uses as its starting point.
void MappingControls::DisableMappingControls(bool reset)
{
    if (reset)
        ResetMapping();
    enable(IDC_MAPPING_TYPE, false);
    for (int id : kArrowIds)
        enable(id, false);
    enable(IDC_MAP_FIT, false);
    enable(IDC_MAP_FULL, false);
    for (int axis = 0; axis < 3; ++axis) {
        enable(kPositionIds[axis], false);
        enable(kSizeIds[axis], false);
    }
    for (int id : kRangeIds)
        enable(id, false);
    enable(IDC_MAP_START_U, false);
    m_preview.SetEnabled(false);
    m_preview.DropPicture();
    if (m_preview.m_hWnd)
        m_preview.Invalidate(TRUE);
}

void MappingControls::EnableMappingControls()
{
    // Starts from everything disabled, so only what the current type needs has to be turned on.
    // With type 0 that is the type list alone.
    DisableMappingControls(false);
    enable(IDC_MAPPING_TYPE, true);
    int const type = g_params.mappingType;
    if (type == 0)
        return;
    for (int id : kArrowIds)
        enable(id, true);
    enable(IDC_MAP_FIT, true);
    enable(IDC_MAP_FULL, true);
    // A plane projection has no extent across its plane.
    for (int axis = 0; axis < 3; ++axis) {
        // Types 1..3 are the planes across x, y and z, so type 2 leaves the y edits disabled while
        // types 4..6 enable all three axes.
        enable(kPositionIds[axis], type != axis + 1);
        enable(kSizeIds[axis], type != axis + 1);
    }
    for (int id : kRangeIds)
        enable(id, true);
    // Type 0 has already returned, so this is on for types 5 and 6, the sphere and the cylinder.
    enable(IDC_MAP_START_U, type < 1 || type > 4);
    m_preview.SetEnabled(true);
    m_preview.DropPicture();
    if (m_preview.m_hWnd)
        m_preview.Invalidate(TRUE);
}

// ---------------------------------------------------------------------------------------------
void MappingControls::ClearTexturePreviews()
{
    for (DrawImageCtrl *preview : {&m_previewNormal, &m_previewAlpha}) {
        preview->SetBitmap(nullptr);
        if (preview->m_hWnd)
            preview->Invalidate(TRUE);
    }
}

void MappingControls::EnablePreviews(bool on)
{
    for (DrawImageCtrl *preview : {&m_previewNormal, &m_previewAlpha}) {
        if (preview->m_hWnd)
            preview->EnableWindow(on);
        // EnableWindow governs input, while SetEnabled chooses between the plain and the
        // crossed-out frame, so both are needed.
        preview->SetEnabled(on);
    }
}

// Shows the texture turned by the current rotation. The texture preview's id refreshes both
// pictures, the alpha preview's id just the alpha one. A missing image or one that is not 32-bit
// leaves the previews as they were.
void MappingControls::RenderTexturePreview(kaxPrivateBitmap const *image, int previewId)
{
    if (!image || image->Depth() != 32 || (previewId != IDC_TEXTURE_PREVIEW && previewId != IDC_ALPHA_PREVIEW))
        return;
    CWaitCursor wait;
    std::unique_ptr<kaxPrivateBitmap> turned = TurnTexture(*image, g_params.rotation);
    if (!turned)
        return;
    // The alpha picture is made from the turned copy, so both previews show the same orientation.
    // The local pointers free both images, as SetBitmap keeps its own bitmap.
    std::unique_ptr<kaxPrivateBitmap> alpha(AlphaView(turned.get()));
    if (previewId == IDC_TEXTURE_PREVIEW)
        m_previewNormal.SetBitmap(turned.get());
    m_previewAlpha.SetBitmap(alpha.get());
    // A quarter turn swaps what mirrors left-right and top-bottom on the screen.
    int const r = g_params.rotation;
    if (r == 0 || r == 180 || r == 90 || r == 270) {
        bool const quarter = r == 90 || r == 270;
        for (DrawImageCtrl *preview : {&m_previewNormal, &m_previewAlpha}) {
            preview->SetFlipLR(quarter ? g_params.flipTB : g_params.flipLR);
            preview->SetFlipTB(quarter ? g_params.flipLR : g_params.flipTB);
        }
    }
    // SetBitmap does not repaint for a new image, and the flips may have changed too, so the
    // redraw is requested here.
    if (previewId == IDC_TEXTURE_PREVIEW && m_previewNormal.m_hWnd)
        m_previewNormal.Invalidate(TRUE);
    if (m_previewAlpha.m_hWnd)
        m_previewAlpha.Invalidate(TRUE);
}

void MappingControls::RenderTexturePreviews(kaxPrivateBitmap const *image)
{
    RenderTexturePreview(image, IDC_TEXTURE_PREVIEW);
}

void MappingControls::RefreshTexturePreviews()
{
    // A texture id of -1 means there is no texture; the previews are then left as they are.
    if (m_host.MappingTextureId() == -1)
        return;
    std::unique_ptr<kaxPrivateBitmap> image = m_host.MappingTextureImage();
    RenderTexturePreviews(image.get());
}

// ---------------------------------------------------------------------------------------------
bool MappingControls::LoadMappingFromMaterial(kaxMaterial const &material)
{
    return LoadMappingFromMaterial(&material);
}

bool MappingControls::LoadMappingFromMaterial(kaxMaterial const *material)
{
    // Clears the values of the previously shown material first, so nothing of them remains where
    // the new record has no entry.
    ResetMapping();
    if (m_host.MappingSeveralTargets()) {
        ShowTextureState();
        return false;
    }
    if (!m_host.MappingEditedBox() || !material) {
        FitMapping(g_params.mappingType);
        ResetRange();
        redraw();
    } else {
        MappingRecordRead const read = ReadMappingRecord(material->TexInfo(), g_params);
        if (read.type && m_dialog && m_dialog->m_hWnd)
            m_dialog->SendDlgItemMessage(IDC_MAPPING_TYPE, CB_SETCURSEL, WPARAM(g_params.mappingType));
        showPositionAndSize("%g");
        showRange();
        // A record without a mapping type gives no usable placement, so position and size are
        // fitted and the range is reset, replacing the numbers just shown.
        if (!read.type) {
            FitMapping(g_params.mappingType);
            ResetRange();
            redraw();
        }
    }
    // showRange writes only the edits, so the bars are set separately for the case where the
    // record supplied the range.
    setBars();
    return true;
}

void MappingControls::ShowTextureState()
{
    // One target with a texture gets live controls, previews and the guide; otherwise the controls
    // are reset and disabled and the pictures removed.
    if (!m_host.MappingSeveralTargets() && m_host.MappingTextureId() != -1) {
        EnableMappingControls();
        RefreshTexturePreviews();
        installGuide();
    } else {
        DisableMappingControls(true);
        ClearTexturePreviews();
    }
    if (m_dialog && m_dialog->m_hWnd)
        m_dialog->UpdateData(FALSE);
}

void MappingControls::StoreMappingInMaterial(kaxMaterial &material)
{
    if (m_host.MappingSeveralTargets() || m_host.MappingTextureId() == -1)
        return;
    // The record is written only when the host reports an edited box, but texture coordinates are
    // generated either way.
    if (m_host.MappingEditedBox())
        WriteMappingRecord(material.TexInfo(), g_params);
    GenerateTexCoords(g_params, m_host.MappingMaterialIndex(), m_host.MappingEditedShape());
}

// ---------------------------------------------------------------------------------------------
void MappingControls::OnSelchangeMappingType()
{
    int type = m_dialog ? int(m_dialog->SendDlgItemMessage(IDC_MAPPING_TYPE, CB_GETCURSEL)) : 0;
    // With nothing selected the list answers -1, which becomes type 0. The upper bound keeps the
    // number within the seven types.
    g_params.mappingType = std::clamp(type, 0, 6);
    EnableMappingControls();
    // EnableMappingControls briefly disables the list, which can cost it the keyboard focus, so
    // the focus is given back.
    if (m_dialog && m_dialog->m_hWnd)
        if (HWND combo = ::GetDlgItem(m_dialog->m_hWnd, IDC_MAPPING_TYPE))
            ::SetFocus(combo);
    // A new type gives position and size another meaning, so they are fitted afresh and the range
    // starts full before the result is applied.
    FitMapping(g_params.mappingType);
    ResetRange();
    redraw();
    apply();
}

void MappingControls::OnKillFocusPosition(int axis)
{
    CString text;
    if (m_dialog)
        m_dialog->GetDlgItemText(kPositionIds[axis], text);
    // Unreadable or empty text counts as 0. The edit itself is not rewritten here.
    g_params.position[axis] = float(readReal(text));
    redraw();
    apply();
}

void MappingControls::OnKillFocusSize(int axis)
{
    CString text;
    if (m_dialog)
        m_dialog->GetDlgItemText(kSizeIds[axis], text);
    g_params.size[axis] = float(readReal(text));
    redraw();
    apply();
}

void MappingControls::OnKillFocusRange(int id)
{
    int value = m_dialog ? int(m_dialog->GetDlgItemInt(id, nullptr, TRUE)) : 0;
    // The edit keeps its text within 0..100; a percent outside it would drive the guide and the
    // generators past their tables, so it is bounded here as well.
    unsigned const percent = unsigned(std::clamp(value, 0, 100));
    switch (id) {
    case IDC_MAP_U1:
        g_params.U1 = percent;
        m_preview.SetUStart(fraction(percent));
        break;
    case IDC_MAP_U2:
        g_params.U2 = percent;
        m_preview.SetUEnd(fraction(percent));
        break;
    case IDC_MAP_V1:
        g_params.V1 = percent;
        m_preview.SetVStart(fraction(percent));
        break;
    // OnCommand passes only the four ids of kRangeIds, so the remaining one is V2.
    default:
        g_params.V2 = percent;
        m_preview.SetVEnd(fraction(percent));
        break;
    }
    apply();
}

void MappingControls::OnKillFocusStartU()
{
    int value = m_dialog ? int(m_dialog->GetDlgItemInt(IDC_MAP_START_U, nullptr, TRUE)) : 0;
    g_params.startU = unsigned(std::clamp(value, 0, 100));
    apply();
}

void MappingControls::OnFit()
{
    // Fits again with the current type and so discards typed positions and sizes; range, flips and
    // rotation stay.
    FitMapping(g_params.mappingType);
    apply();
}

void MappingControls::OnFull()
{
    ResetRange();
    apply();
}

void MappingControls::OnFlipLR()
{
    g_params.flipLR = !g_params.flipLR;
    // The preview is rendered again because RenderTexturePreview decides, from the rotation, which
    // way this flip shows on the screen.
    RefreshTexturePreviews();
    apply();
}

void MappingControls::OnFlipTB()
{
    g_params.flipTB = !g_params.flipTB;
    RefreshTexturePreviews();
    apply();
}

void MappingControls::OnRotatePlus()
{
    g_params.rotation += 90;
    // Wraps a full turn: 270 + 90 = 360 becomes 0. Together with OnRotateMinus this keeps the
    // angle at 0, 90, 180 or 270 when it starts at one of them, as the previews' flip handling
    // expects.
    if (g_params.rotation >= 360)
        g_params.rotation = 0;
    RefreshTexturePreviews();
    apply();
}

void MappingControls::OnRotateMinus()
{
    g_params.rotation -= 90;
    // Wraps below zero: 0 - 90 = -90 becomes 270, the same position reached by three steps the
    // other way.
    if (g_params.rotation <= -90)
        g_params.rotation = 270;
    RefreshTexturePreviews();
    apply();
}
