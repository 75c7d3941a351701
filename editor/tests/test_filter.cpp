// A shape filter for the tests, built in several variants: one reads and writes shape text, one
// throws from every export, one answers nothing.
#include <stdexcept>

#include "kaxShape.h"
#include "kaxShapeFiler.h"
#include "kaxVersionBlock.h"

// Variant 0 reads and writes shape text, 1 throws, 2 answers nothing, 3 claims an extension
// variant 0 has (in other letters) besides one of its own, 4 reads shape text after calling the
// test's probe (set through its exported pointer), to see what the program shows while it reads.
#if TEST_FILTER_VARIANT == 0
KAX_VERSION_BLOCK({"FilterExtension", "*.kas"}, {"FilterDescription", "KA ShapeFiles (*.kas)"});
#define TEST_FILTER_MODE 0
#elif TEST_FILTER_VARIANT == 1
KAX_VERSION_BLOCK({"FilterExtension", "*.thr"}, {"FilterDescription", "Throwing"});
#define TEST_FILTER_MODE 1
#elif TEST_FILTER_VARIANT == 2
KAX_VERSION_BLOCK({"FilterExtension", "*.nul;*.wrl;*.vrml"}, {"FilterDescription", "Null | filter"});
#define TEST_FILTER_MODE 2
#elif TEST_FILTER_VARIANT == 3
KAX_VERSION_BLOCK({"FilterExtension", "*.KAS;*.dup"}, {"FilterDescription", "Duplicate"});
#define TEST_FILTER_MODE 0
#else
KAX_VERSION_BLOCK({"FilterExtension", "*.wat"}, {"FilterDescription", "Watched"});
#define TEST_FILTER_MODE 0
extern "C" __attribute__((visibility("default"))) void (*TestFilterProbe)() = nullptr;
#endif

class kaxSerializer;

extern "C" {

__attribute__((visibility("default"))) kaxShape *LoadShape(kaxSerializer &s, int)
{
#if TEST_FILTER_MODE == 1
    (void)s;
    throw std::runtime_error("filter failure");
#elif TEST_FILTER_MODE == 2
    (void)s;
    return nullptr;
#else
#if TEST_FILTER_VARIANT == 4
    if (TestFilterProbe)
        TestFilterProbe();
#endif
    auto *shape = new kaxShape();
    kaxShapeFiler filer(shape);
    if (!filer.Read(s)) {
        delete shape;
        return nullptr;
    }
    return shape;
#endif
}

__attribute__((visibility("default"))) bool SaveShape(kaxShape *shape, kaxSerializer &s)
{
#if TEST_FILTER_MODE == 1
    (void)shape, (void)s;
    throw std::runtime_error("filter failure");
#elif TEST_FILTER_MODE == 2
    (void)shape, (void)s;
    return false;
#else
#if TEST_FILTER_VARIANT == 4
    if (TestFilterProbe)
        TestFilterProbe();
#endif
    kaxShapeFiler filer(shape);
    return filer.Write(s);
#endif
}
}
