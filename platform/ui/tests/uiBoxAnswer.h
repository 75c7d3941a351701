// Answers the program's next message box as a person does, through the X server and the window
// manager: Escape typed into the box, the manager's close of its window (its title bar's close
// button), or a click with the pointer on its Yes or No button. Include it after the toolkit's
// headers (it brings in X11's names).
#ifndef KAX_PLATFORM_UIBOXANSWER_H
#define KAX_PLATFORM_UIBOXANSWER_H

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <string>

#include "uiWindowManager.h"

extern "C" {
void *gtk_widget_get_window(GtkWidget *widget);
unsigned long gdk_x11_window_get_xid(void *window);
}

namespace kaxtest {

class BoxAnswer {
public:
    enum Action { Escape, Close, Yes, No };
    static char const *Name(Action action)
    {
        switch (action) {
        case Escape: return "Escape";
        case Close: return "Close";
        case Yes: return "Yes";
        default: return "No";
        }
    }

    explicit BoxAnswer(Action action) : action_(action)
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent &) { Step(); });
        timer_.Start(100);
    }
    BoxAnswer(BoxAnswer const &) = delete;
    BoxAnswer &operator=(BoxAnswer const &) = delete;

    // Whether the box was answered (once its modal run has ended, it went).
    bool Answered() const { return step_ == kActed || step_ == kGone; }

private:
    static constexpr int kActed = 2, kGone = 3, kFailed = 4;

    // The toolkit's message box while it runs modally, if one does.
    static wxDialog *Shown()
    {
        for (wxWindow *w : wxTopLevelWindows)
            if (auto *box = dynamic_cast<wxGenericMessageDialog *>(w); box && box->IsModal() && box->IsShown())
                return box;
        return nullptr;
    }

    // Ends a box that did not take the answer, so that the case fails instead of hanging.
    void GiveUp(wxDialog *box, char const *what)
    {
        ADD_FAILURE() << "the message box " << what << " (" << Name(action_) << ")";
        step_ = kFailed;
        box->EndModal(wxID_CANCEL);
    }

    void Step()
    {
        if (step_ >= kGone)
            return;
        wxDialog *box = Shown();
        // A box up after the answered one is another's (it may lie where the answered one lay).
        if (step_ == kActed && box && box->GetClientData() != this)
            step_ = kGone;
        if (!box || step_ >= kGone)
            return;
        ++ticks_;
        if (step_ == kActed) {
            if (ticks_ > 50)
                GiveUp(box, "stayed up");
            return;
        }
        unsigned long const window = gdk_x11_window_get_xid(gtk_widget_get_window(box->GetHandle()));
        // A person answers the box once it stands in front with the keys.
        if (step_ == 0) {
            ServerView server;
            if (server.Active() != window || !server.HasKeys(window)) {
                if (ticks_ > 100)
                    GiveUp(box, "never had the keys");
                return;
            }
        }
        switch (action_) {
        case Escape:
            wxUIActionSimulator().Char(WXK_ESCAPE);
            break;
        case Close: {
            // The manager closes the window for its close button as it does on this request.
            ServerView server;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(server.display(), "_NET_CLOSE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = CurrentTime;
            event.xclient.data.l[1] = 2; // from a person's action
            XSendEvent(server.display(), DefaultRootWindow(server.display()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XSync(server.display(), False);
            break;
        }
        default: {
            // The pointer goes onto the button first, and clicks there on the next tick.
            wxWindow *button = box->FindWindow(action_ == Yes ? wxID_YES : wxID_NO);
            if (!button) {
                GiveUp(box, "has no such button");
                return;
            }
            if (step_ == 0) {
                wxRect const r = button->GetScreenRect();
                wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
                step_ = 1;
                return;
            }
            wxUIActionSimulator().MouseClick();
            break;
        }
        }
        step_ = kActed;
        box->SetClientData(this);
        ticks_ = 0;
    }

    Action action_;
    // 0: waiting for the box to have the keys; 1: the pointer is on the button; then answered,
    // gone, or given up.
    int step_ = 0;
    int ticks_ = 0;
    wxTimer timer_;
};

} // namespace kaxtest

#endif
