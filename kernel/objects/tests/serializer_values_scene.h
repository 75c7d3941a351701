/*
 * Builds one list with three members: a list of plain numbers, a list of float tuples and vectors,
 * and a dictionary holding the other value kinds. Everything comes from constants and fixed loops,
 * so each call gives the same content in the same order. Changing a value or the order of the Add
 * calls changes the written text, and the stored bytes no longer match. Each part is filled before
 * it is added to its parent.
 */
#pragma once
// A scene text of every value kind with numbers of every form the writer meets (integers, reals
// of float and double width near powers of ten, halves, tiny and huge ones, negative zero) and
// texts with escapes; its written bytes are kept in tests/data/values.kac.
#include <cmath>
#include <limits>
#include <string>

#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxDictionary.h"
#include "kaxFont.h"
#include "kaxLight.h"
#include "kaxList.h"
#include "kaxMaterial.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxPoint.h"
#include "kaxPosition.h"
#include "kaxQuaternion.h"
#include "kaxString.h"
#include "kaxTuple4.h"
#include "kaxVector3.h"

inline kaxList ValuesScene()
{
    kaxList scene;
    // The last two powers, 1e23 and 9.999999999999999e22, are the same double, because neighbours
    // there lie 2^24 apart.
    double const reals[] = {0.0,     -0.0,      0.5,         1.5,       2.5,          0.1,      0.3,
                            1.0 / 3, 2.0 / 3,   1e-4,        9.99999e-5, 1e-5,        123456.5, 12345678.5,
                            1e7,     1e8,       99999999.5,  1e15,      1e16,         1e17,
                            5e-324,  2.2250738585072014e-308, 1e22, 1e23, 9.999999999999999e22, 4.35, -273.15};
    kaxList numbers;
    for (double r : reals) {
        numbers.Add(kaxNumber(r));
        numbers.Add(kaxNumber(-r));
        // Narrowing turns the two smallest values into zero, while the largest, 1e23, still fits a
        // float.
        numbers.Add(kaxNumber(static_cast<float>(r)));
    }
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    for (int i : {0, 1, -1, 7, 100, 1000000, 2147483647, -2147483647 - 1})
        numbers.Add(kaxNumber(i));
    for (int i = 0; i < 60; ++i) {
        numbers.Add(kaxNumber(i * 0.37));
        numbers.Add(kaxNumber(static_cast<float>(i * 1.1 - 30)));
        // The factor 1 + i/64 is exact in binary, so only the exponent, from -200 to 213,
        // stretches the digits. The float line below stays within -90 to 87.
        numbers.Add(kaxNumber(std::ldexp(1.0 + i / 64.0, i * 7 - 200)));
        numbers.Add(kaxNumber(static_cast<float>(std::ldexp(1.0 + i / 64.0, i * 3 - 90))));
    }
    scene.Add(numbers);

    // Floats at their own width, in the value kinds.
    kaxList floats;
    for (double r : reals)
        floats.Add(kaxTuple4(kadTuple4(static_cast<float>(r), static_cast<float>(-r), static_cast<float>(r * 3),
                                       static_cast<float>(r / 7))));
    // Floats near 1e6 lie 1/16 apart, so the third component rounds: i = 1 gives 1000000 and i = 3
    // gives 1000000.0625.
    for (int i = 0; i < 60; ++i)
        floats.Add(kaxVector3(static_cast<float>(std::ldexp(1.0 + i / 64.0, i * 5 - 150)),
                              static_cast<float>(i * 0.1 - 3), static_cast<float>(1e6 + i / 64.0)));
    scene.Add(floats);

    kaxDictionary group;
    // A reference into group, so the entries land in the dictionary itself.
    kadDictionary &d = group.data();
    d.Add(StrPtr("plain"), kaxString(StrPtr("a text")));
    d.Add(StrPtr("key with <&> \"quotes\"\tand tab"), kaxString(StrPtr("x < y & y > z \"q\"\r\n")));
    d.Add(StrPtr("yes"), kaxBoolean(true));
    d.Add(StrPtr("no"), kaxBoolean(false));
    d.Add(StrPtr("colour"), kaxColor(0.25f, 0.5f, 0.75f, 0.5f));
    d.Add(StrPtr("opaque"), kaxColor(0.1f, 0.2f, 0.3f, 1.0f));
    d.Add(StrPtr("place"), kaxPosition(1.5f, -2.25f, 3.125f));
    d.Add(StrPtr("normal"), kaxVector3(0.0f, 0.70710677f, 0.70710677f));
    d.Add(StrPtr("point"), kaxPoint(kadPoint(1e-6f, -3.4e38f)));
    // 16777217 is 2^24 + 1, which a float cannot hold; it becomes 16777216. The value before it is
    // the smallest normal float.
    d.Add(StrPtr("tuple"), kaxTuple4(kadTuple4(1e10f, 1.17549435e-38f, 16777217.0f, -0.0f)));
    d.Add(StrPtr("turn"), kaxQuaternion(kadQuaternion(0.5f, 0.5f, -0.5f, 0.5f)));
    d.Add(StrPtr("matrix"), kaxMatrix44(kadMatrix44(kadVector3(0, 1, 0), 0.7f, kadVector3(1, 2, 3))));
    d.Add(StrPtr("font"), kaxFont(StrPtr("Sans Serif"), 10.5f, true, false));
    kaxMaterial material;
    material.SetColor(kadColor(0.8f, 0.1f, 0.1f, 1.0f));
    material.SetShininess(0.3f);
    d.Add(StrPtr("material"), material);
    kaxLight light;
    light.SetSpotExponent(2.5f);
    light.SetAttenuation1(0.01f);
    d.Add(StrPtr("light"), light);
    kaxList inner;
    // Empty containers inside a list cover elements without content.
    inner.Add(kaxList());
    inner.Add(kaxDictionary());
    d.Add(StrPtr("nested"), inner);
    scene.Add(group);
    return scene;
}
