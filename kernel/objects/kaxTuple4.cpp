/*
 * Gives kaxTuple4 its tag, caption and number input and output; without a printForm it prints
 * through kaxObject::onPrint.
 */
#include "kaxTuple4.h"

#include "kadValueIO.h"
#include "kaxKeywords.h"
#include "kaxValueObjectImpl.h"

template <>
struct kaxValueTraits<kaxTuple4> : kaxValueFloatIO<kadTuple4, ReadTuple4, WriteTuple4> {
    static constexpr int tagID = KAX_ID_TUPLE4;
    static constexpr int captionID = 18;
};

template class kaxValueObject<kaxTuple4, kadTuple4>;

KAX_DEFINE_TYPE(kaxTuple4, kaxObject, "kaxTuple4")

kaxTuple4::~kaxTuple4() = default;
