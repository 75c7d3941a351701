// Reads arbitrary bytes as a scene (prototypes included), writes it, reads the text again: the second
// tree must equal the first, and so must a duplicate of it. Traversal queries run on the way.
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "SgNodeScanner.h"
#include "vrml_fuzz_scene.h"
#include "vrml_tree_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SgPartition first;
    if (!LoadFuzzScene(first, data, size))
        return 0;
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
        if (vrml_tree::Describe(*copy, false) != described) {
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
    if (vrml_tree::Describe(second, false) != described) {
        std::fprintf(stdout, "round trip differs\n--- written\n%s\n--- first\n%s\n--- second\n%s\n", text.c_str(),
                     described.c_str(), vrml_tree::Describe(second, false).c_str());
        std::fflush(stdout);
        std::abort();
    }
    // Events change values a file does not hold (a script's eventIns): ticks come after the comparisons.
    second.TickTimeSensors();
    return 0;
}
