// VRML 97: reading and realizing generated scenes, in this process and as whole processes (load and
// exit, with their peak memory), and drawing a 1M-triangle scene through the renderer; Coin3D does
// the same on the same files in the same run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "OffscreenGL.h"
#include "bench_paired.h"
#include "bench_peak.h"
#include "SgNode.h"
#include "SgPartition.h"

#ifdef VRML_BENCH_COIN
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#endif

namespace {
std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// Many small shapes beside an indexed face set over an n x n grid below a few levels of grouping;
// n is chosen for about `megabytes` of text.
std::string WriteGridScene(int megabytes, std::size_t* bytes)
{
    // The size is part of the name, so each size has its own file. A file already there is used as
    // it is, so after a change to the text written below, the old files must be deleted by hand.
    std::string path = TempPath("bench_vrml_grid_" + std::to_string(megabytes) + ".wrl");
    if (!std::filesystem::exists(path)) {
        // On failure the caller gets an empty path and *bytes is left as it was.
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f)
            return std::string();
        // About 45 bytes of points and 31 of indices per grid position.
        int n = 1;
        // Finds the smallest n whose estimate reaches the goal. For 20 MB, 512 x 512 x 76 =
        // 19922944 falls short and 513 x 513 x 76 = 20000844 does not, so n = 513.
        while (static_cast<double>(n) * n * 76.0 < megabytes * 1e6)
            ++n;
        std::fprintf(f, "#VRML V2.0 utf8\n# generated scene\nGroup {\n children [\n");
        // The boxes stand in 20 rows of 25, and the last digit of i becomes the decimal of the red
        // value: box 37 goes to 12 0 1 with red 0.7.
        for (int i = 0; i < 500; ++i)
            std::fprintf(f, "  Transform { translation %d 0 %d children [ Shape { appearance Appearance { material "
                            "Material { diffuseColor 0.%d 0.5 0.5 } } geometry Box { size 1 2 3 } } ] }\n",
                         i % 25, i / 25, i % 10);
        std::fprintf(f, "  Transform { scale 2 2 2 children [ Group { children [ Transform { rotation 0 1 0 0.5 "
                        "children [\n   Shape {\n    geometry IndexedFaceSet {\n     coord Coordinate { point [\n");
        // Points go out row by row, so point (x, y) has index y * n + x, which the faces below
        // count on.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                std::fprintf(f, "      %.4f %.4f %.4f,\n", x * 0.01, y * 0.01, 0.001 * ((x * y) % 97));
        std::fprintf(f, "     ] }\n     coordIndex [\n");
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                int a = y * n + x;
                // One four-cornered face per cell, ended by -1. With n = 513 the first is 0, 1,
                // 514, 513.
                std::fprintf(f, "      %d, %d, %d, %d, -1,\n", a, a + 1, a + n + 1, a + n);
            }
        // The brackets close in the reverse order of the opening lines above. Everything sits in
        // one top-level Group, and the read benchmarks check for exactly one root node, so a
        // second top-level node would make them fail.
        std::fprintf(f, "     ]\n     solid FALSE\n    }\n   }\n  ] } ] } ] }\n ]\n}\n");
        // Closing flushes the buffered text, so the size read from the file afterwards is the full
        // one.
        std::fclose(f);
    }
    *bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    return path;
}

// Textured indexed face set spheres with normals, as exporters write them: a few appearances made
// once with DEF and shared with USE, each sphere under its own Transform, a clock ROUTEd to some of
// the transforms; spheres of 24 x 16 segments are added until the text holds about `megabytes`.
std::string WriteSphereScene(int megabytes, std::size_t* bytes)
{
    std::string path = TempPath("bench_vrml_spheres_" + std::to_string(megabytes) + ".wrl");
    if (!std::filesystem::exists(path)) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f)
            return std::string();
        // Each sphere has 17 rows of 25 points, 425 in all, and 16 x 24 = 384 four-cornered faces.
        const int segments = 24, rings = 16;
        const double pi = 3.14159265358979;
        // The clock drives the interpolator here, and the interpolator's output is routed to some
        // balls further down. Both nodes are defined before the ROUTE that names them.
        std::fprintf(f, "#VRML V2.0 utf8\n# generated scene\nDEF Clock TimeSensor { loop TRUE cycleInterval 4 }\n"
                        "DEF Turn OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0, 0 1 0 3.14 ] }\n"
                        "ROUTE Clock.fraction_changed TO Turn.set_fraction\n");
        long written = 0;
        // The goal is tested only between whole spheres, so the file is always well formed and
        // passes the goal by less than one sphere's text.
        for (int i = 0; written < megabytes * 1000000L; ++i) {
            // The number makes each DEF name unique, which the ROUTE to a single ball needs. Balls
            // stand 40 to a row.
            std::fprintf(f, "DEF Ball%d Transform {\n translation %d 0 %d\n children [\n  Shape {\n", i, i % 40,
                         i / 40);
            // The first four balls define the appearances and later ones reuse them in turn, so
            // ball 5 uses Look1. A USE must come after its DEF, which this order ensures.
            if (i < 4)
                std::fprintf(f, "   appearance DEF Look%d Appearance {\n    material Material { diffuseColor 0.%d 0.5 "
                                "0.5 specularColor 0.3 0.3 0.3 shininess 0.4 }\n    texture ImageTexture { url "
                                "\"ball%d.png\" }\n   }\n",
                             i, i, i);
            else
                std::fprintf(f, "   appearance USE Look%d\n", i % 4);
            // A unit sphere's points are its normals too.
            for (const char* list : {"coord Coordinate { point", "normal Normal { vector"}) {
                // The first letter of the list name tells the two passes apart. The "coord" pass
                // opens the geometry; the "normal" pass must first close the coordinate list left
                // open by the pass before it.
                std::fprintf(f, list[0] == 'c' ? "   geometry IndexedFaceSet {\n    creaseAngle 1.5\n    %s [\n"
                                               : "    ] }\n    %s [\n",
                             list);
                // Both loops include their upper bound, so the seam column is written twice, at s
                // = 0 and s = 24. This lets the same place on the sphere carry texture coordinates
                // 0 and 1.
                for (int r = 0; r <= rings; ++r)
                    for (int s = 0; s <= segments; ++s) {
                        // th runs from the +y pole to the -y pole and ph once around the axis. At
                        // r = 8, s = 6 both are a quarter circle, a right angle, which gives the
                        // point 0 0 1.
                        double th = pi * r / rings, ph = 2 * pi * s / segments;
                        std::fprintf(f, "     %.6f %.6f %.6f,\n", std::sin(th) * std::cos(ph), std::cos(th),
                                     std::sin(th) * std::sin(ph));
                    }
            }
            // Closes the normals, then writes the texture coordinates in the same row order as the
            // points, with the second coordinate falling from 1 at the first pole to 0 at the
            // last.
            std::fprintf(f, "    ] }\n    texCoord TextureCoordinate { point [\n");
            for (int r = 0; r <= rings; ++r)
                for (int s = 0; s <= segments; ++s)
                    std::fprintf(f, "     %.6f %.6f,\n", 1.0 * s / segments, 1.0 - 1.0 * r / rings);
            std::fprintf(f, "    ] }\n");
            // The points, normals and texture coordinates share one order, so the same faces are
            // written three times under different names.
            for (const char* index : {"coordIndex", "normalIndex", "texCoordIndex"}) {
                std::fprintf(f, "    %s [\n", index);
                for (int r = 0; r < rings; ++r)
                    for (int s = 0; s < segments; ++s) {
                        // A row holds segments + 1 = 25 points, not 24. At r = 1, s = 2 the face
                        // is 27, 52, 53, 28.
                        int a = r * (segments + 1) + s;
                        std::fprintf(f, "     %d, %d, %d, %d, -1,\n", a, a + segments + 1, a + segments + 2, a + 1);
                    }
                std::fprintf(f, "    ]\n");
            }
            std::fprintf(f, "   }\n  }\n ]\n}\n");
            // Every eighth ball is turned by the clock. The ROUTE is written after the ball's
            // closing brace because it refers to the ball by its DEF name.
            if (i % 8 == 0)
                std::fprintf(f, "ROUTE Turn.value_changed TO Ball%d.set_rotation\n", i);
            // ftell counts text still in the stdio buffer, so no flush is needed to know the
            // length so far.
            written = std::ftell(f);
        }
        std::fclose(f);
    }
    *bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    return path;
}

// About a million triangles: a k x k grid of two triangles per cell, with one normal per point.
std::string WriteTriangleScene(int* triangles)
{
    // 707 x 707 cells of two triangles make 999698. The count is stored before the early return
    // below, so the caller has it even when the file already exists.
    const int k = 708;
    *triangles = 2 * (k - 1) * (k - 1);
    std::string path = TempPath("bench_vrml_triangles.wrl");
    if (std::filesystem::exists(path))
        return path;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return std::string();
    std::fprintf(f, "#VRML V2.0 utf8\nShape {\n appearance Appearance { material Material { diffuseColor 0.8 0.4 0.2 } }\n"
                    " geometry IndexedFaceSet {\n  coord Coordinate { point [\n");
    // The grid spans -1.5 to 1.5 in x and y, which leaves a margin inside the -2 to 2 view of the
    // frame benchmarks.
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x)
            std::fprintf(f, "   %.5f %.5f %.5f,\n", -1.5 + 3.0 * x / (k - 1), -1.5 + 3.0 * y / (k - 1),
                         0.1 * ((x * 7 + y * 3) % 11) / 11.0);
    std::fprintf(f, "  ] }\n  normal Normal { vector [\n");
    // No normalIndex is written, so by the VRML rules coordIndex picks the normals as well. That
    // is why there must be exactly one normal per point.
    for (int i = 0; i < k * k; ++i)
        std::fprintf(f, "   0 0 1,\n");
    std::fprintf(f, "  ] }\n  coordIndex [\n");
    for (int y = 0; y + 1 < k; ++y)
        for (int x = 0; x + 1 < k; ++x) {
            // Both triangles of a cell go on one line, each ended by its own -1: the first cell
            // gives 0, 1, 709 and 0, 709, 708.
            int a = y * k + x;
            std::fprintf(f, "   %d, %d, %d, -1, %d, %d, %d, -1,\n", a, a + 1, a + k + 1, a, a + k + 1, a + k);
        }
    std::fprintf(f, "  ]\n }\n}\n");
    std::fclose(f);
    return path;
}

// --load-ours / --load-coin FILE: load the file in this process and exit (run as a child).
int LoadAndExit(const char* which, const char* path)
{
    // The result becomes the child's exit status: 0 only if the file loaded and produced at least
    // one root node.
    if (std::strcmp(which, "ours") == 0) {
        SgPartition p;
        return p.Load(path) == 0 && p.NumRootNodes() > 0 ? 0 : 1;
    }
#ifdef VRML_BENCH_COIN
    SoDB::init();
    SoInput in;
    if (!in.openFile(path))
        return 1;
    SoSeparator* root = SoDB::readAll(&in);
    if (!root)
        return 1;
    // Frees the tree before the process exits, as leaving the scope does for the partition above,
    // so both sides pay for their teardown.
    root->ref();
    root->unref();
    return 0;
#else
    // Built without Coin, a request for it ends with a failure status, which the parent reports as
    // a failed load.
    return 1;
#endif
}

// Runs this program on the file as a fresh process: wall seconds and peak resident memory (MiB).
bool RunChild(const char* which, const std::string& path, double* seconds, double* peakMiB)
{
    // The clock starts before the fork, so starting the program and its exit count as part of the
    // load.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Runs this same executable again. The three arguments (program name, mode, path) match
        // the argc == 3 test in main.
        execl("/proc/self/exe", "bench_vrml", which, path.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the nonzero status makes RunChild return false.
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    // wait4 reports the usage of this one child, so an earlier and larger child cannot affect the
    // figure. On Linux ru_maxrss is in KiB, hence the division by 1024.
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The time and peak are filled in even when the child failed or was killed by a signal, so use
    // them only after a true result.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}

static void BM_VrmlReadRealize(benchmark::State& state)
{
    std::size_t bytes = 0;
    std::string path = WriteGridScene(20, &bytes);
    for (auto _ : state) {
        // The partition lives for one iteration, so releasing the scene is timed along with
        // reading it.
        SgPartition p;
        int status = p.Load(path.c_str());
        benchmark::DoNotOptimize(status);
        if (status != 0 || p.NumRootNodes() != 1)
            state.SkipWithError("scene not realized");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_VrmlReadRealize)->Unit(benchmark::kMillisecond);

// Whole processes, ours and Coin's, on files of 2, 20 and 100 MB: wall time per load, peak memory.
static void ProcessLoad(benchmark::State& state, const char* which,
                        std::string (*write)(int, std::size_t*) = WriteGridScene)
{
    std::size_t bytes = 0;
    // The benchmark's argument is the size in megabytes. The file is written or found before the
    // loop, so generating it is never timed.
    std::string path = write(static_cast<int>(state.range(0)), &bytes);
    double peak = 0.0;
    for (auto _ : state) {
        double seconds = 0.0;
        if (!RunChild(which, path, &seconds, &peak)) {
            state.SkipWithError("load failed");
            break;
        }
        // This time is what gets reported because the benchmarks calling this are registered with
        // UseManualTime; a new one must be registered the same way.
        state.SetIterationTime(seconds);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    // RunChild overwrites the peak each time, so the value shown belongs to the last child, not to
    // the largest.
    state.counters["peakMiB"] = peak;
    // Here the text is measured in units of 1024 x 1024 bytes to match the peak's MiB, unlike the
    // "MB" counter: 20000000 bytes count as about 19.07, so a peak of 190.7 MiB gives 10.
    state.counters["peakPerMB"] = peak / (static_cast<double>(bytes) / (1024.0 * 1024.0));
}
static void BM_ProcessLoadOurs(benchmark::State& state)
{
    ProcessLoad(state, "--load-ours");
}
BENCHMARK(BM_ProcessLoadOurs)->Arg(2)->Arg(20)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The sphere scene of 20 and 100 MB as whole processes, ours and Coin's: peak memory per MB of text.
static void BM_SphereLoadOurs(benchmark::State& state)
{
    ProcessLoad(state, "--load-ours", WriteSphereScene);
}
BENCHMARK(BM_SphereLoadOurs)->Arg(20)->Arg(100)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

#ifdef VRML_BENCH_COIN
static void BM_SphereLoadCoin(benchmark::State& state)
{
    ProcessLoad(state, "--load-coin", WriteSphereScene);
}
BENCHMARK(BM_SphereLoadCoin)->Arg(20)->Arg(100)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

static void BM_ProcessLoadCoin(benchmark::State& state)
{
    ProcessLoad(state, "--load-coin");
}
BENCHMARK(BM_ProcessLoadCoin)->Arg(2)->Arg(20)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_CoinReadAll(benchmark::State& state)
{
    std::size_t bytes = 0;
    std::string path = WriteGridScene(20, &bytes);
    SoDB::init();
    for (auto _ : state) {
        SoInput in;
        if (!in.openFile(path.c_str())) {
            state.SkipWithError("cannot open scene");
            break;
        }
        SoSeparator* root = SoDB::readAll(&in);
        if (!root) {
            state.SkipWithError("Coin refused the scene");
            break;
        }
        // The root comes back unreferenced; taking and dropping one reference deletes the tree, so
        // memory does not pile up over the iterations.
        root->ref();
        root->unref();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CoinReadAll)->Unit(benchmark::kMillisecond);

// The 20 MB grid scene read and realized by ours and by Coin3D's readAll, turn about
// (bench_paired.h), with the peak resident growth of one read of each in a fresh child process.
static void BM_ReadVsCoin(benchmark::State& state)
{
    std::size_t bytes = 0;
    std::string path = WriteGridScene(20, &bytes);
    // Initialized before the forks and the timed runs, so that Coin's one-time setup counts in
    // neither its peak nor its time.
    SoDB::init();
    auto ours = [&] {
        SgPartition p;
        // Aborting also works inside the forked child: it dies before writing its figure to the
        // pipe, and ForkedPeakKb then returns -1.
        if (p.Load(path.c_str()) != 0 || p.NumRootNodes() != 1)
            std::abort();
    };
    auto peer = [&] {
        SoInput in;
        if (!in.openFile(path.c_str()))
            std::abort();
        SoSeparator* root = SoDB::readAll(&in);
        if (!root)
            std::abort();
        root->ref();
        root->unref();
    };
    // The peaks are taken before the timed runs. A forked child inherits this process's heap, so
    // memory freed by those runs could be reused in the child and would hide its growth.
    double oursKb = static_cast<double>(ForkedPeakKb(ours)), peerKb = static_cast<double>(ForkedPeakKb(peer));
    RunPaired(state, ours, peer);
    state.counters["ours_peak_kb"] = oursKb;
    state.counters["peer_peak_kb"] = peerKb;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
// The number of iterations is even, so each side goes first three times.
BENCHMARK(BM_ReadVsCoin)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
#endif

// Frame time of the 1M-triangle scene in one offscreen context, ours and Coin's.
namespace {
constexpr int kFrame = 512;
OffscreenGL& FrameContext()
{
    // One context, made on the first call, serves both frame benchmarks, so they draw to the same
    // surface. It can fail, so callers check ok() first.
    static OffscreenGL gl(kFrame, kFrame);
    return gl;
}
// The same view as the Coin camera in BM_FrameCoin: a height of 4 is -2 to 2, a position at z = 5
// is the shift by -5, and the near and far distances agree. Change both together, or the two sides
// no longer draw the same picture.
void FrameCamera()
{
    glViewport(0, 0, kFrame, kFrame);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
}
}

static void BM_FrameOurs(benchmark::State& state)
{
    int triangles = 0;
    std::string path = WriteTriangleScene(&triangles);
    // The context must be current before the OpenGL calls below can take effect.
    if (!FrameContext().ok() || !FrameContext().makeCurrent()) {
        state.SkipWithError("no offscreen context");
        return;
    }
    SgPartition scene;
    if (scene.Load(path.c_str()) != 0) {
        state.SkipWithError("scene not read");
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Set again for each frame. It loads identity matrices first, so the shift does not add up
        // and nothing left in these two matrices by the previous frame carries over.
        FrameCamera();
        scene.Traverse();
        // Waits for the drawing to complete, so the frame time covers more than handing over the
        // commands.
        glFinish();
    }
    state.counters["triangles"] = triangles;
}
// The warm-up second keeps one-time work in the first frames out of the measured time.
BENCHMARK(BM_FrameOurs)->MinWarmUpTime(1.0)->MinTime(5.0)->Unit(benchmark::kMillisecond);

#ifdef VRML_BENCH_COIN
static void BM_FrameCoin(benchmark::State& state)
{
    int triangles = 0;
    std::string path = WriteTriangleScene(&triangles);
    if (!FrameContext().ok() || !FrameContext().makeCurrent()) {
        state.SkipWithError("no offscreen context");
        return;
    }
    SoDB::init();
    SoInput in;
    if (!in.openFile(path.c_str())) {
        state.SkipWithError("scene not read");
        return;
    }
    SoSeparator* file = SoDB::readAll(&in);
    if (!file) {
        state.SkipWithError("scene not read");
        return;
    }
    auto* root = new SoSeparator;
    // The reference is needed while drawing: applying an action references and releases the root,
    // and a root with no other reference would be deleted after the first frame.
    root->ref();
    auto* camera = new SoOrthographicCamera;
    camera->position.setValue(0, 0, 5);
    camera->height = 4;
    camera->nearDistance = 0.1f;
    camera->farDistance = 100;
    // Coin visits children in order, so the camera must come before the scene it is to affect.
    root->addChild(camera);
    root->addChild(file);
    SoGLRenderAction action(SbViewportRegion(kFrame, kFrame));
    // The ID tells Coin which OpenGL context its render caches belong to. It stays the same for
    // all frames, so what is cached in one can be reused in the next.
    action.setCacheContext(77);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        action.apply(root);
        glFinish();
    }
    // Dropping the only reference held here deletes the root, and with it the camera and the
    // loaded scene.
    root->unref();
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_FrameCoin)->MinWarmUpTime(1.0)->MinTime(5.0)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv)
{
    // Child mode is handled before the benchmark library sees the arguments, so a child just loads
    // its file and never runs benchmarks itself. Skipping the 7 characters of "--load-" leaves
    // "ours" or "coin".
    if (argc == 3 && (std::strcmp(argv[1], "--load-ours") == 0 || std::strcmp(argv[1], "--load-coin") == 0))
        return LoadAndExit(argv[1] + 7, argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
