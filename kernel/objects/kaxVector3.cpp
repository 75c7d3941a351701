/*
 * Binds kaxVector3 to its tag, caption, reader and writer.
 */
#include "kaxVector3.h"

#include "kadValueIO.h"
#include "kaxKeywords.h"
#include "kaxValueObjectImpl.h"

template <>
struct kaxValueTraits<kaxVector3> : kaxValueFloatIO<kadVector3, ReadVector3, WriteVector3> {
    static constexpr int tagID = KAX_ID_VECTOR3;
    static constexpr int captionID = 19;
    // Four texts enclose three numbers, so 1, 2 and 3 print as (1, 2, 3).
    static constexpr char const *printForm[] = {"(", ", ", ", ", ")"};
};

template class kaxValueObject<kaxVector3, kadVector3>;

KAX_DEFINE_TYPE(kaxVector3, kaxObject, "kaxVector3")

kaxVector3::~kaxVector3() = default;
