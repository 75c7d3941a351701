// Reads arbitrary bytes as a scene (prototypes included), writes it, reads the text again and duplicates
// it; none of this may crash, leak or overrun. Traversal queries run on the way. A scene read without a
// single diagnostic must come back whole: the second tree and the duplicate equal the first. Input the
// reader complained about may lose what it refused (a prototype used before its declaration, say);
// VRML_FUZZ_STRICT_ROUND_TRIP holds those to equality as well.
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "SgNodeScanner.h"
#include "vrml_fuzz_scene.h"
#include "vrml_tree_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool always = std::getenv("VRML_FUZZ_STRICT_ROUND_TRIP") != nullptr;
    SgPartition first;
    bool clean = false;
    if (!LoadFuzzScene(first, data, size, &clean))
        return 0;
    const bool strict = always || clean;
    SgVec3f lo, hi;
    first.BoundingBox(&lo, &hi);
    first.FindViewpoint(0);
    first.RecordViewpointPaths();
    SgNodeFinder finder;
    finder.SetTargetName("SgCustomNode");
    first.Scan(&finder);

    std::string text = vrml_tree::WriteText(first);
    std::string described = vrml_tree::Describe(first, false);

    SgPartition* copy = first.Duplicate();
    if (copy) {
        if (strict && vrml_tree::Describe(*copy, false) != described) {
            std::fprintf(stdout, "duplicate differs\n--- written\n%s\n--- first\n%s\n--- second\n%s\n", text.c_str(),
                         described.c_str(), vrml_tree::Describe(*copy, false).c_str());
            std::fflush(stdout);
            std::abort();
        }
        delete copy;
    }

    SgPartition second;
    if (!LoadFuzzScene(second, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return 0;
    if (strict && vrml_tree::Describe(second, false) != described) {
        std::fprintf(stdout, "round trip differs\n--- written\n%s\n--- first\n%s\n--- second\n%s\n", text.c_str(),
                     described.c_str(), vrml_tree::Describe(second, false).c_str());
        std::fflush(stdout);
        std::abort();
    }
    // Events change values a file does not hold (a script's eventIns): ticks come after the comparisons.
    second.TickTimeSensors();
    return 0;
}
