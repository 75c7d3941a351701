#pragma once
// The receiving ends of events. Every box has a kaxBoxHandler; the kernel binds its own member
// functions with kaxKernelHandler; a host binds member functions of its view with
// kaxGenericHandler. Handlers own nothing they point at. The event generator base, which turns
// host messages into events, is here too.
#include <functional>

class kaxBoxEvent;
class kaxCoreKernel;
class kaxEvent;
class kaxMouseEvent;
class kaxSimpleBox;
class kaxWindow;

class kaxHandler {
public:
    kaxHandler() = default;
    virtual ~kaxHandler() = default;
    bool Dispatch(kaxEvent const &event) { return onDispatch(event); }

protected:
    virtual bool onDispatch(kaxEvent const &event);
};

class kaxBoxHandler : public kaxHandler {
public:
    using MemberFunction = bool (kaxSimpleBox::*)(kaxEvent const &);
    kaxBoxHandler(kaxSimpleBox *box, MemberFunction function = nullptr) : m_box(box), m_function(function) {}
    kaxSimpleBox *RefBox() const { return m_box; }

    // Carries a box event through the tree: up the ancestors for a child hook, down the
    // descendants for a parent hook; false (a veto, before the operation) stops it.
    virtual bool OperationHookHandling(kaxBoxEvent const &event);

protected:
    bool onDispatch(kaxEvent const &event) override;

private:
    kaxSimpleBox *m_box;
    MemberFunction m_function;
};

class kaxKernelHandler : public kaxHandler {
public:
    using MemberFunction = bool (kaxCoreKernel::*)(kaxEvent const &);
    kaxKernelHandler(kaxCoreKernel *kernel, MemberFunction function) : m_kernel(kernel), m_function(function) {}
    kaxCoreKernel *RefKernel() const { return m_kernel; }

protected:
    bool onDispatch(kaxEvent const &event) override;

private:
    kaxCoreKernel *m_kernel;
    MemberFunction m_function;
};

// The host's handler: a member function of the host's view class taking the event. The view
// class is the host's, so the binding is kept as a call on the view made when it was bound.
class kaxGenericHandler : public kaxHandler {
public:
    template <class View>
    kaxGenericHandler(View *view, bool (View::*function)(kaxEvent const &)) : m_view(view)
    {
        if (view && function)
            m_call = [view, function](kaxEvent const &e) { return (view->*function)(e); };
    }
    void *RefView() const { return m_view; }

protected:
    bool onDispatch(kaxEvent const &event) override;

private:
    void *m_view;
    std::function<bool(kaxEvent const &)> m_call;
};

// A base for host-side mouse handlers; nothing in the kernel derives from it.
class kaxKernelMouseEventHandler : public kaxKernelHandler {
public:
    explicit kaxKernelMouseEventHandler(kaxCoreKernel *kernel) : kaxKernelHandler(kernel, nullptr) {}
    void DispatchEvent(kaxMouseEvent const &event) { onDispatchEvent(event); }

protected:
    virtual bool onExecute(int) { return false; }
    virtual void onDispatchEvent(kaxMouseEvent const &) {}
};

// Turns a host message into a new kernel event (owned by the caller) or null. Deleted through
// this base by the kernel, so the destructor is virtual.
class kaxEventGenerator {
public:
    virtual ~kaxEventGenerator() = default;
    // The button state (cleared on every release, never set) and the click kind of the current
    // press (8 single, 16 double, 0 none), shared by every window and kernel of the process.
    static unsigned int _cur_mouse_btn;
    static unsigned int _cur_mouse_clk;
    kaxEvent *ConvertToInternalEvent(void *message, kaxWindow *window)
    {
        return onConvertToInternalEvent(message, window);
    }

protected:
    virtual kaxEvent *onConvertToInternalEvent(void *message, kaxWindow *window) = 0;
};
