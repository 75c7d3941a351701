// The editor as a person meets it on a desktop: real windows under a window manager, real file
// choosers filled in and accepted on the screen, keys typed through the X server, and the pointer read as the
// X server shows it (its cursor's name or picture), not as the toolkit believes it to be.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <chrono>
#include <map>
#include <tuple>
#include <memory>
#include <thread>

#include "EditorSettings.h"
#include "MainFrm.h"
#include "Resource.h"
#include "ScaleDialogRes.h"
#include "VEGA1stDoc.h"
#include "kaxCipherFile.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxPickManager.h"
#include "kaxShapeUtil.h"
#include "uiTestSupport.h"
#include "editor_app_fixture.h"

// X11 names last: its macros must not meet the headers above.
#include "uiBoxAnswer.h"

#include <X11/extensions/Xfixes.h>

// GTK's calls for the chooser's buttons and the menu bar's menus.
extern "C" {
struct GtkAllocationRect {
    int x, y, width, height;
};
GtkWidget *gtk_dialog_get_widget_for_response(GtkWidget *dialog, int response);
GtkWidget *gtk_widget_get_toplevel(GtkWidget *widget);
int gtk_widget_translate_coordinates(GtkWidget *from, GtkWidget *to, int x, int y, int *toX, int *toY);
void gtk_widget_get_allocation(GtkWidget *widget, GtkAllocationRect *allocation);
void *gtk_widget_get_window(GtkWidget *widget);
void gdk_window_get_origin(void *window, int *x, int *y);
char *gtk_file_chooser_get_filename(GtkWidget *chooser);
char *gtk_file_chooser_get_current_folder(GtkWidget *chooser);
int gtk_file_chooser_set_filename(GtkWidget *chooser, char const *name);
int gtk_file_chooser_set_current_folder(GtkWidget *chooser, char const *folder);
void gtk_file_chooser_set_current_name(GtkWidget *chooser, char const *name);
int gtk_file_chooser_get_action(GtkWidget *chooser);
unsigned long gtk_file_chooser_dialog_get_type();
int g_type_check_instance_is_a(void *instance, unsigned long type);
int gtk_widget_get_visible(GtkWidget *widget);
void gtk_dialog_response(GtkWidget *dialog, int response);
void gtk_button_clicked(GtkWidget *button);
struct ListNode {
    void *data;
    ListNode *next, *prev;
};
ListNode *gtk_window_list_toplevels();
void g_list_free(ListNode *list);
void g_free(void *memory);
int gtk_widget_get_mapped(GtkWidget *widget);
void g_object_set_data(void *object, char const *key, void *data);
void *g_object_get_data(void *object, char const *key);
}

namespace {

// GTK's answers of the chooser's accept and cancel buttons.
constexpr int kGtkResponseAccept = -3;
constexpr int kGtkResponseCancel = -6;

// The pointer as the X server shows it, on a connection of the test's own.
class Pointer {
public:
    Pointer() : display_(XOpenDisplay(nullptr))
    {
        int event = 0, error = 0;
        usable_ = display_ && XFixesQueryExtension(display_, &event, &error);
    }
    ~Pointer()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    Pointer(Pointer const &) = delete;
    Pointer &operator=(Pointer const &) = delete;
    bool Usable() const { return usable_; }

    // What a cursor looks like: its name when it has one, else its picture.
    struct Shape {
        std::string name;
        int width = 0, height = 0;
        std::vector<unsigned long> pixels;
        bool operator==(Shape const &other) const
        {
            if (!name.empty() || !other.name.empty())
                return name == other.name;
            return width == other.width && height == other.height && pixels == other.pixels;
        }
        bool operator!=(Shape const &other) const { return !(*this == other); }
        std::string Describe() const
        {
            if (!name.empty())
                return name;
            // A short print of the picture tells two pictures of one size apart.
            unsigned long print = 1469598103u;
            for (unsigned long pixel : pixels)
                print = (print ^ pixel) * 16777619u % 4294967296u;
            return "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " #" + std::to_string(print);
        }
    };

    Shape Now() const
    {
        Shape shape;
        if (!usable_)
            return shape;
        XFixesCursorImage *image = XFixesGetCursorImage(display_);
        if (!image)
            return shape;
        shape.width = image->width;
        shape.height = image->height;
        shape.pixels.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
        if (image->atom != None) {
            if (char *name = XGetAtomName(display_, image->atom)) {
                shape.name = name;
                XFree(name);
            }
        }
        XFree(image);
        return shape;
    }

    // Puts the pointer at a point of the screen, as the mouse would.
    void MoveTo(int x, int y) const
    {
        if (!display_)
            return;
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
        XSync(display_, False);
    }

    // A cursor as it shows over time: an animated one (the busy cursor of some themes) shows
    // one frame after another.
    struct Look {
        std::vector<Shape> frames;
        bool Has(Shape const &shape) const
        {
            return std::find(frames.begin(), frames.end(), shape) != frames.end();
        }
        std::string Describe() const
        {
            std::string text;
            for (Shape const &frame : frames)
                text += (text.empty() ? "" : ", ") + frame.Describe();
            return "{" + text + "}";
        }
    };

    // The shape over a point once it is one of the expected cursor, or what it is after a second
    // (the program may be busy: nothing here runs its events).
    Shape At(int x, int y, Look const &expected) const
    {
        MoveTo(x, y);
        Shape seen = Now();
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!expected.Has(seen) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = Now();
        }
        return seen;
    }

private:
    Display *display_;
    bool usable_ = false;
};

// The middle of a window's rectangle on the screen.
wxPoint Middle(wxWindow *window)
{
    wxRect const r = window->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The shapes of the toolkit's busy pointer and arrow, read over a window of the test's own.
struct Shapes {
    Pointer::Look busy, arrow;
};

Shapes ReadShapes(Pointer const &pointer)
{
    Shapes shapes;
    auto *frame = new wxFrame(nullptr, wxID_ANY, "probe", wxPoint(100, 100), wxSize(300, 200));
    // What the server shows is read only once the pointer is in the window as the server sees it:
    // on a loaded machine the window manager places the window late, and a point taken from where
    // the toolkit believes it to be lies outside it (over another cursor) until then.
    // (The window goes only after this returns: its handlers share the flag rather than refer to it.)
    auto const in = std::make_shared<bool>(false);
    bool const &inside = *in;
    auto mark = [in](bool value) {
        return [in, value](wxMouseEvent &event) {
            *in = value;
            event.Skip();
        };
    };
    frame->Bind(wxEVT_ENTER_WINDOW, mark(true));
    frame->Bind(wxEVT_MOTION, mark(true));
    frame->Bind(wxEVT_LEAVE_WINDOW, mark(false));
    frame->Show();
    kaxui::pumpUntil([&] { return frame->IsShownOnScreen(); }, 3000);
    kaxui::pumpUntil([] { return false; }, 300);
    auto intoFrame = [&] { pointer.MoveTo(Middle(frame).x, Middle(frame).y); };
    // The shape shown once the pointer is inside and the shape has held for a few readings.
    auto settled = [&](int readings, auto accept) {
        Pointer::Shape last = pointer.Now();
        int same = 0;
        kaxui::pumpUntil(
            [&] {
                intoFrame();
                Pointer::Shape const now = pointer.Now();
                same = inside && accept(now) && now == last ? same + 1 : 0;
                last = now;
                return same >= readings;
            },
            10000);
        return last;
    };
    // The arrow first.
    frame->SetCursor(wxCursor(wxCURSOR_ARROW));
    shapes.arrow.frames = {settled(5, [](Pointer::Shape const &) { return true; })};
    // Then the busy cursor, from the moment it replaced the arrow: every frame it shows while the
    // program runs its events (an animated cursor shows one after another).
    frame->SetCursor(wxCursor(wxCURSOR_WAIT));
    settled(1, [&](Pointer::Shape const &shape) { return !shapes.arrow.Has(shape); });
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    kaxui::pumpUntil(
        [&] {
            Pointer::Shape const shape = pointer.Now();
            if (inside && !shapes.arrow.Has(shape) && !shapes.busy.Has(shape))
                shapes.busy.frames.push_back(shape);
            return std::chrono::steady_clock::now() >= end;
        },
        3000);
    frame->Destroy();
    kaxui::pumpUntil([] { return false; }, 200);
    return shapes;
}

class Desktop : public Editor {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        ASSERT_TRUE(kaxtest::WindowManager::Running()) << "no window manager on the test's display";
        ASSERT_TRUE(pointer.Usable()) << "the X server has no XFixes";
        shapes = ReadShapes(pointer);
        ASSERT_FALSE(shapes.busy.frames.empty()) << "the busy pointer never showed over the probe window";
        for (Pointer::Shape const &frame : shapes.arrow.frames)
            ASSERT_FALSE(shapes.busy.Has(frame));
    }

    wxFrame *Frame() const
    {
        return dynamic_cast<wxFrame *>(wxGetTopLevelParent(kaxui::clientWidget(AfxGetMainWnd()->m_hWnd)));
    }

    // Gives the main window the keys, and the view in it.
    void KeysToTheView()
    {
        AfxGetMainWnd()->SetForegroundWindow();
        view->SetFocus();
        kaxtest::ServerView server;
        kaxui::pumpUntil([&] { return server.HasKeys(server.Active()) && ::GetFocus() == view->m_hWnd; }, 5000);
        kaxui::pumpUntil([] { return false; }, 300);
    }

    Pointer pointer;
    Shapes shapes;
};

// The next file chooser is answered as a person does: the path goes into it, the pointer goes onto
// its accept button, and the button is clicked. The click is the button's own (the toolkit's click
// of it, which runs what a click of the mouse runs), not a press sent through the X server: under a
// loaded machine such a press on the accept button was lost about once in a few hundred runs before
// it reached the toolkit (the button never saw it), and the chooser stayed up. What is under test is
// what the program does once the chooser has answered, and where the pointer then rests; both stay
// as with the mouse. Holds the answer while it lives.
class ChooserAnswer {
public:
    explicit ChooserAnswer(std::string path) : path_(std::move(path))
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent &) { Step(); });
        timer_.Start(100);
    }
    bool Clicked() const { return step_ == 3; }
    // How many choosers showed again once the answered one had gone (each is cancelled).
    int Again() const { return again_; }

private:
    // The toolkit's chooser on the screen, if one is.
    static GtkWidget *Shown()
    {
        GtkWidget *found = nullptr;
        ListNode *all = gtk_window_list_toplevels();
        for (ListNode *n = all; n && !found; n = n->next)
            if (g_type_check_instance_is_a(n->data, gtk_file_chooser_dialog_get_type()) &&
                gtk_widget_get_visible(static_cast<GtkWidget *>(n->data)))
                found = static_cast<GtkWidget *>(n->data);
        g_list_free(all);
        return found;
    }
    void Step()
    {
        GtkWidget *chooser = Shown();
        // A chooser answered here that stays up is closed: the case fails instead of hanging.
        if (chooser && g_object_get_data(chooser, kSeen)) {
            if (++stuck_ > 100) {
                ADD_FAILURE() << "a chooser answered here stayed up (" << again_ << " shown again)";
                stuck_ = 0;
                gtk_dialog_response(chooser, kGtkResponseCancel);
            }
            return;
        }
        stuck_ = 0;
        if (step_ == 3 && chooser) {
            // A chooser shown after the answered one (a refused name brings it back) is
            // cancelled, as a person would. The mark tells it from the answered one, which may
            // still be up a moment, wherever the new one lies in memory.
            ++again_;
            g_object_set_data(chooser, kSeen, this);
            gtk_dialog_response(chooser, kGtkResponseCancel);
            return;
        }
        if (!chooser || step_ >= 3)
            return;
        // A chooser that does not take the answer is closed: the case fails instead of hanging.
        if (++ticks_ > 200) {
            char *folder = gtk_file_chooser_get_current_folder(chooser);
            char *chosen = gtk_file_chooser_get_filename(chooser);
            ADD_FAILURE() << "the chooser did not take " << path_ << " (step " << step_ << "; it shows folder "
                          << (folder ? folder : "(none)") << ", file " << (chosen ? chosen : "(none)") << ")";
            g_free(folder);
            g_free(chosen);
            step_ = 4;
            gtk_dialog_response(chooser, kGtkResponseCancel);
            return;
        }
        GtkWidget *button = gtk_dialog_get_widget_for_response(chooser, kGtkResponseAccept);
        if (!button || !gtk_widget_get_mapped(button))
            return;
        bool const opening = gtk_file_chooser_get_action(chooser) == 0;
        if (step_ == 0) {
            if (opening) {
                // The file is picked once the chooser shows its folder, as a person picks it: a
                // chooser to open selects the first entry of its folder when it has read it, and
                // a file picked while it still reads the folder can lose out to that entry.
                char *shown = gtk_file_chooser_get_filename(chooser);
                bool const read = shown != nullptr;
                g_free(shown);
                if (!read && ticks_ < 50)
                    return;
                gtk_file_chooser_set_filename(chooser, path_.c_str());
            } else {
                fs::path const p(path_);
                gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
                gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
            }
            step_ = 1;
            return;
        }
        if (step_ == 1) {
            // The chooser takes the name once it has read the folder.
            char *chosen = gtk_file_chooser_get_filename(chooser);
            bool const ready = chosen && path_ == chosen;
            g_free(chosen);
            if (!ready)
                return;
            wxPoint const at = AcceptButtonMiddle(chooser);
            wxUIActionSimulator().MouseMove(at.x, at.y);
            step_ = 2;
            return;
        }
        step_ = 3;
        g_object_set_data(chooser, kSeen, this);
        gtk_button_clicked(button);
    }

    // The middle of the chooser's accept button on the screen.
    static wxPoint AcceptButtonMiddle(GtkWidget *chooser)
    {
        GtkWidget *button = gtk_dialog_get_widget_for_response(chooser, kGtkResponseAccept);
        if (!button)
            return {-1, -1};
        int x = 0, y = 0, ox = 0, oy = 0;
        GtkWidget *top = gtk_widget_get_toplevel(button);
        gtk_widget_translate_coordinates(button, top, 0, 0, &x, &y);
        gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
        GtkAllocationRect a{};
        gtk_widget_get_allocation(button, &a);
        return {ox + x + a.width / 2, oy + y + a.height / 2};
    }

    static constexpr char const *kSeen = "kax-test-answered";
    std::string path_;
    // 0 to 3: the name goes in, the pointer onto the accept button, the click; 4: given up.
    int step_ = 0;
    int ticks_ = 0;
    int again_ = 0;
    int stuck_ = 0;
    wxTimer timer_;
};

// Where the pointer is read while the work after a chooser runs: the view, the menu bar.
struct Reading {
    bool done = false;
    Pointer::Shape view, bar;
};
Reading *g_reading = nullptr;
Pointer const *g_pointer = nullptr;
Pointer::Look g_busy;
wxPoint g_viewPoint, g_barPoint;

void ReadDuringWork()
{
    if (!g_reading || g_reading->done)
        return;
    g_reading->done = true;
    g_reading->view = g_pointer->At(g_viewPoint.x, g_viewPoint.y, g_busy);
    g_reading->bar = g_pointer->At(g_barPoint.x, g_barPoint.y, g_busy);
}

size_t ReadingWrite(void const *data, size_t size, size_t count, std::FILE *file)
{
    ReadDuringWork();
    return std::fwrite(data, size, count, file);
}

struct OperationReading {
    bool Accept(kaxEvent const &)
    {
        ReadDuringWork();
        return true;
    }
};

} // namespace

// Open, Import, Save As and Export: once their chooser has gone, the pointer is busy over the whole
// main window (the view and the menu bar) while the work runs, wherever the chooser left it.
TEST_F(Desktop, TheBusyPointerShowsOverTheWholeWindowDuringTheWorkAfterEachChooser)
{
    std::string const scene = RedScene("opened.kac");
    ASSERT_FALSE(scene.empty());
    // Shapes are read and written by a filter that lets the test look on while it works.
    fs::copy_file(std::string(LULOSPIN_TEST_FILTER_DIR) + "/watch.so", install / "Lib" / "IO" / "watch.so");
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    std::string const shape = kaxtest::TestPath("shape.wat");
    ASSERT_TRUE(view->ExportShapeFile(cube, shape.c_str()));
    void *filter = dlopen((install / "Lib" / "IO" / "watch.so").c_str(), RTLD_NOW);
    ASSERT_NE(filter, nullptr) << dlerror();
    auto **probe = reinterpret_cast<void (**)()>(dlsym(filter, "TestFilterProbe"));
    ASSERT_NE(probe, nullptr);
    *probe = &ReadDuringWork;
    kaxCipherFile::SetWriteFunction(&ReadingWrite);
    OperationReading operations;
    kaxGenericHandler hook(&operations, &OperationReading::Accept);
    kaxGenericHandler *const viewHook = kernel->RefOpHookHandler();

    g_pointer = &pointer;
    g_busy = shapes.busy;
    g_viewPoint = Middle(kaxui::clientWidget(view->m_hWnd));
    wxRect const bar = Frame()->GetMenuBar()->GetScreenRect();
    g_barPoint = wxPoint(bar.x + bar.width - 20, bar.y + bar.height / 2);
    struct Case {
        char const *name;
        std::string chosen;
        std::function<void()> run;
    } const cases[] = {
        {"open", scene,
         [&] {
             kernel->SetOpHookHandler(&hook);
             AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_OPEN_SCENE);
             kernel->SetOpHookHandler(viewHook);
         }},
        {"import", shape,
         [&] {
             kernel->SetFocus(kernel->RefRoot()->RefChildren()[0]);
             view->ImportShape();
         }},
        {"save as", kaxtest::TestPath("saved.kac"), [&] { AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS); }},
        {"export", kaxtest::TestPath("exported.wat"),
         [&] {
             kernel->SetFocus(kernel->RefRoot()->RefChildren()[0]);
             view->ExportShape();
         }},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer rests on the view, as after a pick; the view shows its own cursor there.
        pointer.MoveTo(g_viewPoint.x, g_viewPoint.y);
        kaxui::pumpUntil([] { return false; }, 300);
        EXPECT_FALSE(shapes.busy.Has(pointer.Now())) << pointer.Now().Describe() << " of " << shapes.busy.Describe();
        Reading reading;
        g_reading = &reading;
        {
            ChooserAnswer answer(c.chosen);
            c.run();
            EXPECT_TRUE(answer.Clicked());
        }
        g_reading = nullptr;
        ASSERT_TRUE(reading.done);
        EXPECT_TRUE(shapes.busy.Has(reading.view)) << reading.view.Describe() << " of " << shapes.busy.Describe();
        EXPECT_TRUE(shapes.busy.Has(reading.bar)) << reading.bar.Describe() << " of " << shapes.busy.Describe();
        // Afterwards the view has its own cursor again.
        pointer.MoveTo(g_viewPoint.x + 5, g_viewPoint.y + 5);
        EXPECT_TRUE(kaxui::pumpUntil([&] { return !shapes.busy.Has(pointer.Now()); }, 3000));
    }
    kaxCipherFile::SetWriteFunction(nullptr);
    *probe = nullptr;
    dlclose(filter);
    EXPECT_EQ(view->GetScenePath(), kaxtest::TestPath("saved.kac"));
    EXPECT_TRUE(fs::exists(kaxtest::TestPath("exported.wat")));
    EXPECT_TRUE(answers.texts.empty());
}

// A shape file picked in the import chooser while the entry of another type is current: the
// next import opens with the entry and extension of the file that was read.
TEST_F(Desktop, TheImportRemembersTheEntryOfTheFilePickedUnderAnotherEntry)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    std::string const shape = kaxtest::TestPath("picked.kas");
    ASSERT_TRUE(view->ExportShapeFile(cube, shape.c_str()));
    ASSERT_EQ(GetEditorSettings().lastImportFilterIndex, 0); // the chooser opens on its VRML entry
    {
        ChooserAnswer answer(shape);
        kernel->SetFocus(cube);
        view->ImportShape();
        EXPECT_TRUE(answer.Clicked());
    }
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_EQ(GetEditorSettings().lastImportExtension, "kas");
    EXPECT_EQ(GetEditorSettings().lastImportFilterIndex, 4); // "KA ShapeFiles (*.kas)"
}

// After a click inside a dialog the pointer over the dialog's buttons is the arrow, not the
// view's cursor.
TEST_F(Desktop, ADialogShowsTheArrowOverItsButtonsAfterAClickInIt)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    kernel->RefPickManager().SetPickMode(KAX_PICK_BOX);
    KeysToTheView();
    // The pointer comes over the view first, where the view sets its cursor.
    pointer.MoveTo(Middle(kaxui::clientWidget(view->m_hWnd)).x, Middle(kaxui::clientWidget(view->m_hWnd)).y);
    kaxui::pumpUntil([] { return false; }, 300);
    Pointer::Shape const viewShape = pointer.Now();
    bool shown = false;
    std::map<int, Pointer::Shape> overButtons;
    AfxSetDialogHook([&](CDialog &d) {
        shown = true;
        kaxui::pumpUntil([&] { return kaxui::clientWidget(d.m_hWnd)->IsShownOnScreen(); }, 3000);
        kaxui::pumpUntil([] { return false; }, 300);
        wxUIActionSimulator mouse;
        wxPoint const radio = Middle(kaxui::clientWidget(d.GetDlgItem(IDC_SCALE_RELATIVE)->m_hWnd));
        mouse.MouseMove(radio.x, radio.y);
        kaxui::pumpUntil([] { return false; }, 200);
        mouse.MouseClick();
        kaxui::pumpUntil([] { return false; }, 300);
        for (int id : {IDOK, IDCANCEL}) {
            wxPoint const at = Middle(kaxui::clientWidget(d.GetDlgItem(id)->m_hWnd));
            mouse.MouseMove(at.x, at.y);
            kaxui::pumpUntil([&] { return shapes.arrow.Has(pointer.Now()); }, 1500);
            overButtons[id] = pointer.Now();
        }
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    kernel->SetFocus(cube);
    view->SendMessage(WM_KEYUP, 'E', 0);
    AfxSetDialogHook(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shapes.arrow.Has(viewShape)) << "the view's cursor is the arrow: the case shows nothing";
    for (auto const &[id, seen] : overButtons)
        EXPECT_TRUE(shapes.arrow.Has(seen)) << id << ": " << seen.Describe();
}

// Help with a desktop opener that fails only after four seconds (later than the short wait Help
// makes): the box naming the document shows when the opener fails. The windows are slow to serve
// meanwhile, as on a loaded machine: the short wait stays three seconds by the clock.
TEST_F(Desktop, HelpShowsTheBoxWhenTheOpenerFailsLate)
{
    ASSERT_TRUE(Start());
    std::string const document = HelpWithOpener("sleep 4\nexit 3\n");
    wxTimer slow;
    slow.Bind(wxEVT_TIMER, [](wxTimerEvent &) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); });
    slow.Start(60);
    auto const start = std::chrono::steady_clock::now();
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_HELP_GUIDE);
    slow.Stop();
    RestorePath();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(answers.texts.empty());
    ASSERT_TRUE(kaxui::pumpUntil([&] { return !answers.texts.empty(); }, 20000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.Shown(IDS_HELP_FAILED));
    std::string text = answers.texts[0];
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    EXPECT_NE(text.find(document), std::string::npos) << text;
    // One box for one failure.
    kaxui::pumpUntil([] { return false; }, 500);
    EXPECT_EQ(answers.texts.size(), 1u);
}

// Quitting a changed scene, by Ctrl+Q and by the window's close button: one question, and its
// answer holds (No quits without saving, Cancel stays, Yes saves and quits).
struct QuitCase {
    char const *name;
    int answer;
    bool byKeys;
    bool quits, saves;
};
class Quitting : public Desktop, public testing::WithParamInterface<QuitCase> {};

TEST_P(Quitting, AChangedSceneAsksOnceAndTheAnswerHolds)
{
    QuitCase const &c = GetParam();
    std::string const scene = RedScene("quit.kac");
    ASSERT_FALSE(scene.empty());
    std::string const before = ReadFile(scene);
    ASSERT_TRUE(Start({scene}));
    HWND const frame = AfxGetMainWnd()->m_hWnd;
    PeekKernel()->RefRoot()->RefChildren()[0]->GlobalMove(kadVector3(0.5f, 0, 0));
    ASSERT_TRUE(view->GetDocument()->IsModified());
    KeysToTheView();
    answers.queue = {c.answer};
    if (c.byKeys) {
        wxUIActionSimulator().Char('q', wxMOD_CONTROL);
    } else {
        // The window manager's close button asks the window to close.
        kaxtest::ServerView server;
        Window const top = server.Active();
        ASSERT_NE(top, None);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = top;
        event.xclient.message_type = XInternAtom(server.display(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(server.display(), "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(server.display(), top, False, NoEventMask, &event);
        XSync(server.display(), False);
    }
    kaxui::pumpUntil([&] { return !answers.texts.empty() && (!c.quits || !::IsWindow(frame)); }, 10000);
    kaxui::pumpUntil([] { return false; }, 500);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.Shown(IDS_ASK_SAVE));
    EXPECT_EQ(!::IsWindow(frame), c.quits);
    EXPECT_EQ(ReadFile(scene) != before, c.saves);
    if (::IsWindow(frame))
        view->GetDocument()->SetModifiedFlag(FALSE);
}

INSTANTIATE_TEST_SUITE_P(Answers, Quitting,
                         testing::Values(QuitCase{"NoByCtrlQ", IDNO, true, true, false},
                                         QuitCase{"NoByCloseButton", IDNO, false, true, false},
                                         QuitCase{"CancelByCtrlQ", IDCANCEL, true, false, false},
                                         QuitCase{"CancelByCloseButton", IDCANCEL, false, false, false},
                                         QuitCase{"YesByCtrlQ", IDYES, true, true, true},
                                         QuitCase{"YesByCloseButton", IDYES, false, true, true}),
                         [](testing::TestParamInfo<QuitCase> const &info) { return std::string(info.param.name); });

// The recent-file list in the profile once Ctrl+Q has ended the message loop. The scene named on
// the command line is the document (its path in full) and goes ahead of the entries of an earlier
// run, also when the view could not read a scene from it; a scene opened later (File > Open, or
// handed over by a second program) is the view's and leaves the document and the list as they
// were, as does a starting file that is not there.
enum class Road { Start, StartInItsFolder, StartDamaged, StartMissing, FileOpen, HandOver };
struct RecentCase {
    char const *name;
    Road road;
    bool recorded;
};
class RecentFiles : public Desktop, public testing::WithParamInterface<RecentCase> {};

TEST_P(RecentFiles, QuittingWritesTheListWithTheStartingSceneFirst)
{
    RecentCase const &c = GetParam();
    std::string const scene = RedScene("recent.kac");
    ASSERT_FALSE(scene.empty());
    char const *const key = "Software\\Orvel\\Lulospin\\Recent File List";
    std::vector<std::string> const earlier = {"/earlier/one.kac", "/earlier/two.kac"};
    {
        HKEY list = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list, nullptr),
                  ERROR_SUCCESS);
        for (size_t i = 0; i < earlier.size(); ++i)
            RegSetValueExA(list, ("File" + std::to_string(i + 1)).c_str(), 0, REG_SZ,
                           reinterpret_cast<BYTE const *>(earlier[i].c_str()), DWORD(earlier[i].size() + 1));
        RegCloseKey(list);
    }
    std::vector<std::string> args;
    fs::path const home = fs::current_path();
    if (c.road == Road::Start)
        args = {scene};
    else if (c.road == Road::StartDamaged) {
        std::ofstream(scene, std::ios::trunc) << "BOX {{ cut short";
        args = {scene};
    }
    else if (c.road == Road::StartMissing)
        args = {kaxtest::TestPath("missing.kac")};
    else if (c.road == Road::StartInItsFolder) {
        fs::current_path(kaxtest::TestFolder());
        args = {"recent.kac"};
    }
    bool const started = Start(args);
    fs::current_path(home);
    ASSERT_TRUE(started);
    if (c.road == Road::FileOpen) {
        FileAnswers files;
        files.paths = {{scene, 1}};
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_OPEN_SCENE);
    } else if (c.road == Road::HandOver) {
        EXPECT_EQ(RunProgram({scene}, 60000), 0);
        kaxui::pumpUntil([&] { return view->GetScenePath() == scene; }, 20000);
    }
    if (c.road == Road::StartDamaged || c.road == Road::StartMissing)
        EXPECT_EQ(view->GetScenePath(), "");
    else if (c.road != Road::StartInItsFolder)
        EXPECT_EQ(view->GetScenePath(), scene);
    EXPECT_EQ(view->GetDocument()->GetPathName().str(), c.recorded ? scene : "");

    KeysToTheView();
    bool late = false;
    wxTimer fallback;
    fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        late = true;
        ::PostQuitMessage(1);
    });
    fallback.StartOnce(20000);
    wxUIActionSimulator().Char('q', wxMOD_CONTROL);
    EXPECT_EQ(AfxGetApp()->Run(), 0);
    fallback.Stop();
    EXPECT_FALSE(late) << "Ctrl+Q did not end the program";

    std::vector<std::string> expected = earlier;
    if (c.recorded)
        expected.insert(expected.begin(), scene);
    std::vector<std::string> written;
    HKEY list = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &list), ERROR_SUCCESS);
    for (int i = 1; i <= 4; ++i) {
        char value[512] = {};
        DWORD size = sizeof value, type = 0;
        if (RegQueryValueExA(list, ("File" + std::to_string(i)).c_str(), nullptr, &type, reinterpret_cast<BYTE *>(value),
                             &size) == ERROR_SUCCESS)
            written.push_back(value);
    }
    RegCloseKey(list);
    EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Roads, RecentFiles,
                         testing::Values(RecentCase{"Start", Road::Start, true},
                                         RecentCase{"StartInItsFolder", Road::StartInItsFolder, true},
                                         RecentCase{"StartDamaged", Road::StartDamaged, true},
                                         RecentCase{"StartMissing", Road::StartMissing, false},
                                         RecentCase{"FileOpen", Road::FileOpen, false},
                                         RecentCase{"HandOver", Road::HandOver, false}),
                         [](testing::TestParamInfo<RecentCase> const &info) { return std::string(info.param.name); });

// With a shape picked, Alt+M opens the Mode menu and E there chooses the edit mode: the menu has
// the letter, not the view (where E on a picked shape opens the scale dialog).
TEST_F(Desktop, AltMThenEWithAShapePickedChoosesTheEditMode)
{
    ASSERT_TRUE(Start());
    kaxCoreKernel *kernel = PeekKernel();
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0];
    kernel->RefPickManager().SetPickMode(KAX_PICK_BOX);
    kernel->SetFocus(cube);
    auto *frame = static_cast<CMainFrame *>(AfxGetMainWnd());
    frame->SendMessage(WM_COMMAND, ID_MODE_MOVE);
    ASSERT_NE(frame->GetDragMode(), 0);
    int dialogs = 0;
    AfxSetDialogHook([&](CDialog &d) {
        ++dialogs;
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    KeysToTheView();
    wxMenuBar *bar = Frame()->GetMenuBar();
    wxUIActionSimulator keys;
    keys.Char('m', wxMOD_ALT);
    ASSERT_TRUE(kaxui::pumpUntil([&] { return gtk_widget_get_mapped(bar->GetMenu(3)->m_menu) != 0; }, 5000));
    kaxui::pumpUntil([] { return false; }, 300);
    keys.Char('e');
    kaxui::pumpUntil([&] { return frame->GetDragMode() == 0 && !gtk_widget_get_mapped(bar->GetMenu(3)->m_menu); },
                     5000);
    kaxui::pumpUntil([] { return false; }, 700);
    AfxSetDialogHook(nullptr);
    EXPECT_EQ(frame->GetDragMode(), 0);
    EXPECT_EQ(dialogs, 0);
    // With no menu open, E on the picked shape is the view's again.
    KeysToTheView();
    kernel->SetFocus(cube);
    AfxSetDialogHook([&](CDialog &d) {
        ++dialogs;
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    });
    keys.Char('e');
    EXPECT_TRUE(kaxui::pumpUntil([&] { return dialogs == 1; }, 5000));
    AfxSetDialogHook(nullptr);
}

// The questions asked before a file the user keeps is replaced, each answered on the screen as a
// person does: Escape, the window manager's close and No leave the file as it was (its bytes and
// its time), and a refused name brings the chooser back; only Yes replaces it.
enum class Replacing { SaveAs, Export, Html };
using ReplaceCase = std::tuple<Replacing, kaxtest::BoxAnswer::Action>;
class Replace : public Editor, public testing::WithParamInterface<ReplaceCase> {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        ASSERT_TRUE(kaxtest::WindowManager::Running()) << "no window manager on the test's display";
    }
};

TEST_P(Replace, OnlyYesReplacesTheFile)
{
    auto const [question, action] = GetParam();
    // The page is made for a saved scene; the default scene's cube has a shape to export.
    std::vector<std::string> arguments;
    if (question == Replacing::Html) {
        arguments.push_back(RedScene("scene.kac"));
        ASSERT_FALSE(arguments[0].empty());
    }
    ASSERT_TRUE(Start(arguments));
    std::string const scene = view->GetScenePath();
    std::string const kept = kaxtest::TestPath(question == Replacing::SaveAs ? "kept.kac"
                                               : question == Replacing::Export ? "kept.kas"
                                                                               : "scene.html");
    std::ofstream(kept) << "the user's own file\n";
    auto const time = fs::last_write_time(kept) - std::chrono::hours(24);
    fs::last_write_time(kept, time);
    std::string const before = ReadFile(kept);
    answers.onScreen = question == Replacing::Html ? EditorString(IDS_HTML_EXISTS) : "already exists";
    int again = 0;
    {
        kaxtest::BoxAnswer box(action);
        if (question == Replacing::Html) {
            answers.queue = {IDNO}; // the scene is saved already
            AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_HTML);
        } else {
            ChooserAnswer chooser(kept);
            if (question == Replacing::SaveAs) {
                AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_SAVE_SCENE_AS);
            } else {
                kaxCoreKernel *kernel = PeekKernel();
                kernel->RefPickManager().SetPickMode(KAX_PICK_BOX);
                kernel->SetFocus(kernel->RefRoot()->RefChildren()[0]);
                view->SendMessage(WM_KEYUP, VK_F6, 0);
            }
            EXPECT_TRUE(chooser.Clicked());
            again = chooser.Again();
        }
        EXPECT_TRUE(box.Answered());
    }
    std::string shown;
    for (std::string const &text : answers.texts)
        shown += "\n  " + text;
    SCOPED_TRACE("boxes shown:" + shown);
    ASSERT_TRUE(answers.ShownContaining(answers.onScreen));
    bool const same = ReadFile(kept) == before;
    if (action == kaxtest::BoxAnswer::Yes) {
        EXPECT_FALSE(same) << "Yes did not replace the file";
        EXPECT_EQ(again, 0);
    } else {
        EXPECT_TRUE(same) << "the file was replaced";
        EXPECT_TRUE(fs::last_write_time(kept) == time) << "the file's time changed";
        EXPECT_EQ(again, question == Replacing::Html ? 0 : 1);
    }
    EXPECT_EQ(view->GetScenePath(), question == Replacing::SaveAs && action == kaxtest::BoxAnswer::Yes ? kept : scene);
}

static std::string ReplaceCaseName(testing::TestParamInfo<ReplaceCase> const &info)
{
    char const *const questions[] = {"SaveAs", "Export", "Html"};
    return std::string(questions[int(std::get<0>(info.param))]) + "By" + kaxtest::BoxAnswer::Name(std::get<1>(info.param));
}

static auto const kReplaceAnswers = testing::Values(kaxtest::BoxAnswer::Escape, kaxtest::BoxAnswer::Close,
                                                   kaxtest::BoxAnswer::No, kaxtest::BoxAnswer::Yes);
INSTANTIATE_TEST_SUITE_P(Answers, Replace,
                         testing::Combine(testing::Values(Replacing::SaveAs, Replacing::Export, Replacing::Html),
                                          kReplaceAnswers),
                         ReplaceCaseName);
