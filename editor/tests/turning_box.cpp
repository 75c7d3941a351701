// A box class for the editor's tests only: what a scene's turning boxes do, reduced to one box.
// It plays the counter: while the sibling box named "RollingToggle" holds a true "Value", a
// window timer turns this box (and so its children) by its "Interval" slot at every tick.
#include <new>

#include "kaxBoolean.h"
#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxNumber.h"
#include "kaxSimpleBox.h"
#include "kaxTimer.h"
#include "kaxTypeObject.h"
#include "kaxVersionBlock.h"

KAX_VERSION_BLOCK({"ClassName", "TurningTestBox"}, {"BoxCategory", "Test"}, {"FileDescription", "TurningTestBox"},
                  {"InternalName", "TurningTestBox"}, {"ProductName", "TurningTestBox"},
                  {"OriginalFilename", "TurningTestBox.dll"}, {"FileVersion", "2, 5, 0, 0"},
                  {"ProductVersion", "2, 5, 0, 0"}, {"Comments", ""}, {"LegalTrademarks", ""},
                  {"PrivateBuild", ""}, {"SpecialBuild", ""});

class TurningTestBox;

namespace {

class Tick : public kaxHandler {
public:
    explicit Tick(TurningTestBox *box) : m_box(box) {}

protected:
    bool onDispatch(kaxEvent const &event) override;

private:
    TurningTestBox *m_box;
};

} // namespace

class TurningTestBox : public kaxSimpleBox {
public:
    explicit TurningTestBox(kaxCoreKernel *kernel) : kaxSimpleBox(kernel), m_tick(this) {}
    ~TurningTestBox() override { stop(); }

    void Turn()
    {
        kaxSimpleBox *toggle = sibling("RollingToggle");
        auto const *on = toggle ? dynamic_cast<kaxBoolean const *>(toggle->Gimme(StrPtr("Value"))) : nullptr;
        auto const *step = dynamic_cast<kaxNumber const *>(Gimme(StrPtr("Interval")));
        if (!on || !static_cast<bool>(*on) || !step)
            return;
        LocalRotate(kadVector3(0, 1, 0), static_cast<float>(static_cast<double>(*step)) * 4.0f);
        RefKernel()->Redraw();
    }

protected:
    // The timer needs the kernel's window, which exists once the box is drawn.
    void onDraw(kaxDraw &draw, KAX_DRAWMODE mode) override
    {
        if (!m_timer && RefKernel()) {
            m_timer = new (std::nothrow) kaxTimer(RefKernel(), &m_tick, 20);
            if (m_timer)
                m_timer->Start(0);
        }
        kaxSimpleBox::onDraw(draw, mode);
    }
    void onDestroy() override
    {
        stop();
        kaxSimpleBox::onDestroy();
    }

    kaxTypeObject const *onGetType() const override;
    bool onIsSub(kaxObject const &o) const override;
    kaxTypeObject const *onGetSuperType() const override;
    StrPtr onGetClassName() const override;

private:
    void stop()
    {
        delete m_timer;
        m_timer = nullptr;
    }
    kaxSimpleBox *sibling(char const *name) const
    {
        if (!RefParent())
            return nullptr;
        katArray<kaxSimpleBox *> const &children = RefParent()->RefChildren();
        for (unsigned i = 0; i < children.GetLength(); ++i)
            if (children[i]->GetBoxName() == StrPtr(name))
                return children[i];
        return nullptr;
    }

    static kaxTypeObject _type;
    Tick m_tick;
    kaxTimer *m_timer = nullptr;
};

namespace {
bool Tick::onDispatch(kaxEvent const &)
{
    m_box->Turn();
    return true;
}
} // namespace

kaxTypeObject TurningTestBox::_type(new TurningTestBox(nullptr));
KAX_DEFINE_TYPE_MEMBERS(TurningTestBox, kaxSimpleBox, "TurningTestBox")

extern "C" __attribute__((visibility("default"))) kaxSimpleBox *CreateInstanceOfTurningTestBox(kaxCoreKernel *kernel)
{
    return new (std::nothrow) TurningTestBox(kernel);
}
