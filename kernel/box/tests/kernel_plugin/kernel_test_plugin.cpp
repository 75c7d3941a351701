// A box-class plug-in for the kernel tests, built several times with different names:
// TEST_PLUGIN_CLASS names the class in the version block, TEST_PLUGIN_FACTORY (when defined)
// names the class its factory export is for, TEST_PLUGIN_NO_BLOCK leaves the version block out,
// TEST_PLUGIN_RESOURCES gives it a string table and a bitmap of its own.
#include "kaxSimpleBox.h"
#include "windows.h"

#ifdef TEST_PLUGIN_RESOURCES
#include <dlfcn.h>

#include "kaxUiResources.h"
#endif

#ifndef TEST_PLUGIN_NO_BLOCK
KAX_VERSION_BLOCK({"ClassName", TEST_PLUGIN_CLASS}, {"BoxCategory", "LegacyScene"});
#endif

namespace {
int gCreated = 0;
}

#ifdef TEST_PLUGIN_RESOURCES
namespace {
// String 7; string 8 runs past the 255 characters a 256-byte buffer holds; bitmap 3, 2 by 1.
char gLongText[301];
KAX_STRING_RESOURCE const kStrings[] = {{7, "hello from the library"}, {8, gLongText}};
DWORD const kPixels[2] = {0x00FF8000, 0x000000FF};
KAX_BITMAP_IMAGE const kBitmap{2, 1, kPixels};

// The library's resources are registered under its own module handle when it is loaded, as a
// library's compiled-in tables are found by that handle.
__attribute__((constructor)) void HoldResources()
{
    for (int i = 0; i < 300; ++i)
        gLongText[i] = static_cast<char>('0' + i % 10);
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&HoldResources), &info) || !info.dli_fname)
        return;
    HMODULE const self = GetModuleHandleA(info.dli_fname);
    kaxRegisterStringResources(self, kStrings, 2);
    kaxRegisterBitmapResource(self, 3, &kBitmap);
}
} // namespace
#endif

#define KAX_PASTE2(a, b) a##b
#define KAX_PASTE(a, b) KAX_PASTE2(a, b)

#ifdef TEST_PLUGIN_FACTORY
// The box carries the class it was made for as its name, so a test can tell where it came from.
extern "C" __attribute__((visibility("default"))) kaxSimpleBox *KAX_PASTE(CreateInstanceOf, TEST_PLUGIN_FACTORY)(
    kaxCoreKernel *kernel)
{
    ++gCreated;
    auto *box = new kaxSimpleBox(kernel);
    box->SetBoxName(StrPtr(TEST_PLUGIN_CLASS));
    return box;
}
#endif

extern "C" __attribute__((visibility("default"))) int TestPluginCreatedCount()
{
    return gCreated;
}
