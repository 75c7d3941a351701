// A box-class plug-in for the kernel tests, built several times with different names:
// TEST_PLUGIN_CLASS names the class in the version block, TEST_PLUGIN_FACTORY (when defined)
// names the class its factory export is for, TEST_PLUGIN_NO_BLOCK leaves the version block out.
#include "kaxSimpleBox.h"
#include "windows.h"

#ifndef TEST_PLUGIN_NO_BLOCK
KAX_VERSION_BLOCK({"ClassName", TEST_PLUGIN_CLASS}, {"BoxCategory", "LegacyScene"});
#endif

namespace {
int gCreated = 0;
}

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
