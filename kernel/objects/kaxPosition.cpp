/*
 * Binds kaxPosition to the shared value-object template through its traits, which must be
 * specialised before the explicit instantiation.
 */
#include "kaxPosition.h"

#include "kadValueIO.h"
#include "kaxKeywords.h"
#include "kaxValueObjectImpl.h"

template <>
struct kaxValueTraits<kaxPosition> : kaxValueFloatIO<kadPosition, ReadPosition, WritePosition> {
    static constexpr int tagID = KAX_ID_POSITION;
    static constexpr int captionID = 14;
    using Compared = kadTuple4;
    // Five pieces frame four numbers, the last in square brackets.
    static constexpr char const *printForm[] = {"(", ", ", ", ", ") [", "]"};
};

template class kaxValueObject<kaxPosition, kadPosition>;

KAX_DEFINE_TYPE(kaxPosition, kaxObject, "kaxPosition")

kaxPosition::~kaxPosition() = default;
