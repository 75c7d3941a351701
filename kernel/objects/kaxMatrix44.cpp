#include "kaxMatrix44.h"

#include "kaxKeywords.h"
#include "kaxValueObjectImpl.h"

template <>
struct kaxValueTraits<kaxMatrix44> {
    static constexpr int tagID = KAX_ID_MATRIX44;
    static constexpr int captionID = 11;
    using Compared = kadMatrix44;

    // Row by row: storage indexes r, r + 4, r + 8, r + 12. A missing number fails the phase; once
    // all sixteen are read, the closing tag is taken whatever it is.
    static bool Read(kaxSerializer &s, kadMatrix44 &value)
    {
        float *m = value.data();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!s.Read(m[r + 4 * c]))
                    return false;
        s.ReadTag();
        return true;
    }

    static bool Write(kaxSerializer &s, kadMatrix44 const &value)
    {
        float const *m = value.data();
        for (int r = 0; r < 4; ++r) {
            if (!s.WriteReturn())
                return false;
            for (int c = 0; c < 4; ++c)
                if (!s.Write(m[r + 4 * c], kaxSerializer::DEC))
                    return false;
        }
        return true;
    }
};

template class kaxValueObject<kaxMatrix44, kadMatrix44>;

KAX_DEFINE_TYPE(kaxMatrix44, kaxObject, "kaxMatrix44")

kaxMatrix44::~kaxMatrix44() = default;
