/*
 * Supplies the traits that tell the kaxValueObject template how to handle a kaxPoint, then
 * instantiates the template once they are known.
 */
#include "kaxPoint.h"

#include "kadValueIO.h"
#include "kaxKeywords.h"
#include "kaxValueObjectImpl.h"

template <>
struct kaxValueTraits<kaxPoint> : kaxValueFloatIO<kadPoint, ReadPoint, WritePoint> {
    static constexpr int tagID = KAX_ID_POINT;
    static constexpr int captionID = 13;
    static constexpr char const *printForm[] = {"(", ", ", ")"};
};

template class kaxValueObject<kaxPoint, kadPoint>;

KAX_DEFINE_TYPE(kaxPoint, kaxObject, "kaxPoint")

kaxPoint::~kaxPoint() = default;
