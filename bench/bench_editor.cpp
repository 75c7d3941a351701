// The editor's start: from a new kernel to the first drawn frame of its default scene (the
// install folder's scene file, else a standard perspective scene box with a cube) and of a 10 MB
// scene file, against Coin3D reading an Inventor file with the same boxes and shapes
// (SoDB::readAll) and drawing it once (SoGLRenderAction), in the same offscreen OpenGL context.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include "DefaultScene.h"
#include "OffscreenGL.h"
#include "kaxHostLink.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWindow.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

// Times whole starts, with the scene read anew in each iteration. Get makes one Files object,
// which writes the registry values, looks up the default scene and writes the Inventor texts and
// the large kernel scene before any timing begins. KernelStart and CoinStart then each read a
// scene, draw it once and wait for OpenGL to finish; both release what they made before returning,
// so teardown is part of the measured time. Both sides draw into the single context that Context
// keeps.
constexpr int kSize = 512;
constexpr size_t kBigScene = 10u << 20;

OffscreenGL &Context()
{
    // Made on first use and kept through a plain pointer, so the context stays valid across all
    // the short-lived kernels and windows that draw into it.
    static OffscreenGL *gl = new OffscreenGL(kSize, kSize);
    return *gl;
}

// A kernel window that borrows the shared context instead of owning one. Its handle 0x100 is just
// a non-null mark, the same one KernelStart passes to CreateIBWindow.
struct Window : kaxWindow {
    bool attached = false;

protected:
    bool onSetWindowHandle(void *hwnd) override { return hwnd && Context().ok(); }
    void onGetWindowRect(kaxRect &r) const override { r.Set(0, 0, kSize, kSize); }
    // A second attach without a detach between them answers false; otherwise the flag takes the
    // result of makeCurrent, so a failed attach leaves the window unattached.
    bool onAttach(void *, bool) override { return !attached && (attached = Context().makeCurrent()); }
    bool onDetach() override { return !(attached = !attached); }
    bool onSwap() override { return attached; }
    void *onRefWindowHandle() const override { return reinterpret_cast<void *>(0x100); }
};

// The editor's kernel with its window drawing offscreen.
class Kernel : public kaxWin32CoreKernel {
public:
    Kernel() { kaxSetHostLink(kaxHostLink{}); }

protected:
    kaxWindow *createWindow() override { return new Window(); }
    void shareDrawResource(kaxWindow *) override {}
};

void SetValue(char const *keyName, std::string const &folder)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // The size counts the terminating null, which REG_SZ data includes: a 10-character folder is
    // stored as 11 bytes.
    RegSetValueExA(key, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<BYTE const *>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
}

// The Inventor text of a box holding the kernel's cube at a place, geometry written out as the
// kernel's scene text does.
void CoinBox(std::ofstream &out, float x, float y, float z)
{
    // Each box has its own Separator, so its translation does not add to the next box's. A -1 ends
    // each face; face 0 1 2 3 joins the four points with y = 1, counterclockwise seen from
    // outside.
    out << "Separator {\n Translation { translation " << x << ' ' << y << ' ' << z << " }\n"
        << " Coordinate3 { point [ 1 1 1, 1 1 -1, -1 1 -1, -1 1 1, 1 -1 1, 1 -1 -1, -1 -1 -1, -1 -1 1 ] }\n"
        << " IndexedFaceSet { coordIndex [ 0 1 2 3 -1, 7 6 5 4 -1, 0 4 5 1 -1, 1 5 6 2 -1, 2 6 7 3 -1, 3 7 4 0 -1 ] }\n"
        << "}\n";
}

// Leaves the outer Separator open: the caller adds its boxes and then writes the closing brace.
void CoinHeader(std::ofstream &out, float distance)
{
    out << "#Inventor V2.1 ascii\n\nSeparator {\n PerspectiveCamera { position 0 0 " << distance
        << " nearDistance 0.1 farDistance " << distance * 4 << " }\n DirectionalLight { }\n";
}

struct Files {
    fs::path folder;
    std::string defaultScene; // empty when the install folder has none
    std::string bigScene;
    std::string coinDefault;
    std::string coinBig;
    // Stays empty when the constructor ran to its end without a failure; otherwise bigScene is not
    // usable.
    std::string error;

    Files()
    {
        // Comes before the first call of Context, so the OpenGL context is made without an X
        // display named in the environment.
        unsetenv("DISPLAY");
        folder = fs::temp_directory_path() / ("bench_editor." + std::to_string(getpid()));
        fs::create_directories(folder);
        // The environment variable is set before the two SetValue calls, and DefaultScenePath is
        // asked only after both values are written.
        setenv("KAX_REGISTRY", (folder / "registry").c_str(), 1);
        SetValue("SOFTWARE\\Orvel\\Stellarix+2.5", KAX_STAGE_DIR);
        SetValue("Software\\Velmora\\Lulospin1.0", KAX_STAGE_DIR);
        defaultScene = DefaultScenePath();

        coinDefault = (folder / "default.iv").string();
        coinBig = (folder / "big.iv").string();
        {
            // The inner block ends the stream's life, so the text is flushed and the file closed
            // before anything reads it.
            std::ofstream out(coinDefault);
            CoinHeader(out, 40);
            CoinBox(out, 0, 0, 0);
            out << "}\n";
        }

        // Cubes on a square grid, as many as make a scene file of about 10 MB.
        int const side = 106;
        // With side 106 the centres run from (0 - 53) * 3 = -159 to (105 - 53) * 3 = 156. The step
        // of 3 leaves a gap of 1 between cubes 2 wide, and the grid holds 106 * 106 = 11,236 of
        // them.
        auto place = [side](int i) { return (i - side / 2.0f) * 3; };
        {
            std::ofstream coin(coinBig);
            CoinHeader(coin, side * 3.0f);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    CoinBox(coin, place(x), place(y), 0);
            coin << "}\n";
        }
        // Both Inventor files are complete by now, so the Coin benchmarks have their input even if
        // the kernel's part fails from here on.
        Kernel kernel;
        if (!kernel.Initialize()) {
            error = "no install folder";
            return;
        }
        kaxSimpleBox *made = kernel.CreateBoxInstance(StrPtr("StdPerspectiveSceneBox"));
        auto *scene = dynamic_cast<kaxSimpleSceneBox *>(made);
        // The cast gives null both for a box that was not created and for one of another type;
        // only the second leaves something to destroy.
        if (!scene) {
            error = "no StdPerspectiveSceneBox in BoxLib";
            if (made)
                made->Destroy();
            return;
        }
        kadMatrix44 camera(1.0f);
        // Moving the world by -318 along z matches the Inventor camera, which CoinHeader puts at z
        // = 318.
        camera.LocalTranslate(kadVector3(0, 0, -side * 3.0f));
        scene->SetLookatMatrix(camera);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr("kaxSimpleBox"));
                box->SetShape(CreateCube());
                box->Compose(scene);
                // Uses the same place() as the Inventor text, so both files hold the same grid.
                box->SingleGlobalMove(kadVector3(place(x), place(y), 0));
            }
        bigScene = (folder / "big.kac").string();
        if (!kernel.Save(scene, bigScene.c_str(), true, nullptr))
            error = "scene not saved";
        // The scene is destroyed whether or not it was saved, and before the kernel that made it
        // goes out of scope.
        scene->Destroy();
    }
    ~Files()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// The first call does the slow making of the files. Each benchmark calls this ahead of its loop,
// so that work is not timed.
Files &Get()
{
    static Files *files = new Files();
    return *files;
}

// One start: a new kernel, its first initialisation, the scene, one frame.
bool KernelStart(std::string const &path, bool isDefault)
{
    Kernel kernel;
    if (!kernel.Initialize())
        return false;
    kaxWindow *window = kernel.CreateIBWindow(reinterpret_cast<void *>(0x100));
    kaxSimpleSceneBox *scene = nullptr;
    if (isDefault) {
        scene = MakeDefaultScene(&kernel, path);
    } else {
        kaxSimpleBox *loaded = kernel.Load(path.c_str(), nullptr, nullptr);
        // A file whose root is not a scene box counts as a failure, and the loaded box is
        // destroyed here because nothing else holds it.
        scene = dynamic_cast<kaxSimpleSceneBox *>(loaded);
        if (!scene && loaded)
            loaded->Destroy();
    }
    if (!window || !scene)
        return false;
    kernel.SetRoot(scene);
    window->SetScene(scene);
    window->Draw(nullptr);
    // glFinish acts on the current context, so the shared one is made current first; the wait
    // brings the drawing itself into the measured time.
    Context().makeCurrent();
    glFinish();
    return true;
}

bool CoinStart(std::string const &path)
{
    SoInput in;
    if (!in.openFile(path.c_str()))
        return false;
    SoSeparator *root = SoDB::readAll(&in);
    if (!root)
        return false;
    // Coin nodes start with a reference count of zero. Without this reference the render action's
    // own ref and unref could delete the tree; the unref at the end frees it.
    root->ref();
    Context().makeCurrent();
    SbViewportRegion region(kSize, kSize);
    SoGLRenderAction render(region);
    render.setCacheContext(4243);
    // The render action does not clear the buffers itself, so colour and depth left by an earlier
    // frame must be cleared here.
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    render.apply(root);
    glFinish();
    root->unref();
    return true;
}

void BM_EditorStartDefaultScene(benchmark::State &state)
{
    Files &f = Get();
    for (auto _ : state)
        if (!KernelStart(f.defaultScene, true))
            state.SkipWithError("default scene not made");
}
BENCHMARK(BM_EditorStartDefaultScene)->Unit(benchmark::kMillisecond);

void BM_CoinStartDefaultScene(benchmark::State &state)
{
    Files &f = Get();
    // Coin must be initialised before it reads a file. Doing it ahead of the loop keeps the
    // library's startup out of the figures.
    SoDB::init();
    for (auto _ : state)
        if (!CoinStart(f.coinDefault))
            state.SkipWithError("not read");
}
BENCHMARK(BM_CoinStartDefaultScene)->Unit(benchmark::kMillisecond);

void BM_EditorStart10MBScene(benchmark::State &state)
{
    Files &f = Get();
    // Checked first because fs::file_size throws for a file that does not exist.
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(f.bigScene));
    for (auto _ : state)
        if (!KernelStart(f.bigScene, false))
            state.SkipWithError("scene not read");
}
BENCHMARK(BM_EditorStart10MBScene)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CoinStart10MBScene(benchmark::State &state)
{
    Files &f = Get();
    SoDB::init();
    state.counters["bytes"] = static_cast<double>(fs::file_size(f.coinBig));
    for (auto _ : state)
        if (!CoinStart(f.coinBig))
            state.SkipWithError("not read");
}
BENCHMARK(BM_CoinStart10MBScene)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
