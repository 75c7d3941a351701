// The control in a container, as a container has it: Lulopane.so loaded by path, controls made
// through its class factory in a frame window on the X server the suite runs on, their pictures
// read back from the screen, their persisted streams saved and loaded.
#include "LulopaneContainer.h"
#include "LulopaneIds.h"
#include "kaxTestFolder.h"
#include "uiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/uiaction.h>

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

// X11 names last: its macros must not meet the headers above.
#include "uiWindowManager.h"

extern char** environ;

namespace {

// How long a picture may take to appear: these cases share one X server with many parallel tests
// (and fuzz runs in CI), so the limit is generous; a passing case never waits for it.
constexpr int kPictureWait = 60000;

const std::string kModule = KAX_STAGE_DIR "/bin/Lulopane.so";
const std::string kGridScene = LULOPANE_TEST_DATA "/grid_red_blue.kac";
const std::string kGreenScene = LULOPANE_TEST_DATA "/plain_green.kac";
// A white cube facing the camera, covered by an 8 by 8 yellow BMP texture embedded in the file.
const std::string kTexturedScene = LULOPANE_TEST_DATA "/yellow_textured_cube.kac";
// The editor's default cube given a 16 by 16 yellow BMP in its Material dialog, saved by the editor.
const std::string kEditorTexturedScene = LULOPANE_TEST_DATA "/editor_yellow_texture.kac";

bool isRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool isBlue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60; }
bool isYellow(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 60; }
bool isGreen(COLORREF c) { return GetGValue(c) > 200 && GetRValue(c) < 60 && GetBValue(c) < 60; }

std::string keyValue(const std::string& path, const char* name = nullptr)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<no key>";
    char data[1024];
    DWORD size = sizeof data, type = 0;
    LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? std::string(data, size && data[size - 1] == 0 ? size - 1 : size) : "<no value>";
}

class Container : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        const std::string install = KAX_STAGE_DIR;
        RegSetValueExA(k, "INSTALLDIR", 0, REG_SZ, reinterpret_cast<const BYTE*>(install.c_str()),
                       static_cast<DWORD>(install.size() + 1));
        RegCloseKey(k);
        if (!kaxui::ensureToolkit())
            GTEST_SKIP() << "no display";
        ASSERT_EQ(container.LoadModule(kModule), S_OK);
        WNDCLASSA cls{};
        cls.lpfnWndProc = &DefWindowProcA;
        cls.lpszClassName = "LulopaneTestFrame";
        RegisterClassA(&cls);
        frame = CreateWindowExA(0, "LulopaneTestFrame", "container", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                                440, 240, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
        ShowWindow(frame, SW_SHOW);
    }
    void TearDown() override
    {
        while (!container.Controls().empty())
            container.DestroyControl(container.Controls().back().get());
        if (frame)
            DestroyWindow(frame);
    }
    HostedControl* make(const RECT& pos, const std::string* state = nullptr)
    {
        HRESULT hr = E_FAIL;
        HostedControl* c = container.CreateControl(CLSID_Lulopane, frame, pos, state, &hr);
        EXPECT_EQ(hr, S_OK);
        return c;
    }
    // A 200 by 200 control in user mode showing the grid scene, or null.
    HostedControl* showGrid()
    {
        HostedControl* c = make(RECT{0, 0, 200, 200});
        if (!c || FAILED(c->SetProperty("PrpDefScene", kGridScene)))
            return nullptr;
        container.SetUserMode(true);
        return showsRedBlue(c, 200) ? c : nullptr;
    }
    static COLORREF at(HostedControl* c, int x, int y) { return screenAt(c->Window(), x, y); }
    // The control shows the red-over-blue background of the grid scene.
    static bool showsRedBlue(HostedControl* c, int height)
    {
        return kaxui::pumpUntil([&] { return isRed(at(c, 3, 1)) && isBlue(at(c, 3, height - 2)); }, kPictureWait);
    }
    // Pixels along a line across the grid, to tell whether the picture moved.
    static std::vector<COLORREF> row(HostedControl* c)
    {
        std::vector<COLORREF> out;
        for (int x = 0; x < 200; x += 2)
            out.push_back(at(c, x, 150));
        return out;
    }
    // A press, moves and a release of the button, from one point to another across the control.
    static void drag(HostedControl* c, int fromX, int toX, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP,
                     WPARAM held = MK_LBUTTON, int fromY = 100, int toY = 100)
    {
        HWND w = c->Window();
        SendMessageA(w, down, held, MAKELPARAM(fromX, fromY));
        SendMessageA(w, WM_MOUSEMOVE, held, MAKELPARAM(fromX, fromY));
        SendMessageA(w, WM_MOUSEMOVE, held, MAKELPARAM((fromX + toX) / 2, (fromY + toY) / 2));
        SendMessageA(w, WM_MOUSEMOVE, held, MAKELPARAM(toX, toY));
        SendMessageA(w, up, 0, MAKELPARAM(toX, toY));
    }
    static std::string saved(HostedControl* c)
    {
        std::string bytes;
        EXPECT_EQ(c->Save(bytes), S_OK);
        return bytes;
    }

    LulopaneContainer container;
    HWND frame = nullptr;
};

TEST_F(Container, RegistrationWritesTheKeysAndUnregistrationTakesThemAway)
{
    const std::string ctl = "CLSID\\" + kaxcom::GuidToString(CLSID_Lulopane);
    const std::string ppg = "CLSID\\" + kaxcom::GuidToString(CLSID_LulopanePropPage);
    const std::string lib = "TypeLib\\" + kaxcom::GuidToString(LIBID_LULOPANELib);
    const std::string disp = "Interface\\" + kaxcom::GuidToString(DIID__DLulopane);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(container.RegisterServer(), S_OK);
        EXPECT_EQ(keyValue(ctl), "Lulopane Control");
        EXPECT_EQ(keyValue(ctl + "\\InprocServer32"), kModule);
        EXPECT_EQ(keyValue(ctl + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(keyValue(ctl + "\\MiscStatus\\1"), std::to_string(0x20191));
        EXPECT_EQ(keyValue(ctl + "\\TypeLib"), kaxcom::GuidToString(LIBID_LULOPANELib));
        EXPECT_EQ(keyValue("LULOPANE.LulopaneCtrl.1\\CLSID"), kaxcom::GuidToString(CLSID_Lulopane));
        EXPECT_EQ(keyValue(ppg), "Lulopane Property Page");
        EXPECT_EQ(keyValue(lib + "\\1.0\\HELPDIR"), KAX_STAGE_DIR "/bin/");
        EXPECT_EQ(keyValue(disp), "_DLulopane");

        ASSERT_EQ(container.UnregisterServer(), S_OK);
        for (const std::string& gone : {ctl, ppg, lib, disp, std::string("LULOPANE.LulopaneCtrl.1")})
            EXPECT_EQ(keyValue(gone), "<no key>") << gone;
    }
}

TEST_F(Container, ClassObjectOfAnotherClassIsNotAvailable)
{
    const CLSID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    IClassFactory* f = reinterpret_cast<IClassFactory*>(0x1);
    EXPECT_EQ(container.GetClassObject(other, IID_IClassFactory, reinterpret_cast<void**>(&f)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(container.GetClassObject(other, IID_IClassFactory, nullptr), E_POINTER);
    HRESULT hr = S_OK;
    EXPECT_EQ(container.CreateControl(other, frame, RECT{0, 0, 10, 10}, nullptr, &hr), nullptr);
    EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(Container, ShowsTheSceneFileNamedByPrpDefScene)
{
    HostedControl* c = make(RECT{0, 0, 200, 200});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->SetProperty("PrpDefScene", kGridScene), S_OK);
    std::string value;
    ASSERT_EQ(c->GetProperty("PrpDefScene", value), S_OK);
    EXPECT_EQ(value, kGridScene);
    EXPECT_TRUE(c->IsDirty());
    // The file's scene is shown at the next switch to user mode.
    container.SetUserMode(true);
    EXPECT_TRUE(showsRedBlue(c, 200));
}

TEST_F(Container, DesignModePaintsThePictureAndUserModeTheScene)
{
    container.SetUserMode(false);
    HostedControl* c = make(RECT{0, 0, 200, 100});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->SetProperty("PrpDefScene", kGreenScene), S_OK);
    auto showsPicture = [&] { return at(c, 78, 35) == RGB(192, 192, 192) && at(c, 2, 2) == RGB(0, 0, 0); };
    EXPECT_TRUE(kaxui::pumpUntil(showsPicture, kPictureWait));
    EXPECT_EQ(at(c, 77, 34), RGB(128, 128, 128));
    EXPECT_EQ(at(c, 100, 50), RGB(0, 0, 160));
    for (POINT p : {POINT{76, 50}, POINT{124, 50}, POINT{100, 33}, POINT{100, 67}, POINT{197, 97}})
        EXPECT_EQ(at(c, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    container.SetUserMode(true);
    EXPECT_TRUE(kaxui::pumpUntil([&] { return isGreen(at(c, 2, 2)) && isGreen(at(c, 100, 50)); }, kPictureWait));
    container.SetUserMode(false);
    EXPECT_TRUE(kaxui::pumpUntil(showsPicture, kPictureWait));
}

TEST_F(Container, ALeftDragTurnsTheScene)
{
    HostedControl* c = showGrid();
    ASSERT_NE(c, nullptr);
    const std::vector<COLORREF> before = row(c);
    const std::string streamBefore = saved(c);
    drag(c, 60, 100);
    EXPECT_TRUE(kaxui::pumpUntil([&] { return row(c) != before; }, kPictureWait));
    // The camera turned: the scene the stream keeps changed with it.
    EXPECT_NE(saved(c), streamBefore);
}

TEST_F(Container, TheRightButtonZoomsAndDoubleClicksMoveNothing)
{
    HostedControl* c = showGrid();
    ASSERT_NE(c, nullptr);
    struct Gesture {
        const char* name;
        UINT down, up;
        WPARAM held;
        bool moves;
    } const gestures[] = {
        {"double clicks and moves without a button", WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, 0, false},
        {"right drag", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, true},
    };
    for (const Gesture& g : gestures) {
        const std::string before = saved(c);
        drag(c, 100, 100, g.down, g.up, g.held, 60, 140);
        EXPECT_EQ(saved(c) != before, g.moves) << g.name;
    }
}

TEST_F(Container, SavedStreamShowsTheSceneInANewControlWithoutTheFile)
{
    const std::string copy = kaxtest::TestPath("scene.kac");
    std::filesystem::copy_file(kGridScene, copy);
    HostedControl* c = make(RECT{0, 0, 200, 200});
    ASSERT_NE(c, nullptr);
    c->SetProperty("PrpDefScene", copy);
    container.SetUserMode(true);
    ASSERT_TRUE(showsRedBlue(c, 200));
    const std::string bytes = saved(c);
    container.DestroyControl(c);
    std::filesystem::remove(copy);

    HostedControl* again = make(RECT{0, 0, 200, 200}, &bytes);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(showsRedBlue(again, 200));
    std::string value;
    again->GetProperty("PrpDefScene", value);
    EXPECT_EQ(value, copy);
    EXPECT_FALSE(again->IsDirty());
    container.DestroyControl(again);

    // A stream whose scene text is cut short shows what was read before the cut: here the model
    // with its colours, without the rest of the box.
    const size_t cut = bytes.find("</MODEL>");
    ASSERT_NE(cut, std::string::npos);
    const std::string shortened = bytes.substr(0, cut);
    HostedControl* partial = make(RECT{0, 0, 200, 200}, &shortened);
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(showsRedBlue(partial, 200));

    // Once its window is gone the control keeps no scene: the stream is the property block alone,
    // and a new window shows the default scene.
    partial->Deactivate();
    EXPECT_EQ(partial->Window(), nullptr);
    const std::string block = saved(partial);
    EXPECT_EQ(block.find("<BOX"), std::string::npos);
    EXPECT_LT(block.size(), 64u + copy.size());
    ASSERT_EQ(partial->Activate(frame, RECT{0, 0, 200, 200}), S_OK);
    EXPECT_NE(saved(partial).find("<BOX"), std::string::npos);
}

TEST_F(Container, OnlyFileUrlsAreRead)
{
    struct Case {
        std::string url;
        bool shown;
    } const cases[] = {
        {"file://" + kGridScene, true},
        {"http://localhost" + kGridScene, false},
        {"ftp://localhost" + kGridScene, false},
    };
    for (const Case& k : cases) {
        HostedControl* c = make(RECT{0, 0, 200, 200});
        ASSERT_NE(c, nullptr);
        c->SetProperty("PrpDefScene", k.url);
        container.SetUserMode(true);
        // Switching to user mode loads what was read at once; the stream then holds that scene.
        const std::string bytes = saved(c);
        EXPECT_EQ(bytes.find("<COLOR>1 0 0") != std::string::npos, k.shown) << k.url;
        if (k.shown)
            EXPECT_TRUE(showsRedBlue(c, 200));
        container.DestroyControl(c);
    }
}

TEST_F(Container, TwoControlsEachKeepTheirOwnKernel)
{
    HostedControl* left = make(RECT{0, 0, 200, 200});
    HostedControl* right = make(RECT{220, 0, 420, 200});
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    left->SetProperty("PrpDefScene", kGridScene);
    right->SetProperty("PrpDefScene", kGreenScene);
    container.SetUserMode(true);
    ASSERT_TRUE(showsRedBlue(left, 200));
    ASSERT_TRUE(kaxui::pumpUntil([&] { return isGreen(at(right, 3, 1)) && isGreen(at(right, 3, 198)); }, kPictureWait));
    const std::string rightBefore = saved(right);
    const std::vector<COLORREF> leftBefore = row(left);
    drag(left, 60, 100);
    EXPECT_TRUE(kaxui::pumpUntil([&] { return row(left) != leftBefore; }, kPictureWait));
    EXPECT_EQ(saved(right), rightBefore);
    // The right control may be repainting after the left one's drag; wait for its picture.
    EXPECT_TRUE(kaxui::pumpUntil([&] { return isGreen(at(right, 100, 100)); }, kPictureWait));

    // Closing one leaves the other showing its scene.
    container.DestroyControl(left);
    right->AmbientChanged(DISPID_AMBIENT_USERMODE);
    EXPECT_TRUE(kaxui::pumpUntil([&] { return isGreen(at(right, 100, 100)); }, kPictureWait));
}

// The control draws the texture of its scene, as the editor does: the face of the cube shows the
// texture's colour everywhere, no untextured (white) spot.
TEST_F(Container, ATexturedSceneShowsItsTexture)
{
    HostedControl* c = make(RECT{0, 0, 200, 200});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->SetProperty("PrpDefScene", kTexturedScene), S_OK);
    container.SetUserMode(true);
    auto faceIsYellow = [&] {
        for (int y = 80; y <= 120; y += 20)
            for (int x = 80; x <= 120; x += 20)
                if (!isYellow(at(c, x, y)))
                    return false;
        return true;
    };
    EXPECT_TRUE(kaxui::pumpUntil(faceIsYellow, kPictureWait)) << std::hex << at(c, 100, 100);
}

// Each control keeps drawing the textures of its own scene whichever of the container's controls
// goes first: a control's kernel takes only its own textures with it.
TEST_F(Container, TexturesStayWhenAnotherControlCloses)
{
    for (bool leftGoes : {true, false}) {
        SCOPED_TRACE(leftGoes ? "the first control goes" : "the second control goes");
        HostedControl* left = make(RECT{0, 0, 200, 200});
        HostedControl* right = make(RECT{220, 0, 420, 200});
        ASSERT_TRUE(left && right);
        left->SetProperty("PrpDefScene", kTexturedScene);
        right->SetProperty("PrpDefScene", kTexturedScene);
        container.SetUserMode(true);
        ASSERT_TRUE(kaxui::pumpUntil([&] { return isYellow(at(left, 100, 100)) && isYellow(at(right, 100, 100)); },
                                     kPictureWait));
        HostedControl* kept = leftGoes ? right : left;
        container.DestroyControl(leftGoes ? left : right);
        // The kept control draws anew (its scene turned a little); the cube keeps its texture.
        const std::vector<COLORREF> before = row(kept);
        drag(kept, 90, 100);
        ASSERT_TRUE(kaxui::pumpUntil([&] { return row(kept) != before; }, kPictureWait));
        kaxui::pumpUntil([] { return false; }, 300);
        EXPECT_TRUE(isYellow(at(kept, 100, 100))) << std::hex << at(kept, 100, 100);
        container.DestroyControl(kept);
    }
}

// The host's box about a scene file that is not there opens in front of the host's window, active,
// with the keys: Escape typed on the X server closes it, and the host goes on.
TEST_F(Container, TheMissingSceneBoxOpensInFrontWithTheKeys)
{
    kaxtest::WindowManager manager;
    ASSERT_TRUE(kaxtest::WindowManager::Running()) << "openbox (installed by tools/setup.sh) did not start";
    kaxtest::ServerView server;
    std::string program = KAX_STAGE_DIR "/bin/LulopaneHost";
    std::string size = "--size", extent = "320x240", missing = kaxtest::TestPath("missing.kac");
    char* argv[] = {program.data(), size.data(), extent.data(), missing.data(), nullptr};
    pid_t host = 0;
    ASSERT_EQ(posix_spawn(&host, program.c_str(), nullptr, nullptr, argv, environ), 0);
    ::Window box = None, frame = None;
    auto find = [&] {
        box = frame = None;
        for (::Window w : server.Stacking()) {
            if (server.Title(w) != "LulopaneHost")
                continue;
            (server.TransientFor(w) != None ? box : frame) = w;
        }
        return box != None && frame != None;
    };
    auto inFront = [&] { return find() && server.InFrontOf(box, frame) && server.Active() == box && server.HasKeys(box); };
    EXPECT_TRUE(kaxui::pumpUntil(find, 30000));
    EXPECT_TRUE(kaxui::pumpUntil(inFront, 10000));
    // It is so once the host's window has settled behind it: a frame the window manager activates
    // late (a loaded machine maps it late) puts the box forward again as soon as the host runs.
    kaxui::pumpUntil([] { return false; }, 1500);
    EXPECT_TRUE(inFront())
        << "in front " << server.InFrontOf(box, frame) << ", active " << (server.Active() == box) << ", keys "
        << server.HasKeys(box);
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(kaxui::pumpUntil([&] { return !find() && frame != None; }, 10000));
    kill(host, SIGTERM);
    waitpid(host, nullptr, 0);
}

// The host program shows a scene the editor saved with a texture (the editor's white cube given a
// yellow BMP through its Material dialog) with that texture: the control reads the scene and draws
// it before its window is on the screen, and the texture must not be lost to that first drawing.
TEST_F(Container, TheHostProgramShowsTheTextureOfASceneTheEditorSaved)
{
    kaxtest::WindowManager manager;
    ASSERT_TRUE(kaxtest::WindowManager::Running()) << "openbox (installed by tools/setup.sh) did not start";
    kaxtest::ServerView server;
    std::string program = KAX_STAGE_DIR "/bin/LulopaneHost";
    std::string size = "--size", extent = "640x480", scene = kEditorTexturedScene;
    char* argv[] = {program.data(), size.data(), extent.data(), scene.data(), nullptr};
    pid_t host = 0;
    ASSERT_EQ(posix_spawn(&host, program.c_str(), nullptr, nullptr, argv, environ), 0);
    ::Window frame = None;
    auto found = [&] {
        for (::Window w : server.Stacking())
            if (server.Title(w) == "LulopaneHost")
                frame = w;
        return frame != None;
    };
    auto yellow = [](int r, int g, int b) { return r > 200 && g > 200 && b < 60; };
    auto white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
    EXPECT_TRUE(kaxui::pumpUntil(found, 30000));
    // The cube's face, about 25 pixels wide in this window, shows the texture's colour.
    EXPECT_TRUE(kaxui::pumpUntil([&] { return server.CountPixels(frame, yellow) > 200; }, kPictureWait))
        << server.CountPixels(frame, yellow) << " yellow, " << server.CountPixels(frame, white) << " white";
    kill(host, SIGTERM);
    waitpid(host, nullptr, 0);
}

// The host tells its user when the scene it was given is not there, and only then.
TEST(HostScene, AMissingSceneIsNamedInTheMessage)
{
    const std::string missing = kaxtest::TestPath("missing.kac");
    struct Case {
        std::string scene;
        bool told;
    } const cases[] = {
        {kGridScene, false},          {"file://" + kGridScene, false}, {missing, true},
        {"file://" + missing, true},  {"file://localhost" + missing, true},
        {"http://localhost/a.kac", false}, {"", false},
    };
    for (const Case& c : cases) {
        const std::string text = MissingSceneMessage(c.scene);
        EXPECT_EQ(!text.empty(), c.told) << c.scene;
        if (c.told)
            EXPECT_NE(text.find(c.scene), std::string::npos) << text;
    }
}

// The state file is replaced by a new file of a short name of its own: a state file of any name
// the folder takes (255 bytes, 85 Korean characters) is written, and written again.
TEST(HostState, TheStateFileTakesTheLongestNames)
{
    std::string korean;
    for (int i = 0; i < 85; ++i)
        korean += "\xEC\x83\x81"; // U+C0C1
    for (const std::string& name : {std::string(233, 's'), std::string(255, 't'), korean}) {
        SCOPED_TRACE(name.size());
        const std::string path = kaxtest::TestPath(name);
        for (const char* bytes : {"first state", "second"}) {
            ASSERT_TRUE(WriteFileReplacing(path, bytes));
            std::string back;
            ASSERT_TRUE(ReadFileBytes(path, 1024, back));
            EXPECT_EQ(back, bytes);
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(kaxtest::TestPath("x")).parent_path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

} // namespace
