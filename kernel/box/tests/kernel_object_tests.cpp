// The kernel object: the global kernel, root and focus, boxes by class name, kernel windows,
// default font and the state a new kernel starts in.
#include <gtest/gtest.h>

#include <memory>

#include "kernel_test_support.h"

using namespace kt;

namespace {

// Checks a kernel object through its accessors and through the operations it announces. The log
// collects each announced operation with its box in one process-wide list, and the fixture hooks
// the log up to a fresh kernel and empties it before each test body. Tests of kernel lifetime, of
// the global pointer and of windows make their own kernels in inner scopes or smart pointers
// instead, so that they can look at the counts after the kernel has gone. Logged box pointers are
// compared by address and not followed, so an entry may outlast its box.
struct OpLog {
    static std::vector<std::pair<int, kaxSimpleBox *>> &Ops()
    {
        static std::vector<std::pair<int, kaxSimpleBox *>> ops;
        return ops;
    }
    static void Record(KAX_OP_TYPE op, kaxSimpleBox *box, kaxSimpleBox *, kaxOPParam *)
    {
        Ops().emplace_back(op, box);
    }
};

// The kernel member is built before SetUp runs, so clearing the log there drops what earlier tests
// left as well as anything logged before the callback is set.
class KernelObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpLog::Ops().clear();
        kernel.SetAppOperatonNotifyFunc(&OpLog::Record);
    }
    TestKernel kernel;
};

} // namespace

// A plain TEST without the fixture, because the fixture's kernel would already exist and the first
// assertion needs no global kernel to be left.
TEST(KernelGlobal, FirstKernelIsGlobalAndOnlyItClearsIt)
{
    ASSERT_EQ(gKernel, nullptr);
    auto first = std::make_unique<TestKernel>();
    EXPECT_EQ(gKernel, first.get());
    auto second = std::make_unique<TestKernel>();
    EXPECT_EQ(gKernel, first.get());
    // A later kernel going away leaves the first one reachable.
    second.reset();
    EXPECT_EQ(gKernel, first.get());
    first.reset();
    EXPECT_EQ(gKernel, nullptr);
}

TEST(KernelGlobal, ComIsStartedAndEndedPerKernel)
{
    // Declared outside the inner scope so that the record is still there to read after the
    // kernel's destructor has run.
    RecordingHost host;
    {
        TestKernel kernel;
        EXPECT_EQ(host.record.coInit, 1);
        EXPECT_EQ(host.record.coUninit, 0);
    }
    EXPECT_EQ(host.record.coUninit, 1);
}

TEST_F(KernelObject, StartsWithDefaults)
{
    EXPECT_EQ(kernel.RefRoot(), nullptr);
    EXPECT_EQ(kernel.RefFocus(), nullptr);
    EXPECT_EQ(kernel.RefStoredBox(), nullptr);
    EXPECT_EQ(kernel.RefCurrentWindow(), nullptr);
    EXPECT_TRUE(kernel.GetValidHit());
    EXPECT_TRUE(kernel.GetValidBoxEvent());
    EXPECT_TRUE(kernel.GetValidPopupMenu());
    EXPECT_FALSE(kernel.GetSmoothAnimeMode());
    EXPECT_FALSE(kernel.GetDefaultGroupFocus());
    EXPECT_FALSE(kernel.IsGridReflect());
    kadColor const &c = kernel.RefDefaultFontColor();
    EXPECT_EQ(c.GetR(), 1.0f);
    EXPECT_EQ(c.GetA(), 1.0f);
    EXPECT_NE(kernel.RefSceneHandler(), nullptr);
    // The redraw timer is registered (id 1) but not running.
    ASSERT_EQ(kernel.RefTimerManager().GetLength(), 2u);
    // An assertion that ends the test, since the next two lines dereference the pointer.
    ASSERT_NE(kernel.RefTimerManager().RefTimer(1), nullptr);
    EXPECT_FALSE(kernel.RefTimerManager().RefTimer(1)->IsRunning());
    EXPECT_EQ(kernel.RefTimerManager().RefTimer(1)->GetInterval(), 100u);
    EXPECT_EQ(kernel.RefSelectManager().RefKernel(), &kernel);
    EXPECT_EQ(kernel.RefPickManager().RefKernel(), &kernel);
}

TEST_F(KernelObject, FocusChangesAreAnnounced)
{
    auto *a = new kaxSimpleBox(&kernel);
    auto *b = new kaxSimpleBox(&kernel);
    kernel.SetFocus(a);
    kernel.SetFocus(a); // the same box again: nothing
    kernel.SetFocusElement(kaxPickElement(a, 3)); // another draw object of the same box: nothing
    // The new element is stored although its box already had the focus; what is skipped is the
    // announcement.
    EXPECT_EQ(kernel.RefFocusElement().GetDrawObjectID(), 3u);
    kernel.SetFocus(b);
    kernel.SetFocus(nullptr);
    // Five focus calls give four entries: a gains focus once, the two repeats add nothing, moving
    // to b logs OUT for a before IN for b, and null logs just OUT for b.
    std::vector<std::pair<int, kaxSimpleBox *>> const expected = {
        {KAX_OP_FOCUS_IN, a}, {KAX_OP_FOCUS_OUT, a}, {KAX_OP_FOCUS_IN, b}, {KAX_OP_FOCUS_OUT, b}};
    EXPECT_EQ(OpLog::Ops(), expected);
    EXPECT_EQ(kernel.RefFocus(), nullptr);
    a->Destroy();
    b->Destroy();
}

TEST_F(KernelObject, UnknownAndBuiltInClassesGivePlainInitialisedBoxes)
{
    for (char const *name : {"SimpleBox", "NoSuchBoxClass", ""}) {
        // Emptied on each pass so that the size of 1 below counts this box's creation alone.
        OpLog::Ops().clear();
        kaxSimpleBox *box = kernel.CreateBoxInstance(StrPtr(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->GetClassName(), StrPtr("SimpleBox")) << name;
        EXPECT_EQ(box->RefKernel(), &kernel);
        ASSERT_EQ(OpLog::Ops().size(), 1u);
        // The cast makes make_pair deduce the log's own element type, with int first rather than
        // the enum.
        EXPECT_EQ(OpLog::Ops()[0], std::make_pair(int(KAX_OP_CREATED), box));
        box->Destroy();
    }
}

TEST_F(KernelObject, SetRootKeepsThePreviousRootAndInitializeDestroysTheRoot)
{
    // Built without a kernel, so the kernel found after SetRoot can have come from SetRoot alone.
    auto *first = new kaxSimpleBox(nullptr);
    auto *second = new kaxSimpleBox(nullptr);
    kernel.SetRoot(first);
    EXPECT_EQ(first->RefKernel(), &kernel);
    // Taken while both boxes exist, so the two destructions further down must bring the count to
    // live - 2.
    unsigned const live = kaxSimpleBox::GetCount();
    kernel.SetRoot(second);
    EXPECT_EQ(kaxSimpleBox::GetCount(), live); // the first root still exists
    EXPECT_EQ(kernel.RefRoot(), second);
    // A replaced root is no longer destroyed by the kernel, so the test has to do it; Initialize
    // then destroys the second box, the current root.
    first->Destroy();
    EXPECT_TRUE(kernel.Initialize());
    EXPECT_EQ(kernel.RefRoot(), nullptr);
    EXPECT_EQ(kaxSimpleBox::GetCount(), live - 2);
}

TEST_F(KernelObject, RootIsDestroyedWithTheKernel)
{
    unsigned const before = kaxSimpleBox::GetCount();
    {
        // A kernel of its own, as the fixture's would still be alive when the final count is read.
        TestKernel k;
        auto *root = new kaxSimpleBox(&k);
        auto *child = new kaxSimpleBox(&k);
        ASSERT_TRUE(child->Compose(root));
        k.SetRoot(root);
        EXPECT_EQ(kaxSimpleBox::GetCount(), before + 2);
    }
    // The child was never destroyed by hand: it goes with the root it was composed into.
    EXPECT_EQ(kaxSimpleBox::GetCount(), before);
}

TEST_F(KernelObject, RootDestroyedByTheHostIsForgotten)
{
    auto *root = new kaxSimpleBox(&kernel);
    kernel.SetRoot(root);
    // The kernel destroys the root it holds at its own end, so a pointer kept past this call would
    // be destroyed a second time.
    root->Destroy();
    EXPECT_EQ(kernel.RefRoot(), nullptr);
}

TEST(KernelWindows, CreationBindsRecordsAndOwnsWindows)
{
    // Windows are counted relative to this start value, so the test doesn't depend on none being
    // alive beforehand.
    int const before = CountedWindow::Live();
    {
        TestKernel kernel;
        EXPECT_EQ(kernel.CreateIBWindow(nullptr), nullptr);
        // Set before any window exists, to show that a window takes over the kernel's setting when
        // it is created.
        kernel.SetGroupFocus(true);
        kaxWindow *w = kernel.CreateIBWindow(Handle(0x10));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->RefWindowHandle(), Handle(0x10));
        EXPECT_EQ(w->RefKernel(), &kernel);
        EXPECT_TRUE(w->GetGroupFocus());
        EXPECT_EQ(kernel.shared, 1);
        EXPECT_EQ(kernel.RefCurrentWindow(), w);

        // The same handle again: a new current window, the record keeps the first.
        kaxWindow *again = kernel.CreateIBWindow(Handle(0x10));
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, w);
        EXPECT_EQ(kernel.RefCurrentWindow(), again);
        ASSERT_EQ(kernel.RefWindowRecord().GetLength(), 1u);
        EXPECT_EQ(kernel.RefWindowRecord().ValueAt(0), w);
        EXPECT_EQ(CountedWindow::Live(), before + 2);

        // Here no window comes into being at all; the case further down makes one and then fails
        // to bind it. Both must leave the current window as it was.
        kernel.failWindow = true;
        EXPECT_EQ(kernel.CreateIBWindow(Handle(0x20)), nullptr);
        EXPECT_EQ(kernel.RefCurrentWindow(), again);
        // A window that cannot bind its handle is deleted and nothing is stored.
        kernel.failWindow = false;
        kernel.failBind = true;
        EXPECT_EQ(kernel.CreateIBWindow(Handle(0x30)), nullptr);
        EXPECT_EQ(kernel.RefCurrentWindow(), again);
        EXPECT_EQ(kernel.RefWindowRecord().GetLength(), 1u);
        // Still the two windows from handle 0x10, which shows that the one that failed to bind was
        // deleted and not leaked.
        EXPECT_EQ(CountedWindow::Live(), before + 2);
        kernel.SetGroupFocus(false);
        // The change reaches w through the kernel although the current window is now the second
        // one.
        EXPECT_FALSE(w->GetGroupFocus());
    }
    // Both windows, the recorded one and the second for the same handle, went with the kernel.
    EXPECT_EQ(CountedWindow::Live(), before);
}

TEST_F(KernelObject, DefaultFontAccessorsReadOneFont)
{
    kernel.SetDefaultFontName(StrPtr("Gulim"));
    kernel.SetDefaultFontSize(12.0f);
    kernel.SetDefaultBold(true);
    kernel.SetDefaultItalic(true);
    EXPECT_EQ(kernel.GetDefaultFontName(), StrPtr("Gulim"));
    EXPECT_EQ(kernel.GetFontName(), StrPtr("Gulim"));
    EXPECT_EQ(kernel.GetDefaultFontSize(), 12.0f);
    EXPECT_EQ(kernel.GetFontSize(), 12.0f);
    EXPECT_TRUE(kernel.GetBold() && kernel.GetDefaultBold());
    EXPECT_TRUE(kernel.GetItalic() && kernel.GetDefaultItalic());
    // Replaces the whole font at once, so the bold flag set to true above must read false
    // afterwards.
    EXPECT_TRUE(kernel.SetDefaultFont(kaxFont(StrPtr("Batang"), 9.0f, false, false)));
    EXPECT_EQ(kernel.RefDefaultFont().GetFontName(), StrPtr("Batang"));
    EXPECT_FALSE(kernel.GetBold());
}

TEST_F(KernelObject, PitchIsSharedByEveryKernel)
{
    // The pitch is set through the class and read through a second kernel, so a value held per
    // kernel would fail here.
    TestKernel other;
    kaxCoreKernel::SetPitch(0.5f);
    EXPECT_EQ(other.GetPitch(), 0.5f);
    // The pitch outlives both kernels, so it is put back to 0 for the tests that follow; a failed
    // EXPECT above does not skip this line.
    kaxCoreKernel::SetPitch(0.0f);
}
