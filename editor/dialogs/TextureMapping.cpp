/*
 * Moves a set of mapping values between memory and a dictionary of keyed entries, and bounds what
 * it reads. Reading and writing share the same key tables, so both sides agree on an entry's name
 * and its place in the arrays. Reading goes group by group: a group's values are looked up first
 * and stored only when the whole group was found, so a half-present group leaves the target
 * untouched.
 */
#include "TextureMapping.h"

#include "StrPtr.h"
#include "kadDictionary.h"
#include "kaxBoolean.h"
#include "kaxNumber.h"

namespace {

char const *const kType = "Type";
char const *const kAdjust[3] = {"Adjust\\LR", "Adjust\\TB", "Adjust\\Rotation"};
char const *const kPosition[3] = {"Position\\X", "Position\\Y", "Position\\Z"};
char const *const kSize[3] = {"Size\\X", "Size\\Y", "Size\\Z"};
char const *const kRange[5] = {"Range\\U1", "Range\\U2", "Range\\V1", "Range\\V2", "Range\\ST"};

kaxNumber const *number_at(kadDictionary const &info, char const *key)
{
    // The cast gives null for a value of another kind, so callers need only one test for an
    // unusable entry.
    return dynamic_cast<kaxNumber const *>(info.At(StrPtr(key)));
}

kaxBoolean const *boolean_at(kadDictionary const &info, char const *key)
{
    return dynamic_cast<kaxBoolean const *>(info.At(StrPtr(key)));
}

// A stored number as a whole number (the number saturates huge values and gives 0 for NaN).
long long whole(kaxNumber const &n)
{
    return static_cast<int>(n);
}

unsigned percent(long long p)
{
    return p < 0 ? 0u : p > 100 ? 100u : static_cast<unsigned>(p);
}

} // namespace

unsigned HorizontalDegrees(long long p)
{
    // The percent is bounded before the multiplication, so the product is at most 36000; 33 gives
    // 11880 / 100 = 118.
    return percent(p) * 360u / 100u;
}

unsigned VerticalDegrees(long long p)
{
    return percent(p) * 180u / 100u;
}

int NormalizeRotation(long long degrees)
{
    // The remainder keeps the sign of the input: -90 stays -90 and the correction makes it 270.
    long long r = degrees % 360;
    if (r < 0)
        r += 360;
    // Integer division drops to the quarter turn below: 135 gives 90, 359 gives 270.
    return static_cast<int>(r / 90 * 90);
}

void ResetMapping(MappingParameters &m)
{
    m.mappingType = 0;
    for (int i = 0; i < 3; ++i)
        m.position[i] = m.size[i] = 0.0f;
    m.U1 = 0;
    m.U2 = 100;
    m.V1 = 0;
    m.V2 = 100;
    m.startU = 0;
}

MappingRecordRead ReadMappingRecord(kadDictionary const &info, MappingParameters &m)
{
    MappingRecordRead got;
    if (kaxNumber const *t = number_at(info, kType)) {
        long long type = whole(*t);
        // A type outside 0..6 becomes 0, not the nearest bound: 7 gives 0, not 6.
        m.mappingType = type < 0 || type > 6 ? 0 : static_cast<int>(type);
        got.type = true;
    }
    kaxBoolean const *lr = boolean_at(info, kAdjust[0]);
    kaxBoolean const *tb = boolean_at(info, kAdjust[1]);
    kaxNumber const *rot = number_at(info, kAdjust[2]);
    if (lr && tb && rot) {
        m.flipLR = static_cast<bool>(*lr);
        m.flipTB = static_cast<bool>(*tb);
        m.rotation = NormalizeRotation(whole(*rot));
        got.adjust = true;
    }
    auto read3 = [&](char const *const keys[3], float out[3]) {
        kaxNumber const *n[3];
        // The three entries are found before the first is stored, so out is never half written.
        for (int i = 0; i < 3; ++i)
            if (!(n[i] = number_at(info, keys[i])))
                return false;
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<float>(static_cast<double>(*n[i]));
        return true;
    };
    got.position = read3(kPosition, m.position);
    got.size = read3(kSize, m.size);
    kaxNumber const *r[5];
    bool all = true;
    // The loop stops at the first missing entry and leaves later pointers unset, so r may be read
    // only when all is true.
    for (int i = 0; i < 5 && all; ++i)
        all = (r[i] = number_at(info, kRange[i])) != nullptr;
    if (all) {
        m.U1 = percent(whole(*r[0]));
        m.U2 = percent(whole(*r[1]));
        m.V1 = percent(whole(*r[2]));
        m.V2 = percent(whole(*r[3]));
        m.startU = percent(whole(*r[4]));
        got.range = true;
    }
    return got;
}

void WriteMappingRecord(kadDictionary &info, MappingParameters const &m)
{
    info.Set(StrPtr(kType), kaxNumber(m.mappingType));
    info.Set(StrPtr(kAdjust[0]), kaxBoolean(m.flipLR));
    info.Set(StrPtr(kAdjust[1]), kaxBoolean(m.flipTB));
    info.Set(StrPtr(kAdjust[2]), kaxNumber(m.rotation));
    for (int i = 0; i < 3; ++i)
        info.Set(StrPtr(kPosition[i]), kaxNumber(m.position[i]));
    for (int i = 0; i < 3; ++i)
        info.Set(StrPtr(kSize[i]), kaxNumber(m.size[i]));
    unsigned const range[5] = {m.U1, m.U2, m.V1, m.V2, m.startU};
    for (int i = 0; i < 5; ++i)
        info.Set(StrPtr(kRange[i]), kaxNumber(static_cast<int>(range[i])));
}
