/*
 * Binds the quaternion slot value to its scene-text tag and four-float reading and writing.
 */
#include "kaxQuaternion.h"

#include "kadValueIO.h"
#include "kaxKeywords.h"
#include "kaxValueObjectImpl.h"

template <>
struct kaxValueTraits<kaxQuaternion> : kaxValueFloatIO<kadQuaternion, ReadTuple4, WriteTuple4> {
    static constexpr int tagID = KAX_ID_QUATERNION;
    static constexpr int captionID = 15;
};

// Stays below the traits specialisation, which must be declared before anything instantiates it.
template class kaxValueObject<kaxQuaternion, kadQuaternion>;

KAX_DEFINE_TYPE(kaxQuaternion, kaxObject, "kaxQuaternion")

kaxQuaternion::~kaxQuaternion() = default;
