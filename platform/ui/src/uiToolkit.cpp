// Starting wxWidgets inside a process that did not start it: once, lazily, on the first window.
#include "uiInternal.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <X11/Xlib.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace kaxui {

namespace {

class LayerApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // A failed toolkit check must never open a dialog that waits for a person.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override
    {
        std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", wxString(file).utf8_str().data(), line,
                     wxString(func).utf8_str().data(), wxString(cond).utf8_str().data(),
                     wxString(msg).utf8_str().data());
    }
};

void assertToStderr(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

// A server that many programs connect to at once may turn one away for a moment.
bool serverAnswers(const char* display)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* d = XOpenDisplay(display)) {
            XCloseDisplay(d);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

Toolkit defaultToolkit;
Toolkit* current = &defaultToolkit;
int startState = 0; // 0 not tried, 1 running, -1 failed

} // namespace

bool Toolkit::start()
{
    if (wxTheApp)
        return true; // the program runs wx itself
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return false;
    static int argc = 1;
    static char name[] = "kax";
    static char* argv[] = {name, nullptr};
    // A busy server may turn the toolkit away for a moment; a failed start leaves no application
    // behind, so it can be tried again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (display && *display && !serverAnswers(display))
            break;
        wxApp::SetInstance(new LayerApp);
        if (wxEntryStart(argc, argv))
            return wxTheApp && wxTheApp->CallOnInit();
    }
    std::fprintf(stderr, "the windowing toolkit did not start on display \"%s\"\n", display ? display : "");
    return false;
}

int Toolkit::popupMenu(wxWindow* owner, wxMenu& menu, int x, int y)
{
    int id = owner->GetPopupMenuSelectionFromUser(menu, x, y);
    return id == wxID_NONE ? -1 : id;
}

int Toolkit::messageBox(wxWindow* parent, const std::string& text, const std::string& caption, long style,
                        const char* const* labels)
{
    wxGenericMessageDialog dialog(parent, wxString::FromUTF8(text.c_str()), wxString::FromUTF8(caption.c_str()),
                                  style);
    if (labels && labels[0] && labels[1] && labels[2])
        dialog.SetYesNoCancelLabels(labels[0], labels[1], labels[2]);
    else if (labels && labels[0] && labels[1])
        dialog.SetOKCancelLabels(labels[0], labels[1]);
    // A box that asks Yes or No has no Cancel button, and the toolkit then takes Escape and the
    // window's close button for its affirmative button, Yes. A question put away unanswered is
    // answered No: nothing is replaced or deleted that the person did not agree to.
    if ((style & wxYES_NO) == wxYES_NO && !(style & wxCANCEL))
        dialog.SetEscapeId(wxID_NO);
    // The box stands in front of its owner, active, with the keys, for as long as it is up. A
    // window manager puts a frame that was shown just before the box, or one that comes up only
    // now, in front of everything, and a frame activated while the box is up would hide it: the
    // box then comes forward again, as a modal box does over its owner.
    auto forward = [&dialog] {
        if (dialog.IsShown())
            dialog.Raise();
    };
    dialog.Bind(wxEVT_SHOW, [&dialog, forward](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            dialog.CallAfter(forward);
    });
    wxWindow* owner = parent ? wxGetTopLevelParent(parent) : nullptr;
    auto ownerActivated = [&dialog, forward](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive())
            dialog.CallAfter(forward);
    };
    if (owner)
        owner->Bind(wxEVT_ACTIVATE, ownerActivated);
    int const answer = dialog.ShowModal();
    if (owner)
        owner->Unbind(wxEVT_ACTIVATE, ownerActivated);
    return answer;
}

Toolkit* setToolkit(Toolkit* toolkit)
{
    Toolkit* before = current;
    current = toolkit ? toolkit : &defaultToolkit;
    return before;
}

Toolkit& toolkit()
{
    return *current;
}

bool toolkitStarted()
{
    return startState == 1;
}

bool ensureToolkit()
{
    if (startState != 0)
        return startState == 1;
    // GTK's start-up sets the locale from the environment; numbers must stay in the C form.
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::string savedNumeric = numeric ? numeric : "C";
    wxSetAssertHandler(assertToStderr);
    // Log messages go to stderr, never into a modal box (nor into a buffer nobody shows).
    delete wxLog::SetActiveTarget(new wxLogStderr);
    bool ok = current->start();
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    if (ok) {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxLog::SetLogLevel(wxLOG_Message);
        wxSetAssertHandler(assertToStderr);
    }
    startState = ok ? 1 : -1;
    return ok;
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                return done();
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (startState == 1) {
            wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            if (loop)
                loop->DispatchTimeout(5);
        }
    }
}

} // namespace kaxui
