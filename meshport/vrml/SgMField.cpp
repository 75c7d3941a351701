/*
 * Reads, writes and changes the lists held by multiple-value fields. Each Realize gives
 * RealizeValues a reader for one element; bare values and token groups are read there, and packed
 * groups of numbers go on to RealizePacked. Writing passes an element writer to WriteValues,
 * except for url fields, whose locations are converted on the way out. Node lists also count
 * references: BeforeSet remembers the old nodes and AfterSet counts the new ones and releases the
 * old, so a change of the array has to stand between the two.
 */
#include "SgMField.h"
#include "SgObject.h"

#include <cstring>
#include <vector>

#include "SgNode.h"
#include "SgNodeDuplicator.h"
#include "SgPartition.h"
#include "SgStream.h"
#include "SgUrl.h"

namespace {
// How the numeric element types read from a packed group: the numbers per element and how an element
// is made from them (missing numbers stay as the element's text reader leaves them).
template <class T>
struct SgPackedNumbers {
    // A count of 0 marks a type without a packed form, which RealizeValues keeps away from
    // RealizePacked.
    static constexpr int kCount = 0;
    static T Make(const char* const*, int) { return T{}; }
};
template <>
struct SgPackedNumbers<std::int32_t> {
    static constexpr int kCount = 1;
    // The first word can be read unchecked, because RealizePacked stops before calling Make with
    // no words.
    static std::int32_t Make(const char* const* w, int) { return SgTextToInt(w[0]); }
};
template <>
struct SgPackedNumbers<float> {
    static constexpr int kCount = 1;
    static float Make(const char* const* w, int) { return SgTextToFloat(w[0]); }
};
// Supplies 0 for numbers missing at the end, so a last SgVec3f with only 5 and 6 becomes 5 6 0.
inline float NumberOr0(const char* const* w, int n, int i)
{
    return i < n ? SgTextToFloat(w[i]) : 0.0f;
}
template <>
struct SgPackedNumbers<SgVec2f> {
    static constexpr int kCount = 2;
    static SgVec2f Make(const char* const* w, int n)
    {
        SgVec2f v;
        v.x = NumberOr0(w, n, 0);
        v.y = NumberOr0(w, n, 1);
        return v;
    }
};
template <>
struct SgPackedNumbers<SgVec3f> {
    static constexpr int kCount = 3;
    static SgVec3f Make(const char* const* w, int n)
    {
        return SgVec3f(NumberOr0(w, n, 0), NumberOr0(w, n, 1), NumberOr0(w, n, 2));
    }
};
template <>
struct SgPackedNumbers<SgRotation> {
    static constexpr int kCount = 4;
    static SgRotation Make(const char* const* w, int n)
    {
        return SgRotation(NumberOr0(w, n, 0), NumberOr0(w, n, 1), NumberOr0(w, n, 2), NumberOr0(w, n, 3));
    }
};
template <>
struct SgPackedNumbers<SgCol> {
    static constexpr int kCount = 3;
    static SgCol Make(const char* const* w, int n)
    {
        return SgCol(NumberOr0(w, n, 0), NumberOr0(w, n, 1), NumberOr0(w, n, 2));
    }
};
}

// Expects a packed group that has not been expanded; the caller has already moved its cursor past
// it.
template <class T>
int SgMField<T>::RealizePacked(SgToken* group)
{
    // Types with a count of 0 compile this function too, since the test in RealizeValues is made
    // at run time. The 1 keeps the division below valid for them.
    constexpr int per = SgPackedNumbers<T>::kCount > 0 ? SgPackedNumbers<T>::kCount : 1;
    // The old array goes before the new one is allocated, so a large list and its replacement are
    // not in memory together.
    BeforeSet();
    FreeArray();
    AfterSet();
    ValueChanged();
    SgChain<T>::Free(list_);
    list_ = nullptr;
    SgPackedWordReader reader(group);
    // Rounds up so that an incomplete last element counts: 7 numbers at 3 each give (7 + 2) / 3 =
    // 3 elements, the last with one number and two zeros.
    const std::size_t n = (static_cast<std::size_t>(reader.Count()) + per - 1) / per;
    // An empty group still stores what it held: the second change of a bracket group.
    if (n == 0)
        return Adopt(0, nullptr);
    // The values go straight into the field's own array: no second copy of a large list.
    T* values = new (SgNoThrow) T[n];
    // The old values have been freed by now, so this error does not bring them back.
    if (!values)
        return SG_ERR;
    const char* words[per > 0 ? per : 1];
    std::size_t i = 0;
    for (; i < n; ++i) {
        int got = 0;
        // Ends at a full element or at the end of the group; got tells Make how many entries of
        // words it may read.
        while (got < per && (words[got] = reader.Next()) != nullptr)
            ++got;
        // Should the words run out before the count is reached, Adopt below gets the number of
        // elements made, not n.
        if (got == 0)
            break;
        values[i] = SgPackedNumbers<T>::Make(words, got);
    }
    // The text of the numbers is not needed again: freed now, its memory serves the values to come.
    SgFreePackedWords(SgPackedOf(group));
    return Adopt(static_cast<int>(i), values);
}

// Reads one bare value or a bracket group and replaces the field's content; SG_ERR when there is
// no token. readOne takes its tokens from the cursor and returns false for an element that is not
// to be stored. tokensPerValue only sizes the reservation and does not limit what is read.
template <class T>
template <class ReadOne>
int SgMField<T>::RealizeValues(SgCursor cursor, ReadOne readOne, int tokensPerValue)
{
    if (!cursor || !*cursor)
        return SG_ERR;
    if (!SgTokenIs(*cursor, "[]")) {
        // A single value without brackets: exactly that one element.
        SgChain<T>::Free(list_);
        list_ = nullptr;
        T v{};
        // If the reader refuses the value nothing is appended, and ListToArray works on an empty
        // list.
        if (readOne(cursor, v))
            Append(v);
        ListToArray();
        return 0;
    }
    // The cursor passes the group at once, so every return below leaves the caller behind it,
    // errors included.
    SgToken* group = *cursor;
    *cursor = group->next;
    if (SgPackedNumbers<T>::kCount > 0 && SgIsPackedGroup(group) && !SgPackedOf(group)->expanded)
        return RealizePacked(group);
    SgCursor inner = SgGroupContent(group);

    BeforeSet();
    FreeArray();
    AfterSet();
    ValueChanged();
    // The values are collected first and stored in one change, as a list edit would; a vector keeps
    // large value lists from costing one allocation per element.
    std::vector<T> values;
    // 12 tokens at 3 per value reserve 4 elements. A wrong estimate costs only memory or a
    // regrowth, as push_back still extends the vector.
    values.reserve(static_cast<std::size_t>(SgCountValueTokens(*inner, 0x7fffffff) / tokensPerValue));
    while (*inner) {
        // Commas are skipped wherever they stand between elements, so doubled or trailing ones add
        // nothing.
        if (SgIsComma(*inner)) {
            *inner = (*inner)->next;
            continue;
        }
        SgToken* before = *inner;
        T v{};
        if (readOne(inner, v))
            values.push_back(v);
        // A reader that takes nothing (a statement it refuses) must not stall the walk.
        if (*inner == before)
            *inner = before->next;
    }
    SgChain<T>::Free(list_);
    list_ = nullptr;
    if (Set(static_cast<int>(values.size()), values.data()) != 0)
        return SG_ERR;
    return 0;
}

// Puts commas between elements but not after the last, and breaks the line after every perLine
// elements and at the end. Ten elements at 8 per line break after indices 7 and 9; an empty list
// gives the brackets alone.
template <class T>
template <class WriteOne>
void SgMField<T>::WriteValues(SgOutStream* stream, int perLine, WriteOne writeOne) const
{
    Printf(stream, "[\n");
    for (int i = 0; i < count_; ++i) {
        writeOne(array_[i]);
        bool last = i == count_ - 1;
        if (!last)
            Printf(stream, ",");
        if (last || perLine == 1 || i % perLine == perLine - 1)
            Printf(stream, "\n");
    }
    Printf(stream, "]\n");
}

namespace {
// On false v is left alone, and RealizeValues stores no element for that token.
bool ReadInt(SgCursor c, std::int32_t& v)
{
    const char* t = SgTakeNumber(c);
    if (!t)
        return false;
    v = SgTextToInt(t);
    return true;
}

bool ReadFloat(SgCursor c, float& v)
{
    const char* t = SgTakeNumber(c);
    if (!t)
        return false;
    v = SgTextToFloat(t);
    return true;
}
}

int SgMFInt::Realize(SgPartition*, SgCursor cursor)
{
    return RealizeValues(cursor, ReadInt);
}

int SgMFInt::Write(SgOutStream* stream, int)
{
    WriteValues(stream, 8, [&](std::int32_t v) { Printf(stream, "%d", v); });
    return 0;
}

int SgMFFloat::Realize(SgPartition*, SgCursor cursor)
{
    return RealizeValues(cursor, ReadFloat);
}

int SgMFFloat::Write(SgOutStream* stream, int)
{
    WriteValues(stream, 8, [&](float v) { Printf(stream, "%s", SgFloatText(v).text); });
    return 0;
}

int SgMFTime::Realize(SgPartition*, SgCursor cursor)
{
    // Times are held as float here, so they share the reader and the precision of SgMFFloat.
    return RealizeValues(cursor, ReadFloat);
}

int SgMFTime::Write(SgOutStream* stream, int)
{
    WriteValues(stream, 8, [&](float v) { Printf(stream, "%s", SgFloatText(v).text); });
    return 0;
}

int SgMFVec2f::Realize(SgPartition*, SgCursor cursor)
{
    // The constructor takes the numbers from the cursor and the reader always reports success. A
    // value is therefore stored even if no token was taken; the stall check in RealizeValues then
    // steps over that token. The other vector, rotation, colour and image readers work the same
    // way.
    return RealizeValues(cursor, [](SgCursor c, SgVec2f& v) {
        v = SgVec2f(c);
        return true;
    }, 2);
}

int SgMFVec2f::Write(SgOutStream* stream, int)
{
    // The SgFloatText temporaries live until Printf returns, which is what lets their text be
    // passed on directly.
    WriteValues(stream, 1, [&](const SgVec2f& v) { Printf(stream, "%s %s", SgFloatText(v.x).text, SgFloatText(v.y).text); });
    return 0;
}

int SgMFVec3f::Realize(SgPartition*, SgCursor cursor)
{
    return RealizeValues(cursor, [](SgCursor c, SgVec3f& v) {
        v = SgVec3f(c);
        return true;
    }, 3);
}

int SgMFVec3f::Write(SgOutStream* stream, int)
{
    WriteValues(stream, 1, [&](const SgVec3f& v) {
        Printf(stream, "%s %s %s", SgFloatText(v.x).text, SgFloatText(v.y).text, SgFloatText(v.z).text);
    });
    return 0;
}

int SgMFRotation::Realize(SgPartition*, SgCursor cursor)
{
    return RealizeValues(cursor, [](SgCursor c, SgRotation& v) {
        v = SgRotation(c);
        return true;
    }, 4);
}

int SgMFRotation::Write(SgOutStream* stream, int)
{
    WriteValues(stream, 1, [&](const SgRotation& v) {
        Printf(stream, "%s %s %s %s", SgFloatText(v.axis.x).text, SgFloatText(v.axis.y).text, SgFloatText(v.axis.z).text, SgFloatText(v.angle).text);
    });
    return 0;
}

int SgMFColor::Realize(SgPartition*, SgCursor cursor)
{
    return RealizeValues(cursor, [](SgCursor c, SgCol& v) {
        v = SgCol(c);
        return true;
    }, 3);
}

int SgMFColor::Write(SgOutStream* stream, int)
{
    WriteValues(stream, 1, [&](const SgCol& v) {
        Printf(stream, "%s %s %s", SgFloatText(v.r).text, SgFloatText(v.g).text, SgFloatText(v.b).text);
    });
    return 0;
}

int SgMFBool::Realize(SgPartition*, SgCursor cursor)
{
    return RealizeValues(cursor, [](SgCursor c, SGBOOL& v) {
        const char* t = SgTakeNumber(c);
        if (!t)
            return false;
        v = SgTextToBool(t);
        return true;
    });
}

int SgMFBool::Write(SgOutStream* stream, int)
{
    // The test is for SG_TRUE itself; any other value is written as FALSE.
    WriteValues(stream, 8, [&](SGBOOL v) { Printf(stream, v == SG_TRUE ? "TRUE" : "FALSE"); });
    return 0;
}

int SgMFImage::Realize(SgPartition*, SgCursor cursor)
{
    return RealizeValues(cursor, [](SgCursor c, SgImage& v) {
        v = SgImage(c);
        return true;
    });
}

int SgMFImage::Write(SgOutStream* stream, int level)
{
    // Write is not a const member, while WriteValues is const and sees const elements.
    WriteValues(stream, 8, [&](const SgImage& v) { const_cast<SgImage&>(v).Write(stream, level); });
    return 0;
}

// ---- strings and urls

int SgMFString::Realize(SgPartition* partition, SgCursor cursor)
{
    // Each token becomes one string, whatever its kind; only commas inside a group are left out.
    int r = RealizeValues(cursor, [](SgCursor c, SgString& v) {
        SgToken* t = *c;
        if (!t)
            return false;
        *c = t->next;
        v.Set(SgStringTokenText(t).c_str());
        return true;
    });
    // Two locations read from a file thus give three elements, and GetUrl and Write leave the last
    // one out. This happens only after a successful read with a partition at hand.
    if (r == 0 && name_ && std::strcmp(name_, "url") == 0 && partition) {
        // The last element of an url field is the location the others are relative to.
        char base[256];
        std::strncpy(base, partition->BasePath(), sizeof base - 1);
        // strncpy writes no terminator when the path fills the buffer; a longer path is cut to 255
        // characters.
        base[sizeof base - 1] = 0;
        ArrayToList();
        Append(SgString(base));
        ListToArray();
    }
    return r;
}

bool SgIsSchemeText(const char* text)
{
    // "javascript:", "vrmlscript:" and the like: two or more letters and a colon, no "//" after it.
    int letters = 0;
    const char* p = text ? text : "";
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) {
        ++p;
        ++letters;
    }
    // The minimum of two letters keeps a drive such as C: from passing as a scheme. The slashes
    // are tested only after the colon matched, so the reads stay inside the text. Null text has no
    // letters and gives false.
    return letters >= 2 && p[0] == ':' && !(p[1] == '/' && p[2] == '/');
}

namespace {
// True when `text` can stand between quotes: every quote and backslash belongs to an escape.
bool IsStringBody(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (*p == '"')
            return false;
        // The increment lands on the escaped character, which the loop then skips, so an escaped
        // quote passes. A backslash with nothing after it fails.
        if (*p == '\\' && *++p == 0)
            return false;
    }
    return true;
}
}

const char* SgMFString::GetUrl(int mode, int index) const
{
    // The last element is the base and not a location: with 3 elements, indices 0 and 1 are valid
    // and 2 gives null.
    if (count_ < 2 || index < 0 || index > count_ - 2)
        return nullptr;
    SgUrlRecord base;
    const char* baseText = array_[count_ - 1].Get();
    // Checked before the scheme test, so even a script text gives null when the base cannot be
    // parsed.
    if (!baseText || ParseUrl(baseText, nullptr, &base))
        return nullptr;
    char location[256];
    const char* text = array_[index].Get();
    // Returned as the field holds it, without the cut to 255 characters that other locations get
    // below.
    if (SgIsSchemeText(text))
        return text;
    std::strncpy(location, text ? text : "", sizeof location - 1);
    location[sizeof location - 1] = 0;
    return ConvertUrl(&base, location, mode);
}

// Stores a location and a base, because GetUrl takes the last element as the base and refuses a
// list shorter than two.
int SgMFString::SetUrl(const char* text)
{
    SgString values[2];
    values[0].Set(text);
    values[1].Set("");
    return Set(2, values);
}

int SgMFString::Write(SgOutStream* stream, int)
{
    SgUrlRecord base, own;
    // The last element of an url field is its base, which is not written.
    if (name_ && std::strcmp(name_, "url") == 0 && count_ >= 1) {
        const bool baseOk = array_[count_ - 1].Get() && ParseUrl(array_[count_ - 1].Get(), nullptr, &base) == 0;
        // Can be true only with a stream, so the call through stream further down needs no null
        // test of its own.
        int ownOk = stream && stream->ParseOwnPath(&own) == 0;
        Printf(stream, "[\n");
        int n = UrlCount();
        for (int i = 0; i < n; ++i) {
            const char* text = array_[i].Get() ? array_[i].Get() : "";
            // Without a usable base, or for a script text, nothing is converted and the element
            // goes out as held.
            if (!baseOk || SgIsSchemeText(text)) {
                Printf(stream, "%s", SgQuotedText(text).c_str());
                if (i < n - 1)
                    Printf(stream, ",");
                Printf(stream, "\n");
                continue;
            }
            char location[256];
            std::strncpy(location, text, sizeof location - 1);
            location[sizeof location - 1] = 0;
            // Conversion has two steps: the location is resolved against the field's base, then
            // rewritten for the stream's own path. A step that gives null falls back on the text
            // before it.
            const char* out = ConvertUrl(&base, location, stream ? stream->BaseMode() : 2);
            // Holds its own copy, so the text stays valid through the second conversion and up to
            // Printf.
            std::string first = out ? out : location;
            const char* rewritten = ownOk ? stream->ConvertUrl(&own, first.c_str()) : nullptr;
            const char* written = rewritten ? rewritten : first.c_str();
            // Values hold their escapes as read; a rewrite that turned the backslash of an escape into a
            // separator would end the string early, so such a location is written as it stands.
            if (!IsStringBody(written))
                written = text;
            Printf(stream, "%s", SgQuotedText(written).c_str());
            if (i < n - 1)
                Printf(stream, ",");
            Printf(stream, "\n");
        }
        Printf(stream, "]\n");
        return 0;
    }
    WriteValues(stream, 1, [&](const SgString& v) { Printf(stream, "%s", SgQuotedText(v.Get()).c_str()); });
    return 0;
}

// ---- nodes

int SgMFNode::Realize(SgPartition* partition, SgCursor cursor)
{
    // Nodes are built by the partition, so without one there is nothing to read them with.
    if (!partition)
        return SG_ERR;
    return RealizeValues(cursor, [partition](SgCursor c, SgNode*& v) {
        v = partition->RealizeNode(c);
        // A null result is not stored, so a list read from a group starts without null entries.
        return v != nullptr;
    });
}

// A node that fails to write does not stop the others; the error is kept and returned at the end.
int SgMFNode::Write(SgOutStream* stream, int level)
{
    int result = 0;
    WriteValues(stream, 1, [&](SgNode* n) {
        // A node holding itself is written as USE of its label; without one it could only recur.
        if (!n || (n == owner_ && !(stream && stream->FindWritten(n))))
            Printf(stream, "NULL ");
        else if (n->Write(stream, level))
            result = SG_ERR;
    });
    return result;
}

// Copies the old pointers before the array changes, since AfterSet can no longer find them there.
// It takes no references itself: those held by the array pass to the snapshot until AfterSet
// releases them.
void SgMFNode::BeforeSet()
{
    delete[] snapshot_;
    snapshot_ = nullptr;
    snapshotCount_ = 0;
    if (count_ <= 0)
        return;
    snapshot_ = new (SgNoThrow) SgNode*[static_cast<std::size_t>(count_)];
    // The count stays 0 here, so AfterSet releases nothing.
    if (!snapshot_) {
        std::fprintf(stderr, "Low Memory Warning!!\n");
        std::fprintf(stderr, "  SgSFNode::BeforeSet()\n");
        return;
    }
    std::memcpy(snapshot_, array_, sizeof(SgNode*) * static_cast<std::size_t>(count_));
    snapshotCount_ = count_;
}

// New nodes are counted before old ones are released. A node in both lists with a single reference
// goes from 1 to 2 and back to 1, where the other order would let it reach 0 and be lost.
void SgMFNode::AfterSet()
{
    // As for SgSFNode: the node holding itself takes no reference.
    for (int i = 0; i < count_; ++i)
        if (array_[i] != owner_)
            SgNode::AddRef(array_[i]);
    // The snapshot leaves the members before the first release. If a release led back to this
    // field, BeforeSet would otherwise delete the array still being walked here.
    SgNode** old = snapshot_;
    int n = snapshotCount_;
    snapshot_ = nullptr;
    snapshotCount_ = 0;
    for (int i = 0; i < n; ++i)
        if (old[i] != owner_)
            SgNode::Release(old[i]);
    delete[] old;
}

// Gives back the references AfterSet took, with the same exception for the owner. The entries stay
// in the array, so they must not be released a second time.
void SgMFNode::ReleaseNodes()
{
    for (int i = 0; i < count_; ++i)
        if (array_[i] != owner_)
            SgNode::Release(array_[i]);
}

// Empties every entry that holds the node and releases it once for each, as each entry has its own
// reference. The count does not change, so null entries remain and readers of the array must
// expect them.
void SgMFNode::LetGo(SgNode* node)
{
    for (int i = 0; node && node != owner_ && i < count_; ++i)
        if (array_[i] == node) {
            // Cleared before the release, so the array does not point to a node that may just have
            // been destroyed.
            array_[i] = nullptr;
            SgNode::Release(node);
        }
}

// Passes the list through each held node and returns it as extended. The owner is skipped, as
// following it would recurse without end.
SgNodeDuplicator* SgMFNode::CollectUses(SgNodeDuplicator* list)
{
    for (int i = 0; i < count_; ++i)
        if (array_[i] && array_[i] != owner_)
            list = array_[i]->CollectUses(list);
    return list;
}

// Works on the field of a copied node, whose entries still point to the originals, and swaps each
// for its duplicate. On an error the entries already swapped stay so.
int SgMFNode::ApplyDuplicate(SgNodeDuplicator* list)
{
    for (int i = 0; i < count_; ++i) {
        SgNode* node = array_[i];
        if (!node)
            continue;
        // The copy of a node holding itself holds the copy, without a reference.
        if (SgNodeDuplicator* self = SgNodeDuplicator::Find(list, node); self && self->duplicate == owner_) {
            // To this field the original is not the owner, so its entry carried a reference, which
            // is given back; the new entry takes none.
            SgNode::Release(node);
            array_[i] = owner_;
            continue;
        }
        SgNode* dup = SgApplyDuplicate(list, node);
        if (!dup) {
            std::fprintf(stderr, "SgSFNode::ApplyDuplicate()\n");
            std::fprintf(stderr, "  Duplicate Failed(2).\n");
            return SG_ERR;
        }
        SgNode::AddRef(dup);
        SgNode::Release(node);
        // Swapped before going down into the duplicate's own fields, so that an error there leaves
        // this entry matching the references just changed.
        array_[i] = dup;
        // A node held several times has its own fields redirected once, at its first holder.
        if (SgFirstApplication(list, node) && dup->ApplyDuplicate(list)) {
            std::fprintf(stderr, "SgSFNode::ApplyDuplicate()\n");
            std::fprintf(stderr, "  Duplicate Failed(1).\n");
            return SG_ERR;
        }
    }
    return 0;
}
