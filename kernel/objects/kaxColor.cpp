/*
 * Supplies the traits from which the shared value object template builds the colour's reading,
 * writing, caption and printing.
 */
#include "kaxColor.h"

#include "kadValueIO.h"
#include "kaxKeywords.h"
#include "kaxValueObjectImpl.h"

template <>
struct kaxValueTraits<kaxColor> : kaxValueFloatIO<kadColor, ReadColor, WriteColor> {
    static constexpr int tagID = KAX_ID_COLOR;
    static constexpr int captionID = 3;
    using Compared = kadTuple4;
    // Text before, between and after the four numbers.
    static constexpr char const *printForm[] = {"", ", ", ", ", ", ", ""};
};

template class kaxValueObject<kaxColor, kadColor>;

KAX_DEFINE_TYPE(kaxColor, kaxObject, "kaxColor")

kaxColor::~kaxColor() = default;
