#pragma once
// The texture mapping of a material: how its texture is projected onto the polygons that use it.
// The material dialog keeps one set of these values while it is open; the set is stored in the
// material's texture-information dictionary, so it travels with the material into scene files.
class kadDictionary;

struct MappingParameters {
    // 0 none, 1 X direction, 2 Y direction, 3 Z direction, 4 cube, 5 sphere, 6 cylinder.
    int mappingType = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float size[3] = {2.0f, 2.0f, 2.0f};
    // Ranges of the texture on the projection and the turn where sphere and cylinder begin, in percent.
    unsigned U1 = 0, U2 = 100, V1 = 0, V2 = 100, startU = 0;
    bool flipLR = false;
    bool flipTB = false;
    int rotation = 0; // 0, 90, 180 or 270 degrees
};

// What showing a material does first: type, position, size and ranges back to their reset values;
// the flips and the turn stay.
void ResetMapping(MappingParameters &m);

// What was found in a record, group by group (a group counts only when all its entries are there
// with the right kind of value).
struct MappingRecordRead {
    bool type = false;
    bool adjust = false;
    bool position = false;
    bool size = false;
    bool range = false;
};

// Takes the groups that are present from the dictionary into m, leaving the others as they are.
// A record comes from a scene file, so its values are bounded here: ranges and start to 0..100,
// the type to 0..6 and the turn to a quarter turn; the tables of the mapping controls and the guide
// are indexed by them.
MappingRecordRead ReadMappingRecord(kadDictionary const &info, MappingParameters &m);
// Writes all fifteen entries, each replacing an existing one of its key.
void WriteMappingRecord(kadDictionary &info, MappingParameters const &m);

// Percent to whole degrees with truncating division: a horizontal percent over a full turn and a
// vertical one over a half turn. Both are bounded, so they index tables of 361 and 181 entries.
unsigned HorizontalDegrees(long long percent);
unsigned VerticalDegrees(long long percent);
// A stored turn bounded to 0, 90, 180 or 270.
int NormalizeRotation(long long degrees);
