// The editor run in the test's own process, on real windows: what its test programs share. The
// fixture makes a test install folder, starts the editor on it and answers its message boxes;
// FileAnswers answers its file dialogs. A failing case keeps a picture of the screen beside its
// files.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "EditorKernel.h"
#include "EditorStrings.h"
#include "VEGA1stView.h"
#include "afxdlgs.h"
#include "editor_test_support.h"
#include "kaxColor.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxSimpleSceneBox.h"
#include "kaxTestFolder.h"
#include "kaxUiToolkit.h"
#include "kaxWin32CoreKernel.h"
#include "kaxWindow.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Message boxes: each is recorded and answered with the next queued button (IDNO, then IDOK,
// when nothing is queued).
struct Answers : kaxui::Toolkit {
    std::vector<std::string> texts;
    std::deque<int> queue;
    // Documents handed to the desktop's opener; none is opened in a test.
    std::vector<std::string> opened;
    bool openerWorks = true;
    // The layer's own opener (xdg-open), for the cases that time it.
    bool realOpener = false;
    bool openDocument(std::string const &path, std::function<void()> failedLater) override
    {
        opened.push_back(path);
        return realOpener ? kaxui::Toolkit::openDocument(path, std::move(failedLater)) : openerWorks;
    }
    // When set, the toolkit's own box is shown; this runs from a timer once it has been up a
    // moment, and the box then ends with the queued answer.
    std::function<void()> whileUp;
    // A box whose text has this part is the toolkit's own, answered on the screen (by the case, as
    // a person would); its answer is the box's.
    std::string onScreen;
    int messageBox(wxWindow *parent, std::string const &text, std::string const &caption, long style,
                   char const *const *labels) override
    {
        texts.push_back(text);
        if (!onScreen.empty() && text.find(onScreen) != std::string::npos)
            return kaxui::Toolkit::messageBox(parent, text, caption, style, labels);
        int answer = queue.empty() ? IDNO : queue.front();
        if (!queue.empty())
            queue.pop_front();
        bool const yesNo = (style & wxYES_NO) != 0;
        int result = wxID_OK;
        switch (answer) {
        case IDYES: result = wxID_YES; break;
        case IDNO: result = yesNo ? wxID_NO : wxID_OK; break;
        case IDCANCEL: result = wxID_CANCEL; break;
        default: break;
        }
        if (whileUp) {
            int ticks = 0;
            wxTimer timer;
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
                if (++ticks != 8)
                    return;
                whileUp();
                for (wxWindow *w : wxTopLevelWindows)
                    if (auto *box = dynamic_cast<wxDialog *>(w); box && box->IsModal())
                        box->EndModal(result);
            });
            timer.Start(100);
            kaxui::Toolkit::messageBox(parent, text, caption, style, labels);
        }
        return result;
    }
    bool Shown(unsigned id) const { return ShownContaining(EditorString(id)); }
    bool ShownContaining(std::string const &part) const
    {
        for (std::string const &t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};


// A picture of the screen beside the files of a failing case.
struct ScreenOnFailure : testing::EmptyTestEventListener {
    void OnTestPartResult(testing::TestPartResult const &result) override
    {
        if (!result.failed() || taken)
            return;
        taken = true;
        std::string const command = "import -window root '" + kaxtest::TestPath("screen.png") + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "no screen picture\n");
    }
    void OnTestStart(testing::TestInfo const &) override { taken = false; }
    bool taken = false;
};

class Editor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool added = false;
        if (!added) {
            testing::UnitTest::GetInstance()->listeners().Append(new ScreenOnFailure);
            added = true;
        }
    }

    // A test install folder: the build's box library, and the test filters in Lib/IO.
    void SetUp() override
    {
        ASSERT_TRUE(kaxui::ensureToolkit());
        // The registry and the single-instance marks of this case alone.
        install = editortest::MakeTestInstall("lulo", runtime);
        fs::copy_file(std::string(LULOSPIN_TEST_FILTER_DIR) + "/kas.so", install / "Lib" / "IO" / "kas.so");
        fs::copy_file(std::string(LULOSPIN_TEST_FILTER_DIR) + "/throw.so", install / "Lib" / "IO" / "throw.so");
    }

    void TearDown() override
    {
        // The frame goes with its view, which ends the kernel.
        if (CWnd *frame = AfxGetMainWnd())
            frame->DestroyWindow();
        if (previous)
            kaxui::setToolkit(previous);
        std::error_code ignored;
        fs::remove_all(runtime, ignored);
    }

    // A scene file with a red background and one cube, made by a kernel of its own before the
    // editor starts.
    std::string RedScene(char const *name)
    {
        std::string const path = kaxtest::TestPath(name);
        kaxWin32CoreKernel maker;
        if (!maker.Initialize())
            return "";
        auto *scene = dynamic_cast<kaxSimpleSceneBox *>(maker.CreateBoxInstance(StrPtr("StdPerspectiveSceneBox")));
        if (!scene)
            return "";
        kaxColor red(1, 0, 0, 1);
        scene->Set(kaxSceneSlot::UpperBackgroundColor, &red);
        scene->Set(kaxSceneSlot::LowerBackgroundColor, &red);
        kaxSimpleBox *cube = maker.CreateBoxInstance(StrPtr("kaxSimpleBox"));
        cube->Compose(scene);
        bool const saved = maker.Save(scene, path.c_str(), true, nullptr);
        scene->Destroy();
        return saved ? path : "";
    }

    // Starts the editor in this process with the arguments; false when start-up refused.
    bool Start(std::vector<std::string> args = {})
    {
        if (!kaxui::ensureToolkit())
            return false;
        previous = kaxui::setToolkit(&answers);
        args.insert(args.begin(), "Lulospin");
        argv.clear();
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        arguments = std::move(args);
        if (!AfxWinInit(static_cast<int>(argv.size() - 1), argv.data()))
            return false;
        if (!AfxGetApp()->InitInstance())
            return false;
        view = CVEGA1stView::Current();
        // Let the frame come up and paint once.
        kaxui::pumpUntil([] { return false; }, 300);
        return view != nullptr;
    }

    // The colour at a point of the view, drawn now in the view's own OpenGL context.
    std::array<int, 3> Pixel(int x, int y)
    {
        kaxWindow *window = view->RefKernelWindow();
        std::uint8_t p[4] = {};
        if (!window || !window->Attach(nullptr, false))
            return {-1, -1, -1};
        {
            kaxDraw draw(window);
            draw.SetKernel(PeekKernel());
            draw.Draw();
        }
        glFinish();
        CRect rect;
        view->GetClientRect(&rect);
        glReadPixels(x, rect.Height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        window->Detach();
        return {p[0], p[1], p[2]};
    }

    // The help document in the install folder, and in place of the desktop's opener one of the
    // test's (the body of a shell script) first on the PATH, until RestorePath.
    std::string HelpWithOpener(char const *script)
    {
        fs::create_directories(install / "Help");
        std::string const document = (install / "Help" / "vistadoc.pdf").string();
        std::ofstream(document) << "%PDF-1.4";
        fs::path const bin = kaxtest::TestFolder() / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << script;
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
        answers.realOpener = true;
        return document;
    }
    void RestorePath() { setenv("PATH", savedPath.c_str(), 1); }

    // Runs the program as a process of its own; its exit code, or -1 when it did not end in time.
    int RunProgram(std::vector<std::string> args, int timeoutMs)
    {
        std::string const program = std::string(KAX_STAGE_DIR) + "/bin/Lulospin";
        args.insert(args.begin(), program);
        std::vector<char *> av;
        for (std::string &a : args)
            av.push_back(a.data());
        av.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, av.data(), environ) != 0)
            return -2;
        int status = 0;
        bool ended = false;
        kaxui::pumpUntil(
            [&] {
                ended = waitpid(pid, &status, WNOHANG) == pid;
                return ended;
            },
            timeoutMs);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }

    fs::path install;
    fs::path runtime;
    Answers answers;
    kaxui::Toolkit *previous = nullptr;
    std::vector<std::string> arguments;
    std::vector<char *> argv;
    CVEGA1stView *view = nullptr;
    std::string savedPath;
};

// Answers the file dialogs in turn with the given paths (and filter index), recording the index
// each one opened with; Cancel once they run out.
struct FileAnswers {
    std::deque<std::pair<std::string, int>> paths;
    std::vector<int> openedWith;
    std::vector<std::string> defaultExtensions;
    FileAnswers()
    {
        AfxSetFileDialogAnswer([this](CFileDialog &dialog, std::string &path, int &index) {
            openedWith.push_back(index);
            defaultExtensions.push_back(dialog.m_ofn.lpstrDefExt ? dialog.m_ofn.lpstrDefExt : "");
            if (paths.empty())
                return false;
            path = paths.front().first;
            index = paths.front().second;
            paths.pop_front();
            return true;
        });
    }
    ~FileAnswers() { AfxSetFileDialogAnswer(nullptr); }
};
} // namespace
