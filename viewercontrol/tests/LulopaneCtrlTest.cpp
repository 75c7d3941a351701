// The control without a container window: its property and what it reads, its persisted stream,
// scene texts it refuses, its dispatch interface and its design-mode drawing.
#include "LulopaneApp.h"
#include "LulopaneCtrl.h"
#include "LulopaneResources.h"
#include "kaxOleSite.h"
#include "kaxSimpleBox.h"
#include "kaxTestFolder.h"
#include "kaxWin32CoreKernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// control opens the file. Truncation lets a test replace a scene file's text in place.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A control and its interfaces; released with the fixture.
class Control : public ::testing::Test {
protected:
    // A failed assertion here skips the test body but not TearDown, which therefore checks both
    // pointers for null.
    void SetUp() override
    {
        setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
        ctrl = CLulopaneCtrl::Create(&LulopaneApp().RefModuleLock());
        ASSERT_NE(ctrl, nullptr);
        ASSERT_EQ(ctrl->InternalQueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    }
    void TearDown() override
    {
        if (persist)
            persist->Release();
        if (ctrl)
            ctrl->InternalRelease();
    }
    // Takes the control as a parameter so that a second control can be saved and compared with the
    // fixture's one.
    std::string save(CLulopaneCtrl* c)
    {
        IPersistStreamInit* p = nullptr;
        c->InternalQueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
        IStream* s = nullptr;
        CreateStreamOnMemory(nullptr, 0, &s);
        // TRUE asks Save to clear the dirty state, which the stream test relies on when it expects
        // S_FALSE from IsDirty afterwards.
        EXPECT_EQ(p->Save(s, TRUE), S_OK);
        LARGE_INTEGER zero{};
        // Save leaves the position behind the last byte written; without the rewind the read below
        // would find nothing.
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        std::string bytes;
        kaxcom::ReadRest(s, SIZE_MAX, bytes);
        s->Release();
        p->Release();
        return bytes;
    }
    // The result is returned unchecked because callers also pass streams cut short and expect the
    // failure code.
    HRESULT load(IPersistStreamInit* p, const std::string& bytes)
    {
        IStream* s = nullptr;
        CreateStreamOnMemory(bytes.data(), bytes.size(), &s);
        HRESULT hr = p->Load(s);
        s->Release();
        return hr;
    }

    CLulopaneCtrl* ctrl = nullptr;
    IPersistStreamInit* persist = nullptr;
};

// The steps share one control and build on each other: pending text from one step stays until a
// later step reads a file successfully.
TEST_F(Control, PrpDefSceneReadsPlainSceneFilesOnlyWhenItChanges)
{
    const std::string dir = kaxtest::TestFolder().string();
    writeFile(dir + "/a.kac", "scene A");
    writeFile(dir + "/B.KAC", "scene B");
    struct Step {
        std::string path;
        const char* fileNow; // what a.kac holds when the property is set, null: unchanged
        bool pending;
        std::string expected;
    } const steps[] = {
        {dir + "/B.KAC", nullptr, false, ""},             // the three letters compare with case
        {dir + "/a.kac", nullptr, true, "scene A"},
        {dir + "/a.kac", "scene A2", true, "scene A"},    // the same value reads nothing
        {dir + "/missing.kac", nullptr, true, "scene A"}, // a file that cannot be read loads nothing
        {"http://localhost" + dir + "/a.kac", nullptr, true, "scene A"}, // no other scheme than file:
        {"file://" + dir + "/a.kac", nullptr, true, "scene A2"},
        {"", nullptr, true, "scene A2"},
    };
    for (const Step& s : steps) {
        // The file changes before the property is set. In the third step it already holds "scene
        // A2" while the pending text stays "scene A", which shows that an equal value is not read
        // again; the file: step then picks up "scene A2" from the same file.
        if (s.fileNow)
            writeFile(dir + "/a.kac", s.fileNow);
        // Cleared in each step, so the flag checked below must come from this set, even when the
        // value is the same or its file cannot be read.
        ctrl->SetModifiedFlag(FALSE);
        ctrl->SetPrpDefScene(s.path);
        EXPECT_EQ(ctrl->GetPrpDefScene(), s.path);
        EXPECT_TRUE(ctrl->IsModified()) << s.path;
        EXPECT_EQ(persist->IsDirty(), S_OK);
        // Fatal, because the following steps start from this state.
        ASSERT_EQ(ctrl->HasPendingText(), s.pending) << s.path;
        EXPECT_EQ(ctrl->PendingText(), s.expected) << s.path;
    }
    // The setter reports no result, so the refusal is checked on the reader itself. Its return
    // value tells whether the path was acceptable, not whether text was taken: a name that is no
    // scene file gives true.
    EXPECT_FALSE(ctrl->ReadSceneFile("http://localhost" + dir + "/a.kac"));
    EXPECT_FALSE(ctrl->ReadSceneFile("ftp:" + dir + "/a.kac"));
    EXPECT_TRUE(ctrl->ReadSceneFile(dir + "/a.txt")); // not a scene file: nothing to read
}

TEST_F(Control, SceneFilesAboveTheBoundAreRefusedBeforeReading)
{
    const std::string small = kaxtest::TestPath("small.kac"), big = kaxtest::TestPath("big.kac");
    writeFile(small, "kept");
    // Leaves a pending text behind, so the end of the test can show that a refused file does not
    // replace it.
    ASSERT_TRUE(ctrl->ReadSceneFile(small));
    // resize_file needs an existing file; it then sets the length to one byte past the bound.
    writeFile(big, "");
    // Sparse: its length counts, not its blocks.
    std::filesystem::resize_file(big, CLulopaneCtrl::kMaxSceneBytes + 1);
    EXPECT_FALSE(ctrl->ReadSceneFile(big));
    EXPECT_FALSE(ctrl->ReadSceneFile("file://" + big));
    EXPECT_EQ(ctrl->PendingText(), "kept");
}

TEST_F(Control, PersistedStreamIsThePropertyBlockThenTheSceneText)
{
    const std::string scene = kaxtest::TestPath("scene.kac");
    writeFile(scene, "<BOX>kept text</BOX>");
    ctrl->SetPrpDefScene(scene);
    std::string bytes = save(ctrl);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    const std::string text = "<BOX>kept text</BOX>";
    // Guards the subtraction below, which would wrap around if the stream were shorter than the
    // text. Strictly greater, since the property block comes first.
    ASSERT_GT(bytes.size(), text.size());
    EXPECT_EQ(bytes.substr(bytes.size() - text.size()), text);

    // A new control takes the path without reading it, and the text as its pending scene.
    std::filesystem::remove(scene);
    CLulopaneCtrl* other = CLulopaneCtrl::Create(&LulopaneApp().RefModuleLock());
    IPersistStreamInit* p = nullptr;
    other->InternalQueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
    ASSERT_EQ(load(p, bytes), S_OK);
    EXPECT_EQ(other->GetPrpDefScene(), scene);
    EXPECT_EQ(other->PendingText(), text);
    // Saving what was loaded must give the same bytes, so neither the path nor the text changes on
    // the way through.
    EXPECT_EQ(save(other), bytes);

    // Started new, the block alone; a block cut short fails the load and the control goes on.
    ASSERT_EQ(p->InitNew(), S_OK);
    EXPECT_EQ(other->GetPrpDefScene(), "");
    // The stream size less the text size is the length of the block, so the last cut stops one
    // byte short of a complete block.
    for (size_t cut : {size_t(0), size_t(3), size_t(9), bytes.size() - text.size() - 1})
        EXPECT_EQ(load(p, bytes.substr(0, cut)), STG_E_READFAULT) << cut;
    // The cut now falls in the text, which has no length to check against: whatever remains is
    // taken. Of the 20 characters 13 are left, "<BOX>kept tex".
    EXPECT_EQ(load(p, bytes.substr(0, bytes.size() - 7)), S_OK);
    EXPECT_EQ(other->PendingText(), text.substr(0, text.size() - 7));
    p->Release();
    other->InternalRelease();
}

TEST_F(Control, SceneTextsWithoutASceneBoxLeaveTheSceneAlone)
{
    // Kept for comparison by address: a refused text must leave this very root in place, not an
    // equal new one.
    kaxSimpleBox* root = ctrl->RefKernel()->RefRoot();
    for (const char* text : {"", "no tags at all", "<COLOR>1 0 0 </COLOR>", "<BOX ID=\"1\" ClassName=\"SimpleBox\"></BOX>",
                             "<BOX ID=\"1\" ClassName=\"SimpleBox\"><BOX ID=\"2\" ClassName=\"SimpleBox\">",
                             "<BOX ID=\"1\" ClassName=\"NoSuchSceneBox\"><MODEL ID=\"m\"><SLOT SlotName=\"x\"><NUM>1"}) {
        EXPECT_FALSE(ctrl->LoadSceneText(text, std::strlen(text))) << text;
        EXPECT_EQ(ctrl->RefKernel()->RefRoot(), root) << text;
        EXPECT_EQ(ctrl->RefRootScene(), nullptr) << text;
    }
}

TEST_F(Control, DispatchInterfaceAnswersPrpDefSceneByName)
{
    IDispatch* d = nullptr;
    ASSERT_EQ(ctrl->InternalQueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    UINT count = 0;
    EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    std::string name = "prpdefscene", other = "Other";
    LPOLESTR names[1] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    names[0] = other.data();
    // The earlier call left 1 in id, so the check below shows that a failed lookup overwrites it.
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = 5;
    // Points at arg instead of copying it, so changing arg below changes what the second put
    // passes.
    DISPPARAMS put = {&arg, nullptr, 1, 0};
    EXPECT_EQ(d->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), DISP_E_TYPEMISMATCH);
    arg.vt = VT_BSTR;
    // The name does not end in .kac, so the put stores it without looking for a file.
    arg.bstrVal = SysAllocString("scene.txt");
    EXPECT_EQ(d->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    // The caller's string is freed before the property is read back, so the control must hold its
    // own copy.
    VariantClear(&arg);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    ASSERT_EQ(d->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, "scene.txt");
    VariantClear(&result);
    EXPECT_EQ(d->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    d->Release();
}

// A white image the control draws into through its view interface.
struct Image {
    Image(int w, int h) : width(w), height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = LulopaneCreateImage(w, h, 32, reinterpret_cast<void**>(&bits));
        // The previous object is kept because a bitmap has to be selected out of its device
        // context before it is deleted.
        old = SelectObject(dc, bitmap);
        // White differs from the black background and from the picture's colours checked below, so
        // an untouched pixel can be recognised.
        std::memset(bits, 0xFF, size_t(w) * size_t(h) * 4);
    }
    ~Image()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Red, green, blue as 0xRRGGBB.
    unsigned at(int x, int y) const
    {
        // Rows follow each other without padding, four bytes a pixel, stored blue first; the
        // fourth byte is ignored.
        const BYTE* p = bits + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    // Points into the bitmap's own memory, so it is valid only until the bitmap is deleted.
    BYTE* bits = nullptr;
};

TEST_F(Control, DesignModeDrawsThePictureCentredWhereItFitsAndUserModeNothing)
{
    IViewObject* view = nullptr;
    ASSERT_EQ(ctrl->InternalQueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
    struct Case {
        // The picture is 47 by 33 and half pixels round up: in 200 by 100 the margins 76.5 and
        // 33.5 give the corner 77, 34. One pixel too narrow, as in 46 by 33, is enough to leave it
        // out.
        int w, h;
        int px, py; // the picture's corner, or -1 when it does not fit
    } const cases[] = {{200, 100, 77, 34}, {100, 20, -1, -1}, {47, 33, 0, 0}, {46, 33, -1, -1}, {48, 34, 1, 1}};
    for (const Case& c : cases) {
        Image image(c.w, c.h);
        RECT bounds{0, 0, c.w, c.h};
        ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, image.dc, &bounds, nullptr, nullptr, 0),
                  S_OK);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The test for px >= 0 matters: with a corner of -1 the range alone would exempt
                // pixels that must be black when no picture is drawn.
                bool inside = c.px >= 0 && x >= c.px && x < c.px + 47 && y >= c.py && y < c.py + 33;
                if (!inside)
                    ASSERT_EQ(image.at(x, y), 0u) << c.w << "x" << c.h << " at " << x << "," << y;
            }
        if (c.px >= 0) {
            EXPECT_EQ(image.at(c.px, c.py), 0x808080u);         // the sunken edge
            EXPECT_EQ(image.at(c.px + 1, c.py + 1), 0xC0C0C0u); // the plate
            // In the first case this is pixel 100, 50, the one that must stay white in user mode
            // below.
            EXPECT_EQ(image.at(c.px + 23, c.py + 16), 0x0000A0u);
        }
    }

    // Told of user mode by its site, it draws nothing.
    IOleObject* object = nullptr;
    IOleControl* control = nullptr;
    ctrl->InternalQueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
    ctrl->InternalQueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control));
    auto* site = new kaxcom::AmbientSite(true);
    object->SetClientSite(site);
    control->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
    EXPECT_FALSE(ctrl->IsDesignMode());
    Image image(200, 100);
    RECT bounds{0, 0, 200, 100};
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, image.dc, &bounds, nullptr, nullptr, 0);
    EXPECT_EQ(image.at(100, 50), 0xFFFFFFu);
    // The site changes its answer without telling the control, which keeps its last known mode
    // until it is notified of this very property.
    site->SetUserMode(false);
    control->OnAmbientPropertyChange(-710); // another ambient: nothing changes
    EXPECT_FALSE(ctrl->IsDesignMode());
    control->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
    EXPECT_TRUE(ctrl->IsDesignMode());
    // Detaches the control from the site before the test gives up its own reference to it.
    object->SetClientSite(nullptr);
    site->Release();
    control->Release();
    object->Release();
    view->Release();
}

} // namespace
