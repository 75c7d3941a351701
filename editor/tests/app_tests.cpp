// The editor run in the test's own process, on real windows under the X server of the suite:
// start-up with a scene path, the scene drawn in the view, the hand-over from a second instance
// (a real second process), scene files opened and saved plainly and enciphered, shapes imported
// and exported through filter libraries, the HTML page. Message boxes are answered by the test.
// A failing case keeps a picture of the screen beside its files.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <dlfcn.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <wx/defs.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ColorDialogsRes.h"
#include "ColorDlg.h"
#include "EditorKernel.h"
#include "MaterialDialogRes.h"
#include "Resource.h"
#include "ScaleDialogRes.h"
#include "afxdlgs.h"
#include "kaxCipherFile.h"
#include "EditorStrings.h"
#include "SceneFileRules.h"
#include "MainFrm.h"
#include "RichSlider.h"
#include "SceneEnvDlg.h"
#include "Splash.h"
#include "VEGA1st.h"
#include "VEGA1stDoc.h"
#include "VEGA1stView.h"
#include "kaxCipher.h"
#include "kaxColor.h"
#include "kaxBoolean.h"
#include "kaxCoreKernel.h"
#include "kaxNumber.h"
#include "kaxString.h"
#include "kaxDraw.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxLight.h"
#include "kaxPopupMenu.h"
#include "kaxShape.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleSceneBox.h"
#include "editor_test_support.h"
#include "kaxTestFolder.h"
#include "kaxUiToolkit.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWindow.h"
#include "uiTestSupport.h"
#include "editor_app_fixture.h"

// X11 names last: its macros must not meet the headers above.
#include "uiWindowManager.h"

// GTK's menu-shell calls, to see and close the menu bar's menus.
extern "C" {
void gtk_menu_shell_deactivate(GtkWidget *shell);
int gtk_widget_get_mapped(GtkWidget *widget);
}

namespace {
size_t FailingWrite(void const *, size_t, size_t, std::FILE *)
{
    return 0;
}

// The new-file flag of the process-wide cipher record at each write of an enciphered save
// ('N' on, 'o' off), one letter per save however many writes it makes.
std::string g_flagsAtWrite;
size_t NotingWrite(void const *data, size_t size, size_t count, std::FILE *file)
{
    // Only enciphered saves write through here, and they run while the record exists.
    char const flag = static_cast<kaxCipherOperator::CipherCode *>(gCreateChipherObj())->isNew ? 'N' : 'o';
    if (g_flagsAtWrite.empty() || g_flagsAtWrite.back() != flag)
        g_flagsAtWrite += flag;
    return std::fwrite(data, size, count, file);
}
} // namespace

TEST_F(Editor, StartsOnTheSceneNamedOnTheCommandLineAndDrawsIt)
{
    std::string const scene = RedScene("red.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start({scene}));
    EXPECT_EQ(view->GetScenePath(), scene);
    EXPECT_STREQ(view->GetDocument()->GetTitle(), "red.kac");
    std::array<int, 3> const corner = Pixel(2, 2);
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 50);
    EXPECT_LT(corner[2], 50);
}

// The textured scene the viewer control's tests show: the editor draws its texture the same way.
TEST_F(Editor, DrawsTheTexturedSceneTheViewerControlShows)
{
    std::string const scene = kaxtest::TestPath("yellow_textured_cube.kac");
    fs::copy_file(std::string(KAX_SOURCE_DIR) + "/viewercontrol/tests/data/yellow_textured_cube.kac", scene);
    // The embedded BMP image is read through the install folder's image library.
    fs::create_symlink(fs::path(KAX_STAGE_DIR) / "Lib" / "Rasterkit.so", install / "Lib" / "Rasterkit.so");
    ASSERT_TRUE(Start({scene}));
    CRect rect;
    view->GetClientRect(&rect);
    for (int dy : {-20, 0, 20})
        for (int dx : {-20, 0, 20}) {
            std::array<int, 3> const p = Pixel(rect.Width() / 2 + dx, rect.Height() / 2 + dy);
            EXPECT_GT(p[0], 200) << dx << "," << dy;
            EXPECT_GT(p[1], 200) << dx << "," << dy;
            EXPECT_LT(p[2], 60) << dx << "," << dy;
        }
}

TEST_F(Editor, StartsOnTheDefaultSceneWithACube)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    ASSERT_NE(kernel, nullptr);
    auto *scene = dynamic_cast<kaxSimpleSceneBox *>(kernel->RefRoot());
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->RefChildren().GetLength(), 1u);
    EXPECT_NE(scene->RefChildren()[0]->RefShape(), nullptr);
    EXPECT_EQ(view->GetScenePath(), "");
    CRect rect;
    view->GetClientRect(&rect);
    std::array<int, 3> const middle = Pixel(rect.Width() / 2, rect.Height() / 2);
    std::array<int, 3> const corner = Pixel(2, 2);
    EXPECT_NE(middle, corner); // the cube stands before the background
}

// A kernel that will not start again (a font setting that does not read) leaves New with the
// scene it had, still drawn, and the user is told; once the setting reads, New opens the default
// scene.
TEST_F(Editor, NewKeepsTheSceneWhenTheKernelWillNotStartAgain)
{
    std::string const scene = RedScene("kept.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start({scene}));
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *root = kernel->RefRoot();
    ASSERT_NE(root, nullptr);
    auto setProperty = [](char const *text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5\\Font", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "Property", 0, REG_SZ, reinterpret_cast<BYTE const *>(text),
                       static_cast<DWORD>(std::strlen(text) + 1));
        RegCloseKey(key);
    };
    setProperty("12,0,0");
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_NEW_SCENE);
    EXPECT_TRUE(answers.Shown(IDS_START_NO_SCENE));
    EXPECT_EQ(kernel->RefRoot(), root);
    EXPECT_EQ(static_cast<kaxSimpleBox *>(view->RefKernelWindow()->RefScene()), root);
    EXPECT_EQ(view->GetScenePath(), scene);
    std::array<int, 3> const corner = Pixel(2, 2);
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 50);
    // The scene still takes edits.
    root->RefChildren()[0]->GlobalMove(kadVector3(0.5f, 0, 0));
    EXPECT_TRUE(view->GetDocument()->IsModified());

    setProperty("12,0,0,0");
    answers.texts.clear();
    answers.queue = {IDNO};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_NEW_SCENE);
    EXPECT_FALSE(answers.Shown(IDS_START_NO_SCENE));
    auto *fresh = dynamic_cast<kaxSimpleSceneBox *>(kernel->RefRoot());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(view->RefKernelWindow()->RefScene(), fresh);
    EXPECT_EQ(view->GetScenePath(), "");
    EXPECT_EQ(fresh->RefChildren().GetLength(), 1u);
}

// The second program brings the first one's frame to the front: the frame hands its focus to the
// OpenGL view, and that must end rather than bounce between the two.
TEST_F(Editor, ASecondInstanceHandsOverItsPathAndEnds)
{
    std::string const scene = RedScene("handed.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start());
    answers.queue = {IDNO}; // do not save the default scene first
    EXPECT_EQ(RunProgram({scene}, 60000), 0);
    EXPECT_TRUE(kaxui::pumpUntil([&] { return view->GetScenePath() == scene; }, 20000));
    EXPECT_FALSE(answers.Shown(IDS_ASK_SAVE)); // the default scene was not changed
}

// A second program on another display is a first instance there: it hands nothing over and the
// running editor keeps its scene.
TEST_F(Editor, AProgramOnAnotherDisplayRunsOnItsOwn)
{
    std::string const scene = RedScene("elsewhere.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start());
    // A second X server of the test's own.
    int display = 0;
    pid_t server = 0;
    for (int n = 90 + getpid() % 300; n < 400 && !server; n += 7) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        std::string const name = ":" + std::to_string(n);
        // -noreset: a server that starts over when its last client leaves drops the connections
        // still being set up, and their programs die of SIGPIPE.
        std::vector<std::string> args = {"Xvfb", name, "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char *> av;
        for (std::string &a : args)
            av.push_back(a.data());
        av.push_back(nullptr);
        if (posix_spawnp(&server, "Xvfb", nullptr, nullptr, av.data(), environ) != 0)
            GTEST_SKIP() << "no second X server";
        display = n;
    }
    ASSERT_TRUE(server);
    kaxui::pumpUntil([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); }, 10000);
    std::string const own = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    answers.queue = {IDNO};
    // It keeps running on its own display until it is ended.
    int const code = RunProgram({scene}, 5000);
    setenv("DISPLAY", own.c_str(), 1);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(code, -1);
    kaxui::pumpUntil([] { return false; }, 300);
    EXPECT_EQ(view->GetScenePath(), "");
}

// The splash stays above every other window for its two seconds, and a key or a button pressed
// anywhere while it is up takes it away without going further.
TEST_F(Editor, TheSplashStaysOnTopUntilAKeyAButtonOrItsTime)
{
    ASSERT_TRUE(Start());
    CWnd *frame = AfxGetMainWnd();
    CSplashWnd::SetSplashEnabled(true);
    for (UINT const message : {UINT(WM_KEYDOWN), UINT(WM_NCRBUTTONDOWN), UINT(0)}) {
        kaxui::pumpUntil([] { return CSplashWnd::Current() == nullptr; }, 5000);
        CSplashWnd::ShowSplash(frame);
        CSplashWnd *splash = CSplashWnd::Current();
        ASSERT_NE(splash, nullptr);
        CRect r;
        splash->GetWindowRect(&r);
        EXPECT_EQ(r.Size(), CSize(360, 200));
        EXPECT_TRUE(::GetWindowLongA(splash->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        MSG move{};
        move.message = WM_MOUSEMOVE;
        EXPECT_FALSE(CSplashWnd::FilterAppMessage(&move));
        if (message) {
            MSG press{};
            press.message = message;
            EXPECT_TRUE(CSplashWnd::FilterAppMessage(&press)) << message;
            EXPECT_EQ(CSplashWnd::Current(), nullptr) << message;
        } else {
            auto const start = std::chrono::steady_clock::now();
            EXPECT_TRUE(kaxui::pumpUntil([] { return CSplashWnd::Current() == nullptr; }, 6000));
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
        }
    }
    CSplashWnd::SetSplashEnabled(false);
}

TEST_F(Editor, OnlyTheEditorsOwnHandOverRecordIsOpened)
{
    std::string const scene = RedScene("copied.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start());
    CWnd *frame = AfxGetMainWnd();
    std::string bytes = scene;
    COPYDATASTRUCT other{33883, static_cast<DWORD>(bytes.size() + 1), bytes.data()};
    frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other));
    COPYDATASTRUCT unterminated{33882, static_cast<DWORD>(bytes.size()), bytes.data()};
    frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&unterminated));
    EXPECT_EQ(view->GetScenePath(), "");
    EXPECT_TRUE(answers.texts.empty());
    COPYDATASTRUCT good{33882, static_cast<DWORD>(bytes.size() + 1), bytes.data()};
    frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&good));
    EXPECT_EQ(view->GetScenePath(), scene);
}

TEST_F(Editor, StartsOnASceneNamedInUpperCase)
{
    std::string const scene = RedScene("PINK.KAC");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start({scene}));
    EXPECT_EQ(view->GetScenePath(), scene);
    EXPECT_STREQ(view->GetDocument()->GetTitle(), "PINK.KAC");
    EXPECT_TRUE(answers.texts.empty());
}

// A missing file and a name that is no scene: one message each, and the editor stays on its
// default scene.
TEST_F(Editor, AMissingStartingFileIsToldOnceAndTheDefaultSceneStays)
{
    ASSERT_TRUE(Start({kaxtest::TestPath("missing.kac")}));
    EXPECT_EQ(answers.texts.size(), 1u);
    // It is told that it was not found, not that it has errors.
    EXPECT_TRUE(answers.ShownContaining(kaxtest::TestPath("missing.kac") + EditorString(IDS_FILE_NOT_FOUND)));
    EXPECT_FALSE(answers.Shown(IDS_LOAD_FAILED));
    EXPECT_EQ(view->GetScenePath(), "");
    kaxSimpleBox *root = PeekKernel()->RefRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->RefChildren().GetLength(), 1u);
}

TEST_F(Editor, AStartingNameThatIsNoSceneIsToldOnceAndTheDefaultSceneStays)
{
    std::string const notes = kaxtest::TestPath("notes.txt");
    std::ofstream(notes) << "no scene";
    ASSERT_TRUE(Start({notes}));
    EXPECT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.Shown(IDS_LOAD_FAILED));
    EXPECT_EQ(view->GetScenePath(), "");
    ASSERT_NE(PeekKernel()->RefRoot(), nullptr);
}

// A scene file cut short opens with what was read, and the user is told before saving over it.
TEST_F(Editor, ASceneThatOpensInPartIsTold)
{
    std::string const scene = RedScene("cut.kac");
    ASSERT_FALSE(scene.empty());
    std::string const whole = ReadFile(scene);
    std::ofstream(scene, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() * 3 / 4);
    ASSERT_TRUE(Start({scene}));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_FALSE(answers.texts[0].empty());
    EXPECT_FALSE(answers.Shown(IDS_LOAD_FAILED));
    EXPECT_EQ(view->GetScenePath(), scene);

    // The same through Open.
    answers.texts.clear();
    view->OpenScene(scene.c_str());
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_FALSE(answers.texts[0].empty());
    EXPECT_FALSE(answers.Shown(IDS_ASK_SAVE));

    // Save does not write over the file read in part: it offers Save As, and a cancelled dialog
    // leaves the damaged file as it was. Saved under another name, the scene saves in place again.
    {
        FileAnswers files;
        answers.texts.clear();
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE);
        EXPECT_EQ(files.openedWith.size(), 1u);
        EXPECT_TRUE(ReadFile(scene) == whole.substr(0, whole.size() * 3 / 4));
        EXPECT_EQ(view->GetScenePath(), scene);
        std::string const rescued = kaxtest::TestPath("rescued.kac");
        files.paths = {{rescued, 1}};
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE);
        EXPECT_EQ(view->GetScenePath(), rescued);
        EXPECT_TRUE(ReadFile(scene) == whole.substr(0, whole.size() * 3 / 4));
        std::ofstream(rescued, std::ios::trunc) << "older";
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE);
        EXPECT_EQ(files.openedWith.size(), 2u);
        EXPECT_NE(ReadFile(rescued), "older");
    }

    // A whole file opens without a word.
    std::string const good = RedScene("whole.kac");
    answers.texts.clear();
    view->OpenScene(good.c_str());
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_EQ(view->GetScenePath(), good);
}

TEST_F(Editor, ScenesSavedPlainAndEncipheredReopenTheSame)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    std::string const plain = kaxtest::TestPath("one.kac");
    std::string const ciphered = kaxtest::TestPath("two.kax");
    ASSERT_TRUE(view->SaveWithRolling(view->RefKernelWindow()->RefScene(), plain.c_str(), nullptr));
    view->OpenScene(plain.c_str());
    ASSERT_EQ(view->GetScenePath(), plain);
    void *cipher = gCreateChipherObj();
    ASSERT_TRUE(view->SaveWithRolling(view->RefKernelWindow()->RefScene(), ciphered.c_str(), cipher));
    gDeleteChipherObj();
    EXPECT_EQ(ReadFile(ciphered).find("StdPerspectiveSceneBox"), std::string::npos);
    view->OpenScene(ciphered.c_str());
    ASSERT_EQ(view->GetScenePath(), ciphered);
    EXPECT_STREQ(view->GetDocument()->GetTitle(), "two.kax");
    std::string const again = kaxtest::TestPath("three.kac");
    ASSERT_TRUE(kernel->Save(kernel->RefRoot(), again.c_str(), true, nullptr));
    auto without_ids = [](std::string text) {
        for (size_t at = text.find(" ID=\""); at != std::string::npos; at = text.find(" ID=\"", at))
            text.erase(at, text.find('"', at + 5) + 1 - at);
        return text;
    };
    EXPECT_EQ(without_ids(ReadFile(again)), without_ids(ReadFile(plain)));
}


// The commands use the process-wide cipher record one at a time: Save As writes a new file
// (a fresh record), Save clears the flag for the file it replaces, and every command deletes the
// record, so a Save As or a Save after any other command finds the flag as it makes it.
TEST_F(Editor, EachEncipheredSaveSeesTheNewFileFlagItsOwnCommandGives)
{
    ASSERT_TRUE(Start());
    std::string const first = kaxtest::TestPath("first.kax"), second = kaxtest::TestPath("second.KAX");
    FileAnswers files;
    kaxCipherFile::SetWriteFunction(&NotingWrite);
    // The record each command leaves behind: none, so the next one made is a new file's.
    auto leftOver = [] {
        bool const isNew = static_cast<kaxCipherOperator::CipherCode *>(gCreateChipherObj())->isNew;
        gDeleteChipherObj();
        return isNew;
    };
    struct Step {
        char const *name;
        std::function<void()> run;
        char const *flags;
    } const steps[] = {
        {"save as", [&] { files.paths = {{first, 0}}; AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS); }, "N"},
        {"save", [&] { AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE); }, "o"},
        {"save as after save", [&] { files.paths = {{second, 0}}; AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS); }, "N"},
        {"open", [&] { view->OpenScene(first.c_str()); }, ""},
        {"save after open", [&] { AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE); }, "o"},
        {"save as over a file",
         [&] {
             files.paths = {{second, 0}};
             answers.queue = {IDYES};   // replace it
             AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
         },
         "N"},
    };
    for (Step const &step : steps) {
        SCOPED_TRACE(step.name);
        g_flagsAtWrite.clear();
        step.run();
        EXPECT_EQ(g_flagsAtWrite, step.flags);
        EXPECT_TRUE(leftOver());
    }
    kaxCipherFile::SetWriteFunction(nullptr);
    EXPECT_EQ(view->GetScenePath(), second);
    EXPECT_EQ(answers.texts.size(), 1u);   // only the replace question
}

TEST_F(Editor, SaveAsEnciphersKaxNamesAndRefusesReadOnlyFiles)
{
    ASSERT_TRUE(Start());
    std::string const locked = kaxtest::TestPath("locked.kac");
    std::ofstream(locked) << "kept";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string const ciphered = kaxtest::TestPath("saved.KAX");
    FileAnswers files;
    // No filter chosen: the name stays as typed.
    files.paths = {{locked, 1}, {ciphered, 0}};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
    EXPECT_TRUE(answers.ShownContaining(locked + EditorString(IDS_READ_ONLY)));
    EXPECT_EQ(ReadFile(locked), "kept");
    ASSERT_EQ(view->GetScenePath(), ciphered);
    EXPECT_STREQ(view->GetDocument()->GetTitle(), "saved.KAX");
    EXPECT_EQ(ReadFile(ciphered).find("StdPerspectiveSceneBox"), std::string::npos);
    EXPECT_EQ(files.defaultExtensions.front(), "kac");

    // A name with an extension no filter names takes the current filter's.
    files.paths = {{kaxtest::TestPath("renamed.txt"), 2}};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
    EXPECT_EQ(view->GetScenePath(), kaxtest::TestPath("renamed.kax"));
    EXPECT_TRUE(fs::exists(kaxtest::TestPath("renamed.kax")));
    EXPECT_FALSE(fs::exists(kaxtest::TestPath("renamed.txt")));
}

// A name typed without an extension takes the chosen filter's extension and is written in that
// filter's format; with no filter chosen it takes the default extension.
TEST_F(Editor, ANameWithoutExtensionTakesTheChosenFiltersExtensionAndFormat)
{
    ASSERT_TRUE(Start());
    struct Case {
        char const *typed;
        int filter;
        char const *written;
        bool enciphered;
    } const cases[] = {{"red2", 2, "red2.kax", true}, {"red3", 1, "red3.kac", false}, {"red4", 0, "red4.kac", false}};
    FileAnswers files;
    for (Case const &c : cases) {
        SCOPED_TRACE(c.typed);
        files.paths = {{kaxtest::TestPath(c.typed), c.filter}};
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
        std::string const written = kaxtest::TestPath(c.written);
        EXPECT_EQ(view->GetScenePath(), written);
        EXPECT_STREQ(view->GetDocument()->GetTitle(), c.written);
        EXPECT_FALSE(fs::exists(kaxtest::TestPath(c.typed)));
        std::string const text = ReadFile(written);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find("StdPerspectiveSceneBox") == std::string::npos, c.enciphered);
    }
}

// A typed name with one of the dialog's extensions is the file written or read, whatever filter
// is chosen; the replace question names that file.
TEST_F(Editor, TypedNamesKeepTheirExtensionUnderAnyFilter)
{
    ASSERT_TRUE(Start());
    std::string const kax = kaxtest::TestPath("a.kax");
    std::string const kac = kaxtest::TestPath("a.kac");
    std::ofstream(kax) << "old";
    FileAnswers files;
    files.paths = {{kax, 1}};
    answers.queue = {IDYES};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0].rfind(kax, 0), 0u) << answers.texts[0];
    EXPECT_FALSE(fs::exists(kac));
    EXPECT_EQ(view->GetScenePath(), kax);
    EXPECT_STREQ(view->GetDocument()->GetTitle(), "a.kax");
    std::string const saved = ReadFile(kax);
    EXPECT_NE(saved, "old");
    EXPECT_EQ(saved.find("StdPerspectiveSceneBox"), std::string::npos); // enciphered

    // Declining the question keeps the file and asks for another name.
    std::ofstream(kac) << "kept";
    answers.texts.clear();
    answers.queue = {IDNO};
    files.paths = {{kac, 2}};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
    EXPECT_EQ(ReadFile(kac), "kept");
    EXPECT_EQ(view->GetScenePath(), kax);
    EXPECT_TRUE(answers.ShownContaining(kac));

    // Open under the first filter with a typed ".kax" name opens that file, not "a.kac".
    std::string const red = RedScene("a.kac");
    ASSERT_FALSE(red.empty());
    view->SetScenePath("");
    files.paths = {{kax, 1}};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_OPEN_SCENE);
    EXPECT_EQ(view->GetScenePath(), kax);

    // Import under the default (VRML) filter with a typed ".kas" name.
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    std::string const kas = kaxtest::TestPath("cube.kas");
    files.paths = {{kas, 1}};
    kernel->SetFocus(cube);
    view->ExportShape();
    ASSERT_TRUE(fs::exists(kas));
    cube->SetShape(CreateOrb(8));
    unsigned const orb = cube->RefShape()->Positions().GetLength();
    answers.texts.clear();
    files.paths = {{kas, 1}};
    kernel->SetFocus(cube);
    view->ImportShape();
    EXPECT_FALSE(answers.Shown(IDS_IMPORT_STOPPED));
    EXPECT_NE(cube->RefShape()->Positions().GetLength(), orb);

    // Quitting with Yes saves the ".kax" scene where it is, without a dialog and nothing beside it.
    std::string const before = ReadFile(kax);
    std::string const redText = ReadFile(red);
    size_t const dialogs = files.openedWith.size();
    answers.queue = {IDYES};
    EXPECT_TRUE(view->QueryClose());
    EXPECT_EQ(files.openedWith.size(), dialogs);
    EXPECT_NE(ReadFile(kax), before);
    EXPECT_EQ(ReadFile(red), redText);
}

// The toolkit's own save chooser: a name typed with one of the dialog's extensions, over the
// pre-filled stem or in full, is the file written, in that extension's format.
TEST_F(Editor, SaveAsWritesATypedExtensionUnderThatNameAndInItsFormat)
{
    std::string const scene = RedScene("red.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start({scene}));
    struct Case {
        char const *typed;
        bool whole; // the whole pre-filled name selected first, else only its stem (as it opens)
    } const cases[] = {{"blue.kax", false}, {"green.kax", true}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.typed);
        int step = 0;
        wxTimer timer;
        // The chooser has the keys while it is up; Escape ends it should the name not be taken.
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
            wxUIActionSimulator keys;
            switch (step++) {
            case 3:
                if (c.whole)
                    keys.Char('a', wxMOD_CONTROL);
                keys.Text(c.typed);
                break;
            case 4: keys.Char(WXK_RETURN); break;
            case 20: keys.Char(WXK_ESCAPE); break;
            default: break;
            }
        });
        timer.Start(400);
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
        timer.Stop();
        std::string const written = kaxtest::TestPath(c.typed);
        EXPECT_EQ(view->GetScenePath(), written);
        EXPECT_FALSE(fs::exists(written + ".kac"));
        std::string const text = ReadFile(written);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("StdPerspectiveSceneBox"), std::string::npos); // enciphered
    }
}

// While a question or a message box is up, the view behind it still shows the scene whole: the
// cube stays in front of the background.
TEST_F(Editor, TheSceneKeepsItsShapesBehindAMessageBox)
{
    kaxtest::WindowManager manager;
    ASSERT_TRUE(kaxtest::WindowManager::Running()) << "openbox (installed by tools/setup.sh) did not start";
    ASSERT_TRUE(Start());
    CRect rect;
    view->GetClientRect(&rect);
    int const cx = rect.Width() / 2, cy = rect.Height() / 2;
    ASSERT_TRUE(kaxui::pumpUntil([&] { return screenAt(view->m_hWnd, cx, cy) != screenAt(view->m_hWnd, 2, 2); }, 10000));
    COLORREF const cube = screenAt(view->m_hWnd, cx, cy);
    std::vector<COLORREF> behind;
    answers.whileUp = [&] {
        // The box goes to the screen's far corner, off the cube, and the view repaints behind it.
        for (wxWindow *w : wxTopLevelWindows)
            if (auto *box = dynamic_cast<wxDialog *>(w); box && box->IsModal())
                box->Move(wxGetDisplaySize().x - box->GetSize().x, wxGetDisplaySize().y - box->GetSize().y);
        kaxui::pumpUntil([] { return false; }, 300);
        view->Invalidate(FALSE);
        kaxui::pumpUntil([] { return false; }, 300);
        behind.push_back(screenAt(view->m_hWnd, cx, cy));
    };
    // New's save question, after a change.
    view->SendMessage(WM_KAX_REDRAW);
    answers.queue = {IDCANCEL};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_NEW_SCENE);
    // An import that fails.
    kaxCoreKernel *kernel = PeekKernel();
    kernel->SetFocus(kernel->RefRoot()->RefChildren()[0]);
    view->ImportShapeFile(kaxtest::TestPath("nothing.unknown").c_str());
    answers.whileUp = nullptr;
    ASSERT_EQ(behind.size(), 2u);
    for (COLORREF seen : behind)
        EXPECT_EQ(seen, cube) << std::hex << seen << " " << cube;
}

// The save question comes only after a change; Yes saves a named scene in place.
TEST_F(Editor, TheSaveQuestionFollowsTheModifiedFlag)
{
    std::string const scene = RedScene("flag.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start({scene}));
    FileAnswers files;
    CDocument *document = view->GetDocument();
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(view->QueryClose());
    EXPECT_TRUE(answers.texts.empty());

    // Turning the scene by its timer is no change; a box moved or reshaped is.
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    kaxui::pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(document->IsModified());
    cube->GlobalMove(kadVector3(0.5f, 0, 0));
    EXPECT_TRUE(document->IsModified());
    answers.queue = {IDCANCEL};
    EXPECT_FALSE(view->QueryClose());
    EXPECT_TRUE(answers.Shown(IDS_ASK_SAVE));

    // Save clears it; Yes after an edit writes the scene's own file.
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE);
    EXPECT_FALSE(document->IsModified());
    kernel->SetFocus(cube);
    kaxPopupMenuEvent event(view->RefKernelWindow(), 0, ID_POPUP_CUBE, nullptr, nullptr);
    EXPECT_TRUE(view->OnPopupCommand(event));
    EXPECT_TRUE(document->IsModified());
    std::string const before = ReadFile(scene);
    answers.texts.clear();
    answers.queue = {IDYES};
    EXPECT_TRUE(view->QueryClose());
    EXPECT_TRUE(files.openedWith.empty());
    EXPECT_NE(ReadFile(scene), before);
    EXPECT_FALSE(document->IsModified());

    // A dialog that changed the scene sets it; New and Open clear it.
    view->SendMessage(WM_KAX_REDRAW);
    EXPECT_TRUE(document->IsModified());
    answers.queue = {IDNO};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_NEW_SCENE);
    EXPECT_FALSE(document->IsModified());
    view->SendMessage(WM_KAX_INVALIDATE);
    answers.queue = {IDNO};
    view->OpenScene(scene.c_str());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(view->GetScenePath(), scene);
}

TEST_F(Editor, HelpHandsTheDocumentToTheDesktopsOpener)
{
    ASSERT_TRUE(Start());
    fs::create_directories(install / "Help");
    std::string const document = (install / "Help" / "vistadoc.pdf").string();
    std::ofstream(document) << "%PDF-1.4";
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_HELP_GUIDE);
    EXPECT_EQ(answers.opened, std::vector<std::string>{document});
    EXPECT_TRUE(answers.texts.empty());

    // An opener that cannot start, and a missing document: the failure has its text.
    answers.openerWorks = false;
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_HELP_GUIDE);
    fs::remove(document);
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_HELP_GUIDE);
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_TRUE(answers.Shown(IDS_HELP_FAILED));
    EXPECT_STRNE(EditorString(IDS_HELP_FAILED), "");
    EXPECT_EQ(answers.opened.size(), 2u);
    // Both boxes name the document where it was looked for, whole (on lines of the box's width).
    for (std::string text : answers.texts) {
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        EXPECT_NE(text.find(document), std::string::npos) << text;
    }
}

// The desktop's opener may take a while to find that no program opens the document; meanwhile the
// window is not frozen (its paints and timers go on, under the busy cursor).
TEST_F(Editor, HelpWaitsForTheOpenerWithoutFreezingTheWindow)
{
    ASSERT_TRUE(Start());
    // An opener that gives up after a second, as xdg-open does on a desktop without a PDF reader.
    HelpWithOpener("sleep 1\nexit 3\n");
    int ticks = 0;
    bool busy = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        ++ticks;
        busy = busy || wxIsBusy();
    });
    timer.Start(50);
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_HELP_GUIDE);
    timer.Stop();
    RestorePath();
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(wxIsBusy());
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.Shown(IDS_HELP_FAILED));
}

// A file of a kind no filter reads is named as it was chosen, never as a file of another name;
// for a packed VRML file named "*.wrz" the box says how to have it read.
TEST_F(Editor, AnImportOfAnUnlistedNameKeepsTheNameAndExplainsWrz)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    kaxShape *shape = cube->RefShape();
    struct Case {
        char const *name;
        unsigned cause;
    } const cases[] = {{"quad.wrz", IDS_IMPORT_WRZ}, {"QUAD2.WRZ", IDS_IMPORT_WRZ}, {"quad.obj", IDS_IMPORT_NO_FILTER}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        std::string const chosen = kaxtest::TestPath(c.name);
        std::ofstream(chosen) << "#VRML V2.0 utf8\n";
        answers.texts.clear();
        FileAnswers files;
        files.paths = {{chosen, 1}}; // under the VRML filter
        kernel->SetFocus(cube);
        view->ImportShape();
        ASSERT_EQ(answers.texts.size(), 1u);
        std::string text = answers.texts[0];
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        EXPECT_NE(text.find(chosen), std::string::npos) << text;
        EXPECT_EQ(text.find(".wrl/"), std::string::npos);
        EXPECT_TRUE(answers.Shown(c.cause));
        EXPECT_EQ(cube->RefShape(), shape);
    }
    EXPECT_NE(std::string(EditorString(IDS_IMPORT_WRZ)).find("*.wrl.gz"), std::string::npos);
}

// A path of 230 characters does not widen the import box: it goes on lines of the box's width,
// and the file's name shows whole.
TEST_F(Editor, ALongPathInTheImportBoxIsWrappedAndKeepsTheFileName)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    fs::path folder = kaxtest::TestFolder();
    while (folder.string().size() < 200)
        folder /= "a-folder-with-a-rather-long-name";
    fs::create_directories(folder);
    std::string const broken = (folder / "the-shape-that-breaks.thr").string();
    ASSERT_GE(broken.size(), 230u);
    std::ofstream(broken) << "earlier";
    kernel->SetFocus(cube);
    EXPECT_TRUE(view->ImportShapeFile(broken.c_str()));
    ASSERT_EQ(answers.texts.size(), 1u);
    std::string const text = answers.texts[0];
    size_t widest = 0;
    bool nameWhole = false;
    for (size_t at = 0; at <= text.size();) {
        size_t const end = std::min(text.find('\n', at), text.size());
        std::string const line = text.substr(at, end - at);
        widest = std::max(widest, wxString::FromUTF8(line.c_str()).length());
        nameWhole = nameWhole || line.find("the-shape-that-breaks.thr") != std::string::npos;
        at = end + 1;
    }
    EXPECT_LE(widest, size_t(kMessagePathWidth));
    EXPECT_TRUE(nameWhole) << text;
    std::string joined = text;
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    EXPECT_NE(joined.find(broken), std::string::npos);
}

// Saving shows the toolkit's busy cursor while the file is written (no message loop runs then).
bool g_busyWhileWriting = false;
size_t BusyWrite(void const *data, size_t size, size_t count, std::FILE *file)
{
    g_busyWhileWriting = g_busyWhileWriting || wxIsBusy();
    return std::fwrite(data, size, count, file);
}

TEST_F(Editor, SavingShowsTheBusyCursor)
{
    std::string const scene = RedScene("busy.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start({scene}));
    g_busyWhileWriting = false;
    kaxCipherFile::SetWriteFunction(&BusyWrite);
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE);
    kaxCipherFile::SetWriteFunction(nullptr);
    EXPECT_TRUE(g_busyWhileWriting);
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(answers.texts.empty());
}

// The work after a file dialog (here Save As): the view is painted again before it starts, so
// that the dialog's picture does not stay on it, and the busy cursor shows while it runs.
int g_viewPaints = 0;
HWND g_paintedView = nullptr;
kaxui::MessageFilter g_nextFilter = nullptr;
bool CountViewPaints(MSG *msg)
{
    if (msg->message == WM_PAINT && msg->hwnd == g_paintedView)
        ++g_viewPaints;
    return g_nextFilter && g_nextFilter(msg);
}
int g_paintsBeforeWriting = -1;
size_t PaintedWrite(void const *data, size_t size, size_t count, std::FILE *file)
{
    if (g_paintsBeforeWriting < 0)
        g_paintsBeforeWriting = g_viewPaints;
    g_busyWhileWriting = g_busyWhileWriting || wxIsBusy();
    return std::fwrite(data, size, count, file);
}

TEST_F(Editor, SaveAsRepaintsTheWindowAndShowsTheBusyCursorForItsWork)
{
    ASSERT_TRUE(Start());
    g_paintedView = view->m_hWnd;
    g_nextFilter = kaxui::setMessageFilter(&CountViewPaints);
    int paintsAtDialog = -1;
    std::string const path = kaxtest::TestPath("after.kac");
    AfxSetFileDialogAnswer([&](CFileDialog &, std::string &chosen, int &) {
        // The chooser's window lay over the view.
        view->Invalidate(FALSE);
        paintsAtDialog = g_viewPaints;
        chosen = path;
        return true;
    });
    g_busyWhileWriting = false;
    g_paintsBeforeWriting = -1;
    kaxCipherFile::SetWriteFunction(&PaintedWrite);
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
    kaxCipherFile::SetWriteFunction(nullptr);
    AfxSetFileDialogAnswer(nullptr);
    kaxui::setMessageFilter(g_nextFilter);
    EXPECT_EQ(view->GetScenePath(), path);
    EXPECT_GT(g_paintsBeforeWriting, paintsAtDialog);
    EXPECT_TRUE(g_busyWhileWriting);
    EXPECT_FALSE(wxIsBusy());
}

// Open and Import, after their file dialogs, as Save As above: their work (the opened scene going
// in, the shape file being read) comes after the view was painted again, under the busy cursor.
struct WorkWatch {
    bool seen = false;
    bool busy = false;
    int paints = -1;
    void Note()
    {
        if (!seen) {
            seen = true;
            busy = wxIsBusy();
            paints = g_viewPaints;
        }
    }
    bool Accept(kaxEvent const &)
    {
        Note();
        return true;
    }
};
WorkWatch *g_workWatch = nullptr;
void NoteWork()
{
    if (g_workWatch)
        g_workWatch->Note();
}

TEST_F(Editor, OpenAndImportRepaintTheWindowAndShowTheBusyCursorForTheirWork)
{
    std::string const scene = RedScene("opened.kac");
    ASSERT_FALSE(scene.empty());
    // The shape is read by a filter that lets the test look on while it reads.
    fs::copy_file(std::string(LULOSPIN_TEST_FILTER_DIR) + "/watch.so", install / "Lib" / "IO" / "watch.so");
    std::string const shape = kaxtest::TestPath("shape.wat");
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    ASSERT_TRUE(view->ExportShapeFile(kernel->RefRoot()->RefChildren()[0], kaxtest::TestPath("shape.kas").c_str()));
    fs::copy_file(kaxtest::TestPath("shape.kas"), shape);
    // Held open here, the library the editor loads is this one.
    void *filter = dlopen((install / "Lib" / "IO" / "watch.so").c_str(), RTLD_NOW);
    ASSERT_NE(filter, nullptr) << dlerror();
    auto **probe = reinterpret_cast<void (**)()>(dlsym(filter, "TestFilterProbe"));
    ASSERT_NE(probe, nullptr);
    *probe = &NoteWork;
    g_paintedView = view->m_hWnd;
    g_nextFilter = kaxui::setMessageFilter(&CountViewPaints);
    struct Case {
        char const *name;
        std::string chosen;
        std::function<void()> run;
    } const cases[] = {
        {"open", scene, [&] { AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_OPEN_SCENE); }},
        {"import", shape,
         [&] {
             kernel->SetFocus(kernel->RefRoot()->RefChildren()[0]);
             view->ImportShape();
         }},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        int paintsAtDialog = -1;
        AfxSetFileDialogAnswer([&](CFileDialog &, std::string &path, int &) {
            // The chooser's window lay over the view.
            view->Invalidate(FALSE);
            paintsAtDialog = g_viewPaints;
            path = c.chosen;
            return true;
        });
        WorkWatch watch;
        g_workWatch = &watch;
        // The opened scene goes in through the kernel's operations.
        kaxGenericHandler hook(&watch, &WorkWatch::Accept);
        kaxGenericHandler *const viewHook = kernel->RefOpHookHandler();
        kernel->SetOpHookHandler(&hook);
        c.run();
        kernel->SetOpHookHandler(viewHook);
        g_workWatch = nullptr;
        AfxSetFileDialogAnswer(nullptr);
        ASSERT_TRUE(watch.seen);
        EXPECT_GT(watch.paints, paintsAtDialog);
        EXPECT_TRUE(watch.busy);
        EXPECT_FALSE(wxIsBusy());
    }
    *probe = nullptr;
    dlclose(filter);
    kaxui::setMessageFilter(g_nextFilter);
    EXPECT_EQ(view->GetScenePath(), scene);
    EXPECT_TRUE(answers.texts.empty());
}

TEST_F(Editor, AFailedSaveIsReportedAndTheEarlierFileStays)
{
    std::string const scene = RedScene("kept.kac");
    ASSERT_FALSE(scene.empty());
    std::string const before = ReadFile(scene);
    ASSERT_TRUE(Start({scene}));
    kaxCipherFile::SetWriteFunction(&FailingWrite);
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE);
    kaxCipherFile::SetWriteFunction(nullptr);
    EXPECT_TRUE(answers.Shown(IDS_SAVE_FAILED));
    EXPECT_EQ(ReadFile(scene), before);
}

// A failed Save As to a new name tells of no earlier file, since there was none.
TEST_F(Editor, AFailedSaveAsToANewNameClaimsNoEarlierFile)
{
    ASSERT_TRUE(Start());
    std::string const scene = kaxtest::TestPath("new.kac");
    FileAnswers files;
    files.paths = {{scene, 1}};
    kaxCipherFile::SetWriteFunction(&FailingWrite);
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
    kaxCipherFile::SetWriteFunction(nullptr);
    EXPECT_EQ(answers.texts, std::vector<std::string>{EditorString(IDS_SAVE_FAILED_NEW)});
    EXPECT_FALSE(fs::exists(scene));
    EXPECT_EQ(view->GetScenePath(), "");
}

// Names as long as the folder takes (255 bytes, or 85 Korean characters): the scene is saved
// with Save As and Save, its shape exported and its HTML page written beside it. A scene of 255
// bytes has no page: the page's name would be one byte longer than any name.
TEST_F(Editor, ScenesShapesAndPagesAreSavedUnderTheLongestNames)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    std::string korean;
    for (int i = 0; i < 81; ++i)
        korean += "\xEC\x9E\xA5"; // U+C7A5
    struct Case {
        std::string base; // the name without its extension
        bool page;
    } const cases[] = {
        {std::string(251, 's'), false}, // scene and shape 255 bytes
        {std::string(250, 'p'), true},  // page 255 bytes
        {std::string(229, 'q'), true},  // scene 233 bytes
        {korean, true},                 // 85 characters: scene and shape 247 bytes, page 248
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.base.size());
        answers.texts.clear();
        std::string const scene = kaxtest::TestPath(c.base + ".kac");
        std::string const shape = kaxtest::TestPath(c.base + ".kas");
        std::string const page = kaxtest::TestPath(c.base + ".html");
        {
            FileAnswers files;
            files.paths = {{scene, 1}, {shape, 1}};
            AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
            EXPECT_EQ(view->GetScenePath(), scene);
            kernel->SetFocus(cube);
            view->ExportShape();
        }
        EXPECT_NE(ReadFile(scene).find("StdPerspectiveSceneBox"), std::string::npos);
        EXPECT_NE(ReadFile(shape).find("<KAS /1.0"), std::string::npos);
        std::ofstream(scene, std::ios::trunc) << "earlier";
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE);
        EXPECT_NE(ReadFile(scene).find("StdPerspectiveSceneBox"), std::string::npos);
        answers.queue = {IDNO}; // the scene is saved already
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_HTML);
        if (c.page) {
            EXPECT_NE(ReadFile(page).find("VALUE=\"" + c.base + ".kac\""), std::string::npos);
            EXPECT_EQ(answers.texts.size(), 1u); // the question only
        } else {
            EXPECT_TRUE(answers.Shown(IDS_HTML_FAILED));
        }
        // No new file is left beside them.
        for (auto const &entry : fs::directory_iterator(fs::path(scene).parent_path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

TEST_F(Editor, ShapesGoOutAndComeBackThroughTheFilterLibrary)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    unsigned const corners = cube->RefShape()->Positions().GetLength();
    std::string const kas = kaxtest::TestPath("cube.kas");
    {
        FileAnswers files;
        files.paths = {{kas, 1}};
        kernel->SetFocus(cube);
        view->ExportShape();
    }
    ASSERT_NE(ReadFile(kas).find("<KAS /1.0"), std::string::npos);

    cube->SetShape(CreateOrb(8));
    {
        // The import dialog opens with the filter and extension of the import before.
        FileAnswers files;
        files.paths = {{kas, 4}, {kas, 4}};
        kernel->SetFocus(cube);
        view->ImportShape();
        EXPECT_EQ(cube->RefShape()->Positions().GetLength(), corners);
        kernel->SetFocus(cube);
        view->ImportShape();
        ASSERT_EQ(files.openedWith.size(), 2u);
        EXPECT_EQ(files.openedWith[0], 0);
        EXPECT_EQ(files.defaultExtensions[0], "wrl");
        EXPECT_EQ(files.openedWith[1], 4);
        EXPECT_EQ(files.defaultExtensions[1], "kas");
    }

    // A library that throws, and a name no library serves: the shape stays, the user is told.
    kernel->SetFocus(cube);
    kaxShape *shape = cube->RefShape();
    std::string const broken = kaxtest::TestPath("broken.thr");
    std::ofstream(broken) << "earlier";
    for (std::string const &path : {broken, kaxtest::TestPath("cube.unknown")}) {
        answers.texts.clear();
        EXPECT_TRUE(view->ImportShapeFile(path.c_str()));
        EXPECT_EQ(cube->RefShape(), shape) << path;
        EXPECT_TRUE(answers.Shown(IDS_IMPORT_STOPPED)) << path;
    }
    answers.texts.clear();
    EXPECT_TRUE(view->ExportShapeFile(cube, broken.c_str()));
    EXPECT_EQ(ReadFile(broken), "earlier");
    EXPECT_TRUE(answers.Shown(IDS_EXPORT_FAILED));
}

TEST_F(Editor, TheHtmlPageNamesTheSavedScene)
{
    std::string const scene = RedScene("page & <demo>.kac");
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(Start({scene}));
    std::string const page = kaxtest::TestPath("page & <demo>.html");
    answers.queue = {IDNO}; // the scene is saved already
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_HTML);
    EXPECT_NE(ReadFile(page).find("VALUE=\"page &amp; &lt;demo&gt;.kac\""), std::string::npos);

    // An existing page is replaced only after Yes.
    std::ofstream(page) << "old page";
    answers.queue = {IDNO, IDNO};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_HTML);
    EXPECT_EQ(ReadFile(page), "old page");
    answers.queue = {IDNO, IDYES};
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_HTML);
    EXPECT_NE(ReadFile(page).find("<html>"), std::string::npos);
}

TEST_F(Editor, MoveModeDragsTheFocusBoxAndEditModeLeavesTheMouseToTheKernel)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    CRect rect;
    view->GetClientRect(&rect);
    int const cx = rect.Width() / 2, cy = rect.Height() / 2;

    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_MODE_MOVE);
    EXPECT_EQ(static_cast<CMainFrame *>(AfxGetMainWnd())->GetDragMode(), 2);
    kernel->SetFocus(cube);
    float const x0 = cube->GetPosition().X();
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cx + 30, cy));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cx + 30, cy));
    EXPECT_GT(cube->GetPosition().X(), x0 + 0.1f);
    EXPECT_NEAR(cube->GetPosition().Y(), 0, 0.05f);
    EXPECT_EQ(kernel->RefFocus(), cube); // the kernel saw none of it

    // In the edit mode the same press goes to the kernel, which picks what lies under it.
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_MODE_EDIT);
    float const x1 = cube->GetPosition().X();
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(kernel->RefFocus(), nullptr);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
    EXPECT_FLOAT_EQ(cube->GetPosition().X(), x1);
}

TEST_F(Editor, PopupEntriesEditTheFocusBoxShape)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    kernel->SetFocus(cube);

    // The editor's four entries come first in the kernel's menu.
    kaxPopupMenu menu(view->RefKernelWindow());
    bool proceed = true;
    CVEGA1stView::PopupHook(menu, 0, 0, proceed);
    ASSERT_EQ(menu.GetPopupMenuSize(), 4u);
    EXPECT_EQ(menu.SearchHandleID(1), static_cast<unsigned long>(ID_POPUP_MATERIAL));
    EXPECT_TRUE(proceed);

    auto choose = [&](unsigned long id, bool axis = false) {
        kernel->SetFocus(cube);
        kaxPopupMenuEvent event(view->RefKernelWindow(), 0, id, nullptr, nullptr);
        return axis ? view->OnAxisCommand(event) : view->OnPopupCommand(event);
    };
    float const size = cube->RefShape()->GetMaxPos().X() - cube->RefShape()->GetMinPos().X();
    kadMatrix44 const placement = cube->GetMatrix();
    EXPECT_TRUE(choose(ID_POPUP_SCALE_50));
    EXPECT_TRUE(choose(ID_POPUP_SCALE_50));
    EXPECT_FLOAT_EQ(cube->RefShape()->GetMaxPos().X() - cube->RefShape()->GetMinPos().X(), size / 4);
    EXPECT_EQ(cube->GetMatrix(), placement);

    EXPECT_TRUE(choose(ID_POPUP_SPHERE));
    EXPECT_GT(cube->RefShape()->Positions().GetLength(), 8u);
    EXPECT_TRUE(choose(ID_POPUP_CUBE));
    kaxShape before(*cube->RefShape());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(choose(ID_POPUP_SIDETURN, true));
    for (unsigned i = 0; i < before.Positions().GetLength(); ++i)
        EXPECT_EQ(cube->RefShape()->Positions()[i], before.Positions()[i]);

    // Without a focus box the editor adds nothing.
    kernel->SetFocus(nullptr);
    kaxPopupMenu empty(view->RefKernelWindow());
    CVEGA1stView::PopupHook(empty, 0, 0, proceed);
    EXPECT_EQ(empty.GetPopupMenuSize(), 0u);
}

// Alt+F and F10 open the File menu while the view has the keys.
TEST_F(Editor, AltFAndF10OpenTheFileMenu)
{
    ASSERT_TRUE(Start());
    auto *wxframe = dynamic_cast<wxFrame *>(wxGetTopLevelParent(kaxui::clientWidget(AfxGetMainWnd()->m_hWnd)));
    ASSERT_NE(wxframe, nullptr);
    wxMenuBar *shown = wxframe->GetMenuBar();
    ASSERT_NE(shown, nullptr);
    for (auto const &[key, alt] : {std::pair<UINT, bool>{'F', true}, {VK_F10, false}}) {
        SCOPED_TRACE(key);
        view->SendMessage(WM_SYSKEYDOWN, key, alt ? (1L << 29) : 0);
        EXPECT_TRUE(kaxui::pumpUntil([&] { return gtk_widget_get_mapped(shown->GetMenu(0)->m_menu) != 0; }, 3000));
        gtk_menu_shell_deactivate(shown->m_widget);
        kaxui::pumpUntil([] { return false; }, 100);
    }
}

TEST_F(Editor, TheMenuFollowsModeSpeedAndTheSceneTurningBoxes)
{
    ASSERT_TRUE(Start());
    auto *frame = static_cast<CMainFrame *>(AfxGetMainWnd());
    EXPECT_EQ(frame->GetDragMode(), 0);
    EXPECT_EQ(frame->GetSpeedCommand(), static_cast<UINT>(ID_SPEED_NORMAL));
    // The default scene has no counter and toggle: the Rotation items are grayed.
    EXPECT_FALSE(frame->AreTurningControlsEnabled());
    CMenu *bar = frame->GetMenu();
    ASSERT_NE(bar, nullptr);
    CMenu *rotation = bar->GetSubMenu(2);
    ASSERT_NE(rotation, nullptr);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(rotation->m_hMenu), 2);
    EXPECT_TRUE(rotation->GetMenuState(ID_ROTATION_START, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(rotation->GetMenuState(ID_SPEED_FAST, MF_BYCOMMAND) & MF_GRAYED);
    CMenu *mode = bar->GetSubMenu(3);
    frame->SendMessage(WM_COMMAND, ID_MODE_ROTATE);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(mode->m_hMenu), 3);
    EXPECT_TRUE(mode->GetMenuState(ID_MODE_ROTATE, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(mode->GetMenuState(ID_MODE_EDIT, MF_BYCOMMAND) & MF_CHECKED);
}

namespace {

// The install folder's box library as a folder of its own: the build's plug-ins and the test
// box that turns itself while the scene's toggle is on.
void AddTurningBox(fs::path const &install)
{
    fs::remove(install / "BoxLib");
    fs::create_directories(install / "BoxLib");
    for (auto const &entry : fs::directory_iterator(fs::path(KAX_STAGE_DIR) / "BoxLib"))
        fs::create_symlink(entry.path(), install / "BoxLib" / entry.path().filename());
    fs::copy_file(std::string(LULOSPIN_TEST_BOX_DIR) + "/TurningTestBox.so", install / "BoxLib" / "TurningTestBox.so");
}

// Every pixel of the view, drawn now.
std::vector<std::uint8_t> ViewFrame(CVEGA1stView *view)
{
    kaxWindow *window = view->RefKernelWindow();
    CRect rect;
    view->GetClientRect(&rect);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(rect.Width()) * rect.Height() * 4);
    if (!window || pixels.empty() || !window->Attach(nullptr, false))
        return {};
    {
        kaxDraw draw(window);
        draw.SetKernel(PeekKernel());
        draw.Draw();
    }
    glFinish();
    glReadPixels(0, 0, rect.Width(), rect.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    window->Detach();
    return pixels;
}

// E on a picked box opens the scale dialog ready for typing: the dialog is the active window and
// its first control has the keys, for this program and for the toolkit.
TEST_F(Editor, ADialogOpensWithTheKeysOnItsFirstControl)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    AfxGetMainWnd()->SetForegroundWindow();
    view->SetFocus();
    kaxui::pumpUntil([] { return false; }, 200);
    bool shown = false, active = false, first = false, toolkit = false;
    AfxSetDialogHook([&](CDialog &d) {
        shown = true;
        active = ::GetForegroundWindow() == d.m_hWnd;
        HWND const focus = ::GetFocus();
        first = focus && focus == d.GetDlgItem(IDC_SCALE_X)->m_hWnd;
        wxWindow *inside = wxWindow::FindFocus();
        toolkit = inside && wxGetTopLevelParent(inside) == wxGetTopLevelParent(kaxui::clientWidget(d.m_hWnd));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    kernel->RefPickManager().SetPickMode(KAX_PICK_BOX);
    kernel->SetFocus(cube);
    view->SendMessage(WM_KEYUP, 'E', 0);
    AfxSetDialogHook(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(active);
    EXPECT_TRUE(first);
    EXPECT_TRUE(toolkit);
}

namespace {

// A click of the pointer on a window's middle, through the X server, as a person makes it.
void ClickOn(CWnd *control)
{
    CRect r;
    control->GetWindowRect(&r);
    wxUIActionSimulator mouse;
    mouse.MouseMove(r.CenterPoint().x, r.CenterPoint().y);
    kaxui::pumpUntil([] { return false; }, 150);
    mouse.MouseClick();
    kaxui::pumpUntil([] { return false; }, 300);
}

// Whether the window has the keys for this program and for the toolkit.
bool HasTheKeys(HWND hwnd)
{
    wxWindow *widget = kaxui::clientWidget(hwnd);
    wxWindow *inside = wxWindow::FindFocus();
    return ::GetFocus() == hwnd && widget && inside && (inside == widget || widget->IsDescendant(inside));
}

} // namespace

// E again after the scale dialog was worked with the mouse and closed: the keys are back on the
// view, so that E typed on the keyboard opens the dialog again, with the keys on its first field
// again, not on the button clicked last time.
TEST_F(Editor, TheScaleDialogOpensWithTheKeysOnItsFirstFieldEveryTime)
{
    kaxtest::WindowManager manager;
    ASSERT_TRUE(kaxtest::WindowManager::Running()) << "openbox (installed by tools/setup.sh) did not start";
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    kernel->RefPickManager().SetPickMode(KAX_PICK_BOX);
    AfxGetMainWnd()->SetForegroundWindow();
    view->SetFocus();
    ASSERT_TRUE(kaxui::pumpUntil([&] { return HasTheKeys(view->m_hWnd); }, 3000));
    int round = 0;
    bool firstField[2] = {false, false};
    AfxSetDialogHook([&](CDialog &d) {
        HWND const x = d.GetDlgItem(IDC_SCALE_X)->m_hWnd;
        firstField[round] = kaxui::pumpUntil([&] { return HasTheKeys(x); }, 3000);
        if (round++ == 0) {
            d.GetDlgItem(IDC_SCALE_X)->SetWindowText("3");
            ClickOn(d.GetDlgItem(IDOK));
            ClickOn(d.GetDlgItem(IDCANCEL));
        }
        if (::IsWindow(d.m_hWnd))
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    kernel->SetFocus(cube);
    view->SendMessage(WM_KEYUP, 'E', 0);
    ASSERT_EQ(round, 1);
    EXPECT_TRUE(kaxui::pumpUntil([&] { return HasTheKeys(view->m_hWnd); }, 3000));
    kernel->SetFocus(cube);
    wxUIActionSimulator().Char('e');
    EXPECT_TRUE(kaxui::pumpUntil([&] { return round == 2; }, 5000));
    AfxSetDialogHook(nullptr);
    ASSERT_EQ(round, 2);
    EXPECT_TRUE(firstField[0]);
    EXPECT_TRUE(firstField[1]);
}

// Scene > Scene 환경 설정 opens the dialog active, with the keys in it, every time.
TEST_F(Editor, TheSceneEnvironmentDialogOpensActiveWithTheKeys)
{
    kaxtest::WindowManager manager;
    ASSERT_TRUE(kaxtest::WindowManager::Running()) << "openbox (installed by tools/setup.sh) did not start";
    ASSERT_TRUE(Start());
    kaxtest::ServerView server;
    CWnd *frame = AfxGetMainWnd();
    std::string const title = "\xED\x99\x98\xEA\xB2\xBD \xEC\x84\xA4\xEC\xA0\x95"; // "환경 설정"
    auto activeTitle = [&] { return server.Active() != None ? server.Title(server.Active()) : std::string(); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame->SetForegroundWindow();
        view->SetFocus();
        // The main window active first, as when the menu is used.
        kaxui::pumpUntil([&] { return !activeTitle().empty() && activeTitle() != title; }, 3000);
        kaxui::pumpUntil([] { return false; }, 500);
        frame->SendMessage(WM_COMMAND, ID_SCENE_ENV);
        auto *dialog = dynamic_cast<CSceneEnvDlg *>(CWnd::FromHandlePermanent(::FindWindowA(nullptr, title.c_str())));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(kaxui::pumpUntil([&] { return activeTitle() == title && server.HasKeys(server.Active()); }, 5000))
            << activeTitle();
        HWND const keys = ::GetFocus();
        EXPECT_TRUE(keys && ::IsChild(dialog->m_hWnd, keys));
        EXPECT_TRUE(kaxui::pumpUntil([&] { return HasTheKeys(::GetFocus()); }, 3000));
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    }
}

// After Material's texture file dialog closes, Material has the keys again, not the main window.
TEST_F(Editor, TheMaterialDialogHasTheKeysAfterItsTextureFileDialog)
{
    kaxtest::WindowManager manager;
    ASSERT_TRUE(kaxtest::WindowManager::Running()) << "openbox (installed by tools/setup.sh) did not start";
    ASSERT_TRUE(Start());
    kaxtest::ServerView server;
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    bool shown = false, active = false, keys = false;
    AfxSetDialogHook([&](CDialog &d) {
        if (!dynamic_cast<CColorDlg *>(&d)) {
            d.EndDialog(IDCANCEL);
            return;
        }
        shown = true;
        kaxui::pumpUntil([&] { return server.Active() != None && server.Title(server.Active()) == "Material"; }, 3000);
        // The toolkit's own chooser, ended with Escape once it is up.
        int step = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
            if (++step == 4)
                wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        timer.Start(400);
        CWnd *load = d.GetDlgItem(IDC_TEXTURE_LOAD_NORMAL);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXTURE_LOAD_NORMAL, BN_CLICKED), reinterpret_cast<LPARAM>(load->m_hWnd));
        timer.Stop();
        active = kaxui::pumpUntil(
            [&] { return server.Active() != None && server.Title(server.Active()) == "Material" && server.HasKeys(server.Active()); },
            5000);
        HWND const focus = ::GetFocus();
        keys = focus && (focus == d.m_hWnd || ::IsChild(d.m_hWnd, focus)) && HasTheKeys(focus);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MATERIAL_CLOSE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_MATERIAL_CLOSE)->m_hWnd));
    });
    kernel->SetFocus(cube);
    view->SendMessage(WM_KEYUP, 'C', 0);
    AfxSetDialogHook(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(active);
    EXPECT_TRUE(keys);
}

TEST_F(Editor, TheScaleCommandRunsTheScaleDialogOnTheFocusBox)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    auto scaleX = [&] {
        float x, y, z;
        kadQuaternion r;
        cube->GetScale(x, y, z, r);
        return x;
    };
    // Opens the dialog from the box's pop-up item; `steps` works it and closes it.
    auto run = [&](std::function<void(CDialog &)> const &steps) {
        kernel->SetFocus(cube);
        bool shown = false;
        AfxSetDialogHook([&](CDialog &d) {
            shown = true;
            steps(d);
        });
        kaxPopupMenuEvent event(view->RefKernelWindow(), 0, ID_POPUP_SCALE_INPUT, nullptr, nullptr);
        EXPECT_TRUE(view->OnPopupCommand(event));
        AfxSetDialogHook(nullptr);
        EXPECT_TRUE(shown);
        EXPECT_EQ(kernel->RefFocus(), nullptr) << "the view clears the focus once the dialog is closed";
    };
    auto type = [](CDialog &d, char const *x) {
        d.GetDlgItem(IDC_SCALE_X)->SetFocus();
        d.GetDlgItem(IDC_SCALE_X)->SetWindowText(x);
        d.GetDlgItem(IDC_SCALE_Y)->SetFocus();
    };
    run([&](CDialog &d) {
        type(d, "2");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    EXPECT_FLOAT_EQ(scaleX(), 2.0f);
    // Closing without applying changes nothing.
    run([&](CDialog &d) {
        type(d, "5");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    EXPECT_FLOAT_EQ(scaleX(), 2.0f);
}

} // namespace

TEST_F(Editor, RollingTurnsTheSceneUntilItIsStopped)
{
    AddTurningBox(install);
    std::string const path = kaxtest::TestPath("turning.kac");
    {
        // Counter (the turning box, holding an off-centre cube) and toggle, switched off.
        kaxWin32CoreKernel maker;
        ASSERT_TRUE(maker.Initialize());
        auto *scene = dynamic_cast<kaxSimpleSceneBox *>(maker.CreateBoxInstance(StrPtr("StdPerspectiveSceneBox")));
        ASSERT_NE(scene, nullptr);
        kaxSimpleBox *counter = maker.CreateBoxInstance(StrPtr("TurningTestBox"));
        ASSERT_EQ(counter->GetClassName(), StrPtr("TurningTestBox"));
        counter->Compose(scene);
        counter->SetBoxName(StrPtr("RollingCounter"));
        counter->SetBoxInfo(StrPtr("Lulospin\\Name"), kaxString(StrPtr("RollingCounter")));
        kaxNumber const interval(0.05);
        counter->AddSlot(StrPtr("Interval"), &interval, StrPtr("Interval"));
        kaxSimpleBox *cube = maker.CreateBoxInstance(StrPtr("kaxSimpleBox"));
        cube->SetShape(CreateCube());
        cube->Compose(counter);
        cube->SingleLocalMove(kadVector3(1.5f, 0, 0));
        kaxSimpleBox *toggle = maker.CreateBoxInstance(StrPtr("kaxSimpleBox"));
        toggle->Compose(scene);
        toggle->SetBoxName(StrPtr("RollingToggle"));
        toggle->SetBoxInfo(StrPtr("Lulospin\\Name"), kaxString(StrPtr("RollingToggle")));
        kaxBoolean const off(false);
        toggle->AddSlot(StrPtr("Value"), &off, StrPtr("Value"));
        ASSERT_TRUE(maker.Save(scene, path.c_str(), true, nullptr));
        scene->Destroy();
    }
    ASSERT_TRUE(Start({path}));
    auto *frame = static_cast<CMainFrame *>(AfxGetMainWnd());
    EXPECT_TRUE(frame->AreTurningControlsEnabled());

    // Switched off: ticks come and go, the picture stays.
    std::vector<std::uint8_t> const still = ViewFrame(view);
    ASSERT_FALSE(still.empty());
    kaxui::pumpUntil([] { return false; }, 400);
    EXPECT_TRUE(ViewFrame(view) == still);

    // Start: the scene turns, frame after frame.
    frame->SendMessage(WM_COMMAND, ID_ROTATION_START);
    std::vector<std::uint8_t> turned;
    EXPECT_TRUE(kaxui::pumpUntil(
        [&] {
            turned = ViewFrame(view);
            return !turned.empty() && turned != still;
        },
        20000));
    std::vector<std::uint8_t> later;
    EXPECT_TRUE(kaxui::pumpUntil(
        [&] {
            later = ViewFrame(view);
            return !later.empty() && later != turned;
        },
        20000));

    // Stop: the picture stays where the turning left it.
    frame->SendMessage(WM_COMMAND, ID_ROTATION_STOP);
    kaxui::pumpUntil([] { return false; }, 100);
    std::vector<std::uint8_t> const stopped = ViewFrame(view);
    kaxui::pumpUntil([] { return false; }, 400);
    EXPECT_TRUE(ViewFrame(view) == stopped);
}

TEST_F(Editor, TheSceneEnvironmentCommandEditsTheRootBoxAndCloseChangesNothing)
{
    ASSERT_TRUE(Start());
    auto *frame = static_cast<CMainFrame *>(AfxGetMainWnd());
    kaxSimpleBox *root = PeekKernel()->RefRoot();
    auto shown = [] {
        HWND h = ::FindWindowA(nullptr, "\xED\x99\x98\xEA\xB2\xBD \xEC\x84\xA4\xEC\xA0\x95"); // "환경 설정"
        return dynamic_cast<CSceneEnvDlg *>(CWnd::FromHandlePermanent(h));
    };
    auto diffuse = [&] {
        auto const *light = dynamic_cast<kaxLight const *>(root->Gimme(StrPtr("HeadLight")));
        return light ? light->GetDiffuse() : kadColor(-1, -1, -1, -1);
    };
    frame->SendMessage(WM_COMMAND, ID_SCENE_ENV);
    CSceneEnvDlg *dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetScene(), root);

    // Moved and closed: the scene keeps its light, and the next opening shows the scene's value.
    kadColor const before = diffuse();
    CString shownBefore;
    dialog->GetDlgItemText(IDC_ENV_HEAD_DIFFUSE_EDIT, shownBefore);
    dialog->SendMessage(RICHSLIDER_MOVED, IDC_ENV_HEAD_DIFFUSE_SLIDER, 30);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(diffuse(), before);
    frame->SendMessage(WM_COMMAND, ID_SCENE_ENV);
    EXPECT_EQ(shown(), dialog); // the same dialog, shown again
    CString shownAgain;
    dialog->GetDlgItemText(IDC_ENV_HEAD_DIFFUSE_EDIT, shownAgain);
    EXPECT_EQ(shownAgain.str(), shownBefore.str());

    // Both backgrounds picked and applied: the view shows the new background.
    AfxSetDialogHook([](CDialog &picker) {
        picker.SetDlgItemText(IDC_PICKER_RED_EDIT, "0");
        picker.SetDlgItemText(IDC_PICKER_GREEN_EDIT, "51");
        picker.SetDlgItemText(IDC_PICKER_BLUE_EDIT, "255");
        picker.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    for (int swatch : {IDC_ENV_BACKGROUND1, IDC_ENV_BACKGROUND2})
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(swatch, STN_CLICKED),
                            reinterpret_cast<LPARAM>(dialog->GetDlgItem(swatch)->m_hWnd));
    AfxSetDialogHook(nullptr);
    dialog->SendMessage(RICHSLIDER_MOVED, IDC_ENV_HEAD_DIFFUSE_SLIDER, 30);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_TRUE(dialog->IsWindowVisible());
    auto const *upper = dynamic_cast<kaxColor const *>(root->Gimme(StrPtr("UpperBackgroundColor")));
    ASSERT_NE(upper, nullptr);
    EXPECT_FLOAT_EQ(static_cast<kadColor const &>(*upper).GetG(), 51 * 0.003921569f);
    EXPECT_NEAR(diffuse().GetR() + diffuse().GetG() + diffuse().GetB(), 0.9f, 1e-5);
    std::array<int, 3> const corner = Pixel(2, 2);
    EXPECT_NEAR(corner[0], 0, 1);
    EXPECT_NEAR(corner[1], 51, 1);
    EXPECT_NEAR(corner[2], 255, 1);

    // A new scene rebinds the dialog to the new root.
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW_SCENE);
    ASSERT_NE(PeekKernel()->RefRoot(), root);
    EXPECT_EQ(dialog->GetScene(), PeekKernel()->RefRoot());
}

TEST_F(Editor, MaterialCommandsEditTheFocusBoxOrTheSelection)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    kaxShape *shape = cube->RefShape();
    ASSERT_TRUE(shape && shape->Materials().GetLength() > 0);
    unsigned const main = shape->GetDefaultMaterial();
    ASSERT_LT(main, shape->Materials().GetLength());
    int opened = 0;
    bool focusBox = false;
    AfxSetDialogHook([&](CDialog &d) {
        auto *dialog = dynamic_cast<CColorDlg *>(&d);
        if (!dialog) {
            d.EndDialog(IDCANCEL);
            return;
        }
        ++opened;
        focusBox = dialog->EditMode() == 0;
        auto send = [&](int id, int code) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->m_hWnd));
        };
        d.SetDlgItemText(IDC_EDIT_RED, opened == 1 ? "255" : "0");
        send(IDC_EDIT_RED, EN_KILLFOCUS);
        send(IDC_MATERIAL_APPLY, BN_CLICKED);
        send(IDC_MATERIAL_CLOSE, BN_CLICKED);
    });
    // The kernel's pop-up entry edits the focus box, and no box keeps the focus afterwards.
    kernel->SetFocus(cube);
    kaxPopupMenuEvent event(view->RefKernelWindow(), 0, ID_POPUP_MATERIAL, nullptr, nullptr);
    EXPECT_TRUE(view->OnPopupCommand(event));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(focusBox);
    EXPECT_FLOAT_EQ(shape->Materials()[main].GetColor().GetR(), 1.0f);
    EXPECT_EQ(kernel->RefFocus(), nullptr);

    // The menu command edits the selection.
    kernel->RefSelectManager().Select(kaxPickElement(cube));
    view->SendMessage(WM_COMMAND, ID_POPUP_MATERIAL);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(focusBox);
    EXPECT_FLOAT_EQ(shape->Materials()[main].GetColor().GetR(), 0.0f);
    kernel->RefSelectManager().DeselectAll();
    AfxSetDialogHook(nullptr);
}
