// A kernel window over 10,000 boxes (cubes on a 100 x 100 grid, seen whole by the camera): the
// box under a pixel (Pickup) against Coin3D's SoRayPickAction on the same cubes, and a whole frame
// (kaxWindow::Draw) against Coin3D's SoGLRenderAction, in the same offscreen OpenGL context. Each
// frame benchmark also reports the peak memory of making its scene and drawing its first frames
// (where the kept drawings, display lists on both sides, are made).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include "OffscreenGL.h"
#include "bench_peakmem.h"
#include "kaxBoolean.h"
#include "kaxCommonSceneBox.h"
#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleView.h"
#include "kaxWindow.h"

namespace {

// Compares picking and drawing on two long-lived scenes rather than on fresh ones. Get builds a
// Scenes object once: first the kernel's window and boxes, then the Coin tree, which needs that
// window's OpenGL context. Both are drawn a few times while their peak memory is measured, so the
// benchmarks meet scenes whose first frames are over. The four benchmarks share that object, its
// context and the pixel to pick, and both sides use the same grid, camera distance and window
// size.
constexpr int kSize = 512;
constexpr int kSide = 100;        // cubes a row
constexpr float kSpacing = 3.0f;  // between cube centres
// A 45 degree view from here reaches 400 * tan(22.5 degrees), about 165.7, above the middle. The
// outermost cubes reach 148.5 + 1 = 149.5, so the whole grid fits.
constexpr float kDistance = 400.0f;
constexpr int kFirstFrames = 3;
// MakeCoinScene and BM_CoinFrame must use the same number: Coin keeps its display lists per cache
// context, and another number would have them built again inside the benchmark.
constexpr uint32_t kCoinCacheContext = 4242;

// Owns its context, which is public so that the Coin side and the glFinish calls can make it
// current too.
struct Window : kaxWindow {
    OffscreenGL gl{kSize, kSize};
    bool attached = false;

protected:
    bool onSetWindowHandle(void *hwnd) override { return hwnd && gl.ok(); }
    void onGetWindowRect(kaxRect &r) const override { r.Set(0, 0, kSize, kSize); }
    bool onAttach(void *, bool) override { return !attached && (attached = gl.makeCurrent()); }
    bool onDetach() override { return !(attached = !attached); }
    bool onSwap() override { return attached; }
    void *onRefWindowHandle() const override { return reinterpret_cast<void *>(0x100); }
};

// Turns every window message into no event, as the benchmarks drive the window by direct calls.
struct Generator : kaxEventGenerator {
protected:
    kaxEvent *onConvertToInternalEvent(void *, kaxWindow *) override { return nullptr; }
};

class Kernel : public kaxCoreKernel {
public:
    Kernel() { SetEventGenerator(new Generator()); }

protected:
    kaxWindow *createWindow() override { return new Window(); }
    kaxEventGenerator *createEventGenerator() override { return new Generator(); }
    void shareDrawResource(kaxWindow *) override {}
};

// Puts the grid evenly around zero: index 0 gives (0 - 49.5) * 3 = -148.5, index 50 gives 1.5 and
// index 99 gives 148.5. With an even count no cube is centred on the middle.
float Centre(int i)
{
    return (i - (kSide - 1) / 2.0f) * kSpacing;
}

// Both scenes, made once.
struct Scenes {
    Kernel kernel;
    Window *window = nullptr;
    SoSeparator *coin = nullptr;
    int pickX = 0, pickY = 0;
    double kernelPeak = 0, coinPeak = 0;

    Scenes()
    {
        // Done before the window is created, so its OpenGL context is made without an X display
        // named in the environment.
        unsetenv("DISPLAY");
        {
            // Each scene has a PeakMem of its own in its own block, so the first measurement has
            // ended before the second begins.
            PeakMem peak;
            MakeKernelScene();
            kernelPeak = peak.Bytes();
        }
        {
            PeakMem peak;
            MakeCoinScene();
            coinPeak = peak.Bytes();
        }
        // The pixel over the centre of the cube up and right of the middle.
        float const half = kDistance * std::tan(static_cast<float>(M_PI / 8));
        // Centre(50) is 1.5, and 1.5 / 165.7 is about 0.009 of the half view. That gives x = 1.009
        // / 2 * 512, rounded to 258, and y = 0.991 / 2 * 512, rounded to 254; y is turned over
        // because window rows count downwards.
        pickX = static_cast<int>(std::lround((Centre(kSide / 2) / half + 1) / 2 * kSize));
        pickY = static_cast<int>(std::lround((1 - Centre(kSide / 2) / half) / 2 * kSize));
    }

    void MakeKernelScene()
    {
        // The cast holds because this kernel's createWindow makes nothing but a Window.
        window = static_cast<Window *>(kernel.CreateIBWindow(reinterpret_cast<void *>(0x100)));
        auto *scene = new kaxCommonSceneBox(&kernel);
        scene->Initialize();
        kernel.SetRoot(scene);
        window->SetScene(scene);
        kaxBoolean off(false);
        // The Coin scene has no grid, axes or link lines, so these are switched off to leave both
        // frames with the same cubes to draw.
        for (StrPtr const *name : {&kaxSceneSlot::DisplayGrid, &kaxSceneSlot::DisplayGlobalAxis,
                                   &kaxSceneSlot::DisplayEyeCenter, &kaxSceneSlot::DisplayComposeLine,
                                   &kaxSceneSlot::DisplaySharedLine, &kaxSceneSlot::DisplayConnectLine})
            scene->Set(*name, &off);
        kadMatrix44 camera(1.0f);
        // Moves the world back by the distance at which MakeCoinScene places its camera, so both
        // look at the grid from the same point.
        camera.LocalTranslate(kadVector3(0, 0, -kDistance));
        scene->SetLookatMatrix(camera);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr("SimpleBox"));
                box->SetShape(CreateCube());
                // The same grey as Coin's default material, which the Coin cubes use since their
                // scene sets none.
                box->RefView()->SetColor(0.8f, 0.8f, 0.8f, 1.0f);
                box->Compose(scene);
                box->SingleGlobalMove(kadVector3(Centre(x), Centre(y), 0));
            }
        for (int i = 0; i < kFirstFrames; ++i)
            window->Draw(nullptr); // the projection slot follows the window
    }

    // Must run after MakeKernelScene, whose window provides the context drawn into here.
    void MakeCoinScene()
    {
        SoDB::init();
        coin = new SoSeparator;
        // Held for the life of the scene; render and pick actions could otherwise delete a tree
        // that nobody references.
        coin->ref();
        auto *cam = new SoPerspectiveCamera;
        cam->position.setValue(0, 0, kDistance);
        // The full angle; the pick pixel is worked out with half of it, M_PI / 8, so the two must
        // change together.
        cam->heightAngle = static_cast<float>(M_PI / 4);
        cam->nearDistance = 0.1f;
        cam->farDistance = 1000.0f;
        coin->addChild(cam);
        coin->addChild(new SoDirectionalLight);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // A Separator for each cube keeps its translation from adding to those of the
                // cubes after it.
                auto *sep = new SoSeparator;
                auto *at = new SoTranslation;
                at->translation.setValue(Centre(x), Centre(y), 0);
                sep->addChild(at);
                sep->addChild(new SoCube); // 2 x 2 x 2, as the kernel's cube
                coin->addChild(sep);
            }
        window->gl.makeCurrent();
        SoGLRenderAction render(SbViewportRegion(kSize, kSize));
        render.setCacheContext(kCoinCacheContext);
        for (int i = 0; i < kFirstFrames; ++i)
            render.apply(coin);
        glFinish();
    }
};

// Made on the first call, whichever benchmark that is, and shared from then on. The benchmarks
// call it ahead of their loops, so the making is not timed.
Scenes &Get()
{
    static Scenes *scenes = new Scenes();
    return *scenes;
}

void BM_KernelPickBox(benchmark::State &state)
{
    Scenes &s = Get();
    for (auto _ : state) {
        kaxPickElement e = s.kernel.RefPickManager().Pickup(s.pickX, s.pickY, KAX_PICK_BOX);
        // A pick that misses would be quick and make the figure meaningless, so it is reported as
        // an error.
        if (!e.RefBox())
            state.SkipWithError("nothing picked");
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_KernelPickBox)->Unit(benchmark::kMicrosecond);

void BM_CoinRayPick(benchmark::State &state)
{
    Scenes &s = Get();
    SbViewportRegion region(kSize, kSize);
    for (auto _ : state) {
        // A new action for each pick, so that no picked point of the previous one remains and its
        // setup is part of the time.
        SoRayPickAction pick(region);
        // Coin counts viewport rows from the bottom, the kernel from the top: row 254 becomes 512
        // - 1 - 254 = 257.
        pick.setPoint(SbVec2s(static_cast<short>(s.pickX), static_cast<short>(kSize - 1 - s.pickY)));
        pick.setRadius(4);
        pick.apply(s.coin);
        if (!pick.getPickedPoint())
            state.SkipWithError("nothing picked");
        benchmark::DoNotOptimize(pick.getPickedPoint());
    }
}
BENCHMARK(BM_CoinRayPick)->Unit(benchmark::kMicrosecond);

void BM_KernelFrame(benchmark::State &state)
{
    Scenes &s = Get();
    for (auto _ : state) {
        s.window->Draw(nullptr);
        // The window's context is made current again for glFinish, which waits for the drawing so
        // that the whole frame is timed, not just the issuing of its commands.
        s.window->gl.makeCurrent();
        glFinish();
    }
    // Measured once while the scene was made, not in this loop; an MB here is 1,000,000 bytes.
    state.counters["peak_MB"] = s.kernelPeak / 1e6;
}
BENCHMARK(BM_KernelFrame)->Unit(benchmark::kMillisecond);

void BM_CoinFrame(benchmark::State &state)
{
    Scenes &s = Get();
    s.window->gl.makeCurrent();
    SbViewportRegion region(kSize, kSize);
    SoGLRenderAction render(region);
    // Set once ahead of the loop, so each pass can reuse the display lists kept from the first
    // frames.
    render.setCacheContext(kCoinCacheContext);
    for (auto _ : state) {
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        // Part of the timed frame, since the render action leaves clearing to its caller.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        render.apply(s.coin);
        glFinish();
    }
    state.counters["peak_MB"] = s.coinPeak / 1e6;
}
BENCHMARK(BM_CoinFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
