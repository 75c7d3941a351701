/*
 * Builds a pseudo-random text by appending one box after another to a string until the wanted size
 * is reached. A small generator seeded by the caller supplies the part numbers, coordinates and
 * nesting choices, so within one build the same seed and size give the same text. The current
 * depth carries over from box to box and sets the indentation.
 */
#pragma once
// Scene text shaped like the serializer's output (nested BOX, MODEL and SLOT elements with value
// elements and shape data), for tests and benchmarks of the scene-file compressor.
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string MakeSceneText(size_t targetSize, uint32_t seed = 1)
{
    uint32_t state = seed;
    auto next = [&state]() {
        // Both constants are odd, so the lowest bit of state merely flips at each step; dropping
        // eight bits keeps that pattern out of the % 2 test below.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::string text = "<BOX ClassName=\"StdPerspectiveSceneBox\" ID=\"1\">";
    char line[256];
    int depth = 1;
    // The size is checked once per box, so the text can pass targetSize by about a box.
    for (int box = 2; text.size() < targetSize; ++box) {
        const std::string tabs(static_cast<size_t>(depth), '\t');
        std::snprintf(line, sizeof line, "\n%s<BOX ClassName=\"SimpleBox\" ID=\"%d\">\n%s\t<MODEL>", tabs.c_str(),
                      box, tabs.c_str());
        text += line;
        std::snprintf(line, sizeof line, "\n%s\t\t<SLOT SlotName=\"Name\"><STR>Part\\s%u </STR></SLOT>",
                      tabs.c_str(), next() % 1000);
        text += line;
        std::snprintf(line, sizeof line, "\n%s\t\t<SLOT SlotName=\"Scale\"><NUM>%.6f </NUM></SLOT>", tabs.c_str(),
                      (next() % 100000) / 1000.0);
        text += line;
        text += "\n" + tabs + "\t\t<SLOT SlotName=\"Matrix\"><MATRIX44>";
        for (int i = 0; i < 16; ++i) {
            // Entries 0, 5, 10 and 15 are the diagonal and stay 1; the others run from -1.0 to
            // 0.999.
            std::snprintf(line, sizeof line, "%.4f ", (i % 5 == 0) ? 1.0 : (next() % 2000) / 1000.0 - 1.0);
            text += line;
        }
        text += "</MATRIX44></SLOT>\n" + tabs + "\t</MODEL>\n" + tabs + "\t<VIEW><SHAPE><DATA>\n";
        const unsigned vertices = 8 + next() % 24;
        for (unsigned v = 0; v < vertices; ++v) {
            std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\n", (next() % 20000) / 10000.0 - 1.0,
                          (next() % 20000) / 10000.0 - 1.0, (next() % 20000) / 10000.0 - 1.0);
            text += line;
        }
        // Eight vertices give six faces, from 0 1 2 to 5 6 7.
        for (unsigned f = 0; f + 2 < vertices; ++f) {
            std::snprintf(line, sizeof line, "f %u %u %u\n", f, f + 1, f + 2);
            text += line;
        }
        text += "</DATA></SHAPE></VIEW>";
        if (next() % 3 == 0 && depth < 6) {
            ++depth;   // the next box is a child of this one
        } else {
            text += "\n" + tabs + "</BOX>";
            if (depth > 1 && next() % 2 == 0)
                --depth;
        }
    }
    text += "\n</BOX>\n";
    return text;
}
