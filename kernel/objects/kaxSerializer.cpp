#include "kaxSerializer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <typeinfo>

#include "kaxAttributeText.h"
#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCommand.h"
#include "kaxDictionary.h"
#include "kaxFont.h"
#include "kaxIO.h"
#include "kaxKernelLink.h"
#include "kaxLight.h"
#include "kaxList.h"
#include "kaxMaterial.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxNumberText.h"
#include "katPool.h"
#include "kaxObject.h"
#include "kaxPoint.h"
#include "kaxPosition.h"
#include "kaxQuaternion.h"
#include "kaxString.h"
#include "kaxTagList.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"
#include "kaxTuple4.h"
#include "kaxVector3.h"

namespace {

char const kBlanks[] = " \t\r\n";
// What ends a number text.
char const kNumberEnds[] = " \t\r\n=<>";

struct NumberEnds {
    bool of[256] = {};
    constexpr NumberEnds()
    {
        for (unsigned char c : {' ', '\t', '\r', '\n', '=', '<', '>'})
            of[c] = true;
    }
};
constexpr NumberEnds kNumberEndBytes;

bool IsNumberEnd(unsigned char c)
{
    return kNumberEndBytes.of[c];
}

bool IsBlankOrZero(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0;
}

struct Entity {
    char c;
    char const *name;
    unsigned length;
};

// The eight escapes of the scene text; an entity has no terminating semicolon.
constexpr Entity kEntities[] = {
    {'&', "&amp", 4}, {'<', "&lt", 3},  {'>', "&gt", 3},  {'"', "&quot", 5},
    {' ', "&nbsp", 5}, {'\t', "&tab", 4}, {'\r', "&cr", 3}, {'\n', "&lf", 3},
};

kaxSerializer::kaxBoxLayer g_layer;

// The names of the common ids straight by id, filled with the common table.
constexpr int kCommonIDs = 256;
StrPtr const *g_commonByID[kCommonIDs] = {};

// The common tag table, shared by every serializer and built by the first one.
kaxTagList const &CommonTags()
{
    static kaxTagList const *const table = [] {
        auto *t = new kaxTagList();
        StrPtr const *tags[] = {&TAG_BOX,      &TAG_VIEW,    &TAG_MODEL,   &TAG_SLOT,     &TAG_NUM,
                                &TAG_STR,      &TAG_BOOL,    &TAG_DICT,    &TAG_LIST,     &TAG_SHAPE,
                                &TAG_MATERIAL, &TAG_LIGHT,   &TAG_TUPLE4,  &TAG_VECTOR3,  &TAG_POINT,
                                &TAG_MATRIX44, &TAG_COLOR,   &TAG_POSITION, &TAG_QUATERNION, &TAG_FONT};
        for (int i = 0; i < 20; ++i)
            t->TagEntry(NCStrPtr(*tags[i]), 100 + i);
        StrPtr const *attrs[] = {&ATTR_ID, &ATTR_CLASSNAME, &ATTR_SLOTNAME, &ATTR_NICKNAME, &ATTR_DEFAULTSLOT};
        for (int i = 0; i < 5; ++i)
            t->TagEntry(NCStrPtr(*attrs[i]), 201 + i);
        for (int id = 0; id < kCommonIDs; ++id) {
            StrPtr const &name = t->CvtIDToTag(id);
            if (name.StrLen() > 0)
                g_commonByID[id] = &name;
        }
        return t;
    }();
    return *table;
}

// The text with blanks cut from both ends.
void AssignTrimmed(StrPtr &text, std::string &buf)
{
    std::size_t b = 0, e = buf.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && blank(buf[b]))
        ++b;
    while (e > b && blank(buf[e - 1]))
        --e;
    buf.resize(e);
    text = buf.c_str() + b;
}

// The ID-record key of a text: its C-string text with ASCII letters folded to lower case.
std::string FoldedKey(StrPtr const &text)
{
    std::string key(text.data());
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

StrPtr const &EmptyText()
{
    static StrPtr const empty("");
    return empty;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Up to `max` hexadecimal digits from p (max 0: no limit, the value saturating at 32 bits);
// false when there is none.
bool ParseHex(char const *&p, unsigned max, uint32_t &out)
{
    uint64_t v = 0;
    unsigned n = 0;
    for (int d; (max == 0 || n < max) && (d = HexDigit(*p)) >= 0; ++p, ++n) {
        v = v * 16 + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFull)
            v = 0x100000000ull; // saturated; keeps growing no further
    }
    if (n == 0)
        return false;
    out = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    return true;
}

// strtol / strtoul of a 32-bit long: out-of-range values saturate, and a negative text given to
// the unsigned reader wraps as the C library does.
bool ParseDecimal(char const *text, bool is_signed, int64_t &out)
{
    char *end = nullptr;
    errno = 0;
    long long x = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    bool range = errno == ERANGE;
    if (is_signed) {
        if (range || x > INT_MAX)
            out = x < 0 ? INT_MIN : INT_MAX;
        else if (x < INT_MIN)
            out = INT_MIN;
        else
            out = x;
        if (range && x < 0)
            out = INT_MIN;
    } else {
        unsigned long long mag = x < 0 ? 0ull - static_cast<unsigned long long>(x) : static_cast<unsigned long long>(x);
        if (range || mag > 0xFFFFFFFFull)
            out = 0xFFFFFFFFll;
        else
            out = x < 0 ? static_cast<uint32_t>(0u - static_cast<uint32_t>(mag)) : static_cast<uint32_t>(mag);
    }
    return true;
}

// A plain decimal number ([-]digits[.digits][e[+-]digits]) whose digits make an integer m below
// 2^53 and whose power of ten p lies within 22 of zero: m and 10^|p| are exact doubles, so one
// multiplication or division rounds the value correctly, as a full reading would. False for
// anything else.
bool ParsePlainDecimal(char const *p, char const *end, double &out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool const negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t m = 0;
    int digits = 0, scale = 0;
    char const *const first = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
        m = m * 10 + static_cast<unsigned>(*p - '0');
    if (p == first)
        return false;
    if (p < end && *p == '.') {
        char const *const fraction = ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, --scale)
            m = m * 10 + static_cast<unsigned>(*p - '0');
        if (p == fraction)
            return false;
    }
    if (digits > 15)
        return false; // m may pass 2^53 (or wrap)
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool const down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        char const *const exponent = p;
        int e = 0;
        for (; p < end && *p >= '0' && *p <= '9' && e < 1000; ++p)
            e = e * 10 + (*p - '0');
        if (p == exponent)
            return false;
        scale += down ? -e : e;
    }
    if (p != end || scale < -22 || scale > 22)
        return false;
    double const v = static_cast<double>(m);
    out = scale >= 0 ? v * kPowers[scale] : v / kPowers[-scale];
    if (negative)
        out = -out;
    return true;
}

// An attribute value made by the serializer for the common attributes.
kaxObject *NewText(StrPtr const &text)
{
    return new kaxAttributeText(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The element record

StrPtr const *kaxSerializer::kaxAttributes::Find(StrPtr const &name) const
{
    std::size_t const length = name.StrLen();
    // An element holds a handful of attributes: a case-blind scan finds the one named so (folding
    // case keeps the length).
    for (unsigned i = 0; i < m_count; ++i) {
        Attribute const &a = m_list[i];
        if (a.name.size() != length ||
            (std::memcmp(a.name.data(), name.data(), length) != 0 && kaxStrICmp(a.name.c_str(), name.data()) != 0))
            continue;
        if (!a.made) {
            a.text.Assign(a.value.data(), static_cast<uint32_t>(a.value.size()));
            a.made = true;
        }
        return &a.text;
    }
    return nullptr;
}

std::string const *kaxSerializer::kaxAttributes::FindText(char const *upper, std::size_t length) const
{
    for (unsigned i = 0; i < m_count; ++i) {
        Attribute const &a = m_list[i];
        if (a.name.size() == length && std::memcmp(a.name.data(), upper, length) == 0)
            return &a.value;
    }
    return nullptr;
}

void kaxSerializer::kaxAttributes::Add(std::string const &name, std::string const &value)
{
    Attribute &a = slot();
    a.name = name;
    a.value = value;
    Keep();
}

void kaxSerializer::kaxAttributes::Keep()
{
    Attribute &a = m_list[m_count];
    std::string const &name = a.name;
    // The tag's own name stands under "TAG": an attribute of that name is ignored.
    if (name.size() == 3 && name == "TAG")
        return;
    for (unsigned i = 0; i < m_count; ++i)
        if (m_list[i].name == name)
            return;
    a.made = false;
    ++m_count;
}

kaxSerializer::kaxStackElement::~kaxStackElement()
{
    if (m_shared)
        --m_shared->refs;
}

StrPtr const *kaxSerializer::kaxStackElement::Find(StrPtr const &name) const
{
    std::size_t const length = name.StrLen();
    if (length == 3 && (name.data()[0] | 0x20) == 't' && kaxStrICmp("TAG", name.data()) == 0)
        return &Tag();
    return m_attrs->Find(name);
}

void kaxSerializer::kaxStackElement::Share(kaxSplitTag &split)
{
    if (m_shared)
        --m_shared->refs;
    m_shared = &split;
    ++split.refs;
    m_attrs = &split.attrs;
    m_tag = split.tag;
    id = split.id;
}

void kaxSerializer::kaxStackElement::Assign(kaxStackElement const &o)
{
    if (&o == this)
        return;
    Clear();
    for (unsigned i = 0; i < o.m_attrs->GetLength(); ++i)
        m_own.Add(o.m_attrs->NameAt(i), o.m_attrs->ValueAt(i));
    if (o.m_tag)
        SetTag(o.m_tag, nullptr);
    else
        SetTag(nullptr, o.m_ownTag.data());
    instance = o.instance;
    id = o.id;
}

void kaxSerializer::kaxStackElement::Clear()
{
    if (m_shared) {
        --m_shared->refs;
        m_shared = nullptr;
        m_attrs = &m_own;
    }
    m_own.Clear();
    instance = nullptr;
    id = -1;
}

void kaxSerializer::kaxStackElement::SetTag(StrPtr const *shared, char const *own)
{
    m_tag = shared;
    if (!shared)
        m_ownTag = own;
}

kaxSerializer::kaxStackElement *kaxSerializer::new_element()
{
    if (m_spare.empty())
        return new kaxStackElement();
    kaxStackElement *e = m_spare.back();
    m_spare.pop_back();
    return e;
}

void kaxSerializer::recycle(kaxStackElement *e)
{
    if (!e || e->stacked > 0)
        return;
    // A few spare elements cover the usual nesting; more are freed. Under the sanitizers none is
    // kept, so that an element used after its recycling is reported.
#ifdef KAT_POOLS_OFF
    constexpr std::size_t kSpares = 0;
#else
    constexpr std::size_t kSpares = 64;
#endif
    if (m_spare.size() >= kSpares) {
        delete e;
        return;
    }
    e->Clear();
    m_spare.push_back(e);
}

// ---------------------------------------------------------------------------------------------
// Construction

void kaxSerializer::SetBoxLayer(kaxBoxLayer const &layer)
{
    g_layer = layer;
}

kaxSerializer::kaxSerializer(kaxCoreKernel *kernel) : m_stack(8, 16), m_kernel(kernel), m_atWork(kernel)
{
    CommonTags();
}

kaxSerializer::~kaxSerializer()
{
    // The current element may stand on the stack, and an element may stand there more than once.
    std::vector<kaxStackElement *> owned;
    if (m_current)
        owned.push_back(m_current);
    for (unsigned i = 0; i < m_stack.GetLength(); ++i)
        owned.push_back(m_stack[i]);
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (kaxStackElement *e : owned)
        delete e;
    m_stack.RemoveAll();
    for (kaxStackElement *e : m_spare)
        delete e;
}

void kaxSerializer::SetIO(kaxIO *io)
{
    close_view();
    drop_output();
    if (m_io != io)
        delete m_io;
    m_io = io;
    m_ltIO = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Names and ids

int kaxSerializer::CvtTagToID(StrPtr const &name, kaxObject const *) const
{
    char const *text = name.data();
    std::size_t const length = std::strlen(text);
    if (length > 0 && text[0] == '/')
        return -CommonTags().CvtTagToID(text + 1, length - 1);
    return CommonTags().CvtTagToID(text, length);
}

StrPtr const &kaxSerializer::CvtIDToTag(int id, kaxObject const *object) const
{
    if (id >= 0 && id < kCommonIDs) {
        if (StrPtr const *common = g_commonByID[id])
            return *common;
        // Every common id is below kCommonIDs: the table has no name for this one.
        return object ? object->CvtIDToTag(id) : EmptyText();
    }
    StrPtr const &name = CommonTags().CvtIDToTag(id);
    if (name.StrLen() == 0 && object)
        return object->CvtIDToTag(id);
    return name;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool kaxSerializer::output(char const *text, unsigned long length)
{
    if (!m_io)
        return false;
    // Writing moves the channel and may move its bytes: reading goes on through the channel.
    close_view();
    if (length == 0)
        return true;
    if (m_batching) {
        char *p = begin_piece(length);
        std::memcpy(p, text, length);
        return end_piece(p + length);
    }
    unsigned long written = 0;
    return m_io->Output(text, length, written) && written == length;
}

bool kaxSerializer::flush()
{
    bool ok = !m_outFailed;
    m_outFailed = false;
    unsigned long length = static_cast<unsigned long>(m_outAt - m_outBegin);
    if (m_outInChannel) {
        m_outInChannel = false;
        m_outBegin = m_outAt = m_outEnd = nullptr;
        return m_io->Commit(length) && ok;
    }
    if (length == 0)
        return ok;
    unsigned long written = 0;
    ok = m_io && m_io->Output(m_outBegin, length, written) && written == length && ok;
    m_outAt = m_outBegin;
    return ok;
}

void kaxSerializer::drop_output()
{
    m_outFailed = false;
    if (m_outInChannel) {
        m_outInChannel = false;
        m_outBegin = m_outAt = m_outEnd = nullptr;
        m_io->Commit(0);
        return;
    }
    m_outAt = m_outBegin;
}

char *kaxSerializer::refill(std::size_t room)
{
    m_outFailed = !flush();
    if (m_io) {
        // While an object is written a block at a time, else just the piece.
        std::size_t const want = m_batching && room < kBatchBytes ? kBatchBytes : room;
        if (char *p = m_io->Room(want)) {
            m_outInChannel = true;
            m_outBegin = m_outAt = p;
            m_outEnd = p + want;
            return p;
        }
    }
    if (m_outOwnSize < room || !m_outOwn) {
        std::size_t const size = room < kBatchBytes ? kBatchBytes : room;
        m_outBegin = m_outAt = m_outEnd = nullptr;
        m_outOwn.reset();
        m_outOwnSize = 0;
        m_outOwn.reset(new char[size]);
        m_outOwnSize = size;
    }
    m_outBegin = m_outAt = m_outOwn.get();
    m_outEnd = m_outBegin + m_outOwnSize;
    return m_outAt;
}

char *kaxSerializer::put_line_start(char *p) const
{
    // A line feed and up to 64 tabs copied at once.
    static constexpr char kLineStart[] = "\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
                                         "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    constexpr int kTabs = static_cast<int>(sizeof kLineStart) - 2;
    static_assert(kTabs == 64 && kBlockTabs < kTabs);
    int const depth = m_depth > 0 ? m_depth : 0;
    if (depth <= kBlockTabs) {
        // The room holds the whole block (line_start_room); what follows is written over it.
        std::memcpy(p, kLineStart, 1 + kBlockTabs);
        return p + 1 + depth;
    }
    std::size_t const first = static_cast<std::size_t>(1 + (depth < kTabs ? depth : kTabs));
    std::memcpy(p, kLineStart, first);
    p += first;
    if (depth > kTabs) {
        std::memset(p, '\t', static_cast<std::size_t>(depth - kTabs));
        p += depth - kTabs;
    }
    return p;
}

bool kaxSerializer::WriteTab()
{
    if (!m_io)
        return false;
    std::size_t const tabs = m_depth > 0 ? static_cast<std::size_t>(m_depth) : 0;
    char *p = begin_piece(tabs);
    std::memset(p, '\t', tabs);
    return end_piece(p + tabs);
}

bool kaxSerializer::WriteReturn()
{
    if (!m_io)
        return false;
    return end_piece(put_line_start(begin_piece(line_start_room())));
}

bool kaxSerializer::write_number(char const *text, std::size_t length)
{
    if (!m_io)
        return false;
    char *p = begin_piece(length + 1);
    std::memcpy(p, text, length);
    p[length] = ' ';
    return end_piece(p + length + 1);
}

bool kaxSerializer::Write(bool v)
{
    return write_number(v ? "1" : "0", 1);
}

template <typename T>
bool kaxSerializer::write_real(T v, RADIX radix)
{
    if (radix == DEC) {
        if (!m_io)
            return false;
        // Enough digits to read the same value back, formatted where they go.
        constexpr std::size_t kRoom = 64;
        char *p = begin_piece(kRoom + 1);
        std::size_t const n = kaxFormatG(p, kRoom, static_cast<double>(v), sizeof(T) == 4 ? 8 : 16);
        p[n] = ' ';
        return end_piece(p + n + 1);
    }
    if (radix != HEX)
        return false;
    // The bits: eight hexadecimal digits for each 32-bit half, high half first.
    char buf[48];
    uint64_t bits = 0;
    if constexpr (sizeof(T) == 4) {
        uint32_t narrow;
        std::memcpy(&narrow, &v, sizeof narrow);
        bits = narrow;
    } else {
        std::memcpy(&bits, &v, sizeof bits);
    }
    buf[0] = '#';
    std::size_t n = 1;
    for (std::size_t half = sizeof(T) / 4; half-- > 0;)
        n += static_cast<std::size_t>(std::snprintf(buf + n, sizeof buf - n, "%08X",
                                                    static_cast<unsigned>((bits >> (32 * half)) & 0xFFFFFFFFu)));
    return write_number(buf, n);
}

bool kaxSerializer::Write(double v, RADIX radix)
{
    return write_real(v, radix);
}

bool kaxSerializer::Write(float v, RADIX radix)
{
    return write_real(v, radix);
}

bool kaxSerializer::Write(unsigned int v, RADIX radix)
{
    // "%u" and "#%x" (lower-case digits).
    char buf[32];
    char *p = buf;
    std::to_chars_result r;
    if (radix == DEC) {
        r = std::to_chars(p, buf + sizeof buf, v);
    } else if (radix == HEX) {
        *p++ = '#';
        r = std::to_chars(p, buf + sizeof buf, v, 16);
    } else {
        return false;
    }
    return write_number(buf, static_cast<std::size_t>(r.ptr - buf));
}

bool kaxSerializer::Write(int v, RADIX radix)
{
    if (radix == HEX)
        return Write(static_cast<unsigned int>(v), radix);
    if (radix != DEC)
        return false;
    char buf[32];
    auto const r = std::to_chars(buf, buf + sizeof buf, v);
    return write_number(buf, static_cast<std::size_t>(r.ptr - buf));
}

bool kaxSerializer::Write(unsigned short v, RADIX radix)
{
    return Write(static_cast<unsigned int>(v), radix);
}

bool kaxSerializer::Write(short v, RADIX radix)
{
    // Radix 16 widens with the sign first: -1 is #ffffffff.
    return Write(static_cast<int>(v), radix);
}

bool kaxSerializer::Write(StrPtr const &v)
{
    if (!m_io)
        return false;
    char *p = begin_piece(kLongestEscape * v.StrLen() + 1);
    p = put_escaped(p, v.data(), v.StrLen());
    *p++ = ' ';
    return end_piece(p);
}

bool kaxSerializer::Write(kaxObject const *object)
{
    if (!object)
        return false;
    // The first box written is the root while its tree is written.
    bool rooted = false;
    if (!m_rootObject && g_layer.as_box) {
        if (kaxSimpleBox *box = g_layer.as_box(object)) {
            m_root = box;
            m_rootObject = object;
            rooted = true;
        }
    }
    // An object's text goes out in blocks rather than piece by piece; the outermost write sends
    // what is left, and its answer includes whether that went out.
    bool const outermost = !m_batching;
    if (outermost && m_tagTexts) {
        // Names are kept for the classes of one write only.
        for (std::size_t i = 0; i < kTagTexts; ++i)
            m_tagTexts[i].type = nullptr;
    }
    m_batching = true;
    bool ok;
    try {
        ok = object->WriteStart(*this) && object->WriteInternal(*this) && object->WriteEnd(*this);
    } catch (...) {
        if (outermost) {
            m_batching = false;
            drop_output();
        }
        throw;
    }
    if (outermost) {
        m_batching = false;
        ok = flush() && ok;
    }
    if (rooted) {
        m_root = nullptr;
        m_rootObject = nullptr;
    }
    return ok;
}

bool kaxSerializer::WriteText(StrPtr const &text, unsigned long length, char terminator)
{
    if (!m_io || !text.data())
        return false;
    // Never past the end of the text.
    if (length > text.StrLen())
        length = text.StrLen();
    return output(text.data(), length) && output(&terminator, 1);
}

bool kaxSerializer::ReadBinary(void *&, unsigned long)
{
    return true;
}

bool kaxSerializer::WriteBinary(void const *, unsigned long, char)
{
    return true;
}

namespace {
bool HasCommonAttributes(int id)
{
    return id == KAX_ID_BOX || id == KAX_ID_MODEL || id == KAX_ID_SLOT;
}
} // namespace

bool kaxSerializer::WriteStartTag(int id, katRecord<int, kaxObject *> &attrs, kaxObject const &object)
{
    if (!m_io)
        return false;

    // The common attributes of boxes, models and slots. What is added here leaves the caller's
    // record again once the tag is written.
    katArray<kaxObject *> made(4, 8);
    katArray<int> added(4, 8);
    auto add = [&](int aid, kaxObject *value) {
        made.Append(value);
        if (attrs.Insert(aid, value))
            added.Append(aid);
    };
    if (id == KAX_ID_BOX || id == KAX_ID_MODEL) {
        char address[32];
        std::snprintf(address, sizeof address, "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&object)));
        add(KAX_ID_ATTR_ID, NewText(StrPtr(address)));
        if (id == KAX_ID_BOX)
            add(KAX_ID_CLASSNAME, NewText(object.GetClassName()));
    } else if (id == KAX_ID_SLOT && g_layer.slot_attributes) {
        katArray<kaxObject *> values(4, 8);
        katRecord<int, kaxObject *> slotAttrs(4, 8);
        g_layer.slot_attributes(object, slotAttrs, values);
        for (unsigned i = 0; i < values.GetLength(); ++i)
            made.Append(values[i]);
        for (unsigned i = 0; i < slotAttrs.GetLength(); ++i)
            if (attrs.Insert(slotAttrs.KeyAt(i), slotAttrs.ValueAt(i)))
                added.Append(slotAttrs.KeyAt(i));
    }

    // The tag goes out after the line start; the depth grows once the tag is whole.
    std::vector<StrPtr> values;
    values.reserve(attrs.GetLength());
    std::size_t room = line_start_room() + 2 + CvtIDToTag(id, &object).StrLen();
    for (unsigned i = 0; i < attrs.GetLength(); ++i) {
        values.push_back(attrs.ValueAt(i) ? attrs.ValueAt(i)->Print() : StrPtr(""));
        room += attribute_room(attrs.KeyAt(i), values.back().StrLen(), object);
    }
    char *p = begin_piece(room);
    p = put_line_start(p);
    p = put_tag_open(p, id, object);
    for (unsigned i = 0; i < attrs.GetLength(); ++i)
        p = put_attribute(p, attrs.KeyAt(i), values[i].data(), values[i].StrLen(), object);
    *p++ = '>';
    ++m_depth;

    for (unsigned i = 0; i < added.GetLength(); ++i)
        attrs.Remove(added[i]);
    for (unsigned i = 0; i < made.GetLength(); ++i)
        delete made[i];
    return end_piece(p);
}

bool kaxSerializer::WriteStartTag(int id, kaxObject const &object)
{
    if (HasCommonAttributes(id)) {
        katRecord<int, kaxObject *> none(4, 8);
        return WriteStartTag(id, none, object);
    }
    return write_start_tag(id, nullptr, 0, nullptr, object);
}

bool kaxSerializer::WriteStartTag(int id, int attr, StrPtr const &value, kaxObject const &object)
{
    if (HasCommonAttributes(id)) {
        // Through the record, which merges the common attributes in id order.
        kaxAttributeText text(value);
        katRecord<int, kaxObject *> attrs(4, 8);
        attrs.Insert(attr, &text);
        return WriteStartTag(id, attrs, object);
    }
    return write_start_tag(id, &attr, 1, &value, object);
}

bool kaxSerializer::write_start_tag(int id, int const *attrs, std::size_t count, StrPtr const *values,
                                    kaxObject const &object)
{
    if (!m_io)
        return false;
    if (count > 1) {
        // Rare: the names are looked up again as they are written.
        std::size_t room = line_start_room() + 2 + CvtIDToTag(id, &object).StrLen();
        for (std::size_t i = 0; i < count; ++i)
            room += attribute_room(attrs[i], values[i].StrLen(), object);
        char *p = put_tag_open(put_line_start(begin_piece(room)), id, object);
        for (std::size_t i = 0; i < count; ++i)
            p = put_attribute(p, attrs[i], values[i].data(), values[i].StrLen(), object);
        *p++ = '>';
        ++m_depth;
        return end_piece(p);
    }
    // No attribute or one: the fixed text is kept for the class.
    TagText const *fixed = tag_text(id, count ? attrs[0] : kPlainTag, object);
    if (!fixed) {
        // A name too long to keep.
        std::size_t room = line_start_room() + 2 + CvtIDToTag(id, &object).StrLen();
        if (count)
            room += attribute_room(attrs[0], values[0].StrLen(), object);
        char *p = put_tag_open(put_line_start(begin_piece(room)), id, object);
        if (count)
            p = put_attribute(p, attrs[0], values[0].data(), values[0].StrLen(), object);
        *p++ = '>';
        ++m_depth;
        return end_piece(p);
    }
    std::size_t const valueLength = count ? values[0].StrLen() : 0;
    char *p = put_line_start(begin_piece(line_start_room() + kTagTextBytes + 2 + kLongestEscape * valueLength));
    std::memcpy(p, fixed->text, kTagTextBytes);
    p += fixed->length;
    if (count) {
        p = put_escaped(p, values[0].data(), valueLength);
        *p++ = '"';
        *p++ = '>';
    }
    ++m_depth;
    return end_piece(p);
}

bool kaxSerializer::WriteEndTag(int id, kaxObject const &object)
{
    if (!m_io)
        return false;
    --m_depth;
    if (TagText const *fixed = tag_text(id, kEndTag, object)) {
        char *p = put_line_start(begin_piece(line_start_room() + kTagTextBytes));
        std::memcpy(p, fixed->text, kTagTextBytes);
        return end_piece(p + fixed->length);
    }
    StrPtr const &name = CvtIDToTag(id, &object);
    std::size_t const length = name.StrLen();
    char *p = put_line_start(begin_piece(line_start_room() + 3 + length));
    *p++ = '<';
    *p++ = '/';
    std::memcpy(p, name.data(), length);
    p += length;
    *p++ = '>';
    return end_piece(p);
}

kaxSerializer::TagText const *kaxSerializer::tag_text(int id, int attr, kaxObject const &object)
{
    // Names belong to the class of the object (its tag list), so the class is part of the key.
    void const *type = &typeid(object);
    std::size_t const hash = (reinterpret_cast<std::uintptr_t>(type) >> 4) ^ static_cast<std::size_t>(id) * 0x9E37u ^
                             static_cast<std::size_t>(static_cast<unsigned>(attr)) * 0x85EBu;
    if (!m_tagTexts)
        m_tagTexts.reset(new TagText[kTagTexts]);
    TagText &t = m_tagTexts[(hash ^ hash >> 7) & (kTagTexts - 1)];
    if (t.type == type && t.id == id && t.attr == attr)
        return &t;
    StrPtr const &name = CvtIDToTag(id, &object);
    std::size_t const length = name.StrLen();
    char text[kTagTextBytes + 8];
    char *p = text;
    if (attr == kEndTag) {
        if (length + 3 > kTagTextBytes)
            return nullptr;
        *p++ = '<';
        *p++ = '/';
        std::memcpy(p, name.data(), length);
        p += length;
        *p++ = '>';
    } else if (attr == kPlainTag) {
        if (length + 2 > kTagTextBytes)
            return nullptr;
        *p++ = '<';
        std::memcpy(p, name.data(), length);
        p += length;
        *p++ = '>';
    } else {
        StrPtr const &attrName = CvtIDToTag(attr, &object);
        std::size_t const attrLength = attrName.StrLen();
        if (length + 4 + kLongestEscape * attrLength > kTagTextBytes)
            return nullptr;
        *p++ = '<';
        std::memcpy(p, name.data(), length);
        p += length;
        *p++ = ' ';
        p = put_escaped(p, attrName.data(), attrLength);
        *p++ = '=';
        *p++ = '"';
    }
    t.type = type;
    t.id = id;
    t.attr = attr;
    t.length = static_cast<std::size_t>(p - text);
    std::memcpy(t.text, text, kTagTextBytes);
    return &t;
}

char *kaxSerializer::put_tag_open(char *p, int id, kaxObject const &object) const
{
    StrPtr const &name = CvtIDToTag(id, &object);
    std::size_t const length = name.StrLen();
    *p++ = '<';
    std::memcpy(p, name.data(), length);
    return p + length;
}

std::size_t kaxSerializer::attribute_room(int attr, std::size_t length, kaxObject const &object) const
{
    // Each character takes at most five when escaped.
    return 4 + kLongestEscape * (CvtIDToTag(attr, &object).StrLen() + length);
}

char *kaxSerializer::put_attribute(char *p, int attr, char const *value, std::size_t length,
                                   kaxObject const &object) const
{
    StrPtr const &name = CvtIDToTag(attr, &object);
    *p++ = ' ';
    p = put_escaped(p, name.data(), name.StrLen());
    *p++ = '=';
    *p++ = '"';
    p = put_escaped(p, value, length);
    *p++ = '"';
    return p;
}

namespace {
// For each byte, the index of its entity plus one, or 0.
struct EntityIndex {
    unsigned char of[256] = {};
    constexpr EntityIndex()
    {
        for (unsigned i = 0; i < sizeof kEntities / sizeof kEntities[0]; ++i)
            of[static_cast<unsigned char>(kEntities[i].c)] = static_cast<unsigned char>(i + 1);
    }
};
constexpr EntityIndex kEntityIndex;
} // namespace

char *kaxSerializer::put_escaped(char *p, char const *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        unsigned const e = kEntityIndex.of[static_cast<unsigned char>(text[i])];
        if (e == 0) {
            *p++ = text[i];
            continue;
        }
        Entity const &entity = kEntities[e - 1];
        std::memcpy(p, entity.name, entity.length);
        p += entity.length;
    }
    return p;
}

void kaxSerializer::exchange_escape(StrPtr &text)
{
    unsigned n = text.StrLen();
    char const *src = text.data();
    bool any = false;
    for (unsigned i = 0; i < n && !any; ++i)
        for (auto const &e : kEntities)
            if (src[i] == e.c)
                any = true;
    if (!any)
        return;
    StrPtr out(n * 6 + 1);
    for (unsigned i = 0; i < n; ++i) {
        char const *entity = nullptr;
        for (auto const &e : kEntities)
            if (src[i] == e.c)
                entity = e.name;
        if (entity)
            out += entity;
        else
            out += src[i];
    }
    text = out;
}

namespace {

// The text of n characters with its entities replaced (rule of the scene text), into `out`.
void Unescape(char const *src, std::size_t n, std::string &out)
{
    // Names and values are short and mostly hold no entity: a plain look first.
    std::size_t first = 0;
    while (first < n && src[first] != '&')
        ++first;
    out.assign(src, first);
    for (std::size_t i = first; i < n;) {
        char const *amp = static_cast<char const *>(std::memchr(src + i, '&', n - i));
        std::size_t const plain = amp ? static_cast<std::size_t>(amp - src) - i : n - i;
        out.append(src + i, plain);
        i += plain;
        if (i >= n)
            break;
        Entity const *hit = nullptr;
        if (i + 3 <= n)
            for (auto const &e : kEntities)
                if (std::memcmp(src + i, e.name, 3) == 0)
                    hit = &e;
        if (!hit) {
            ++i; // an '&' that starts no entity is dropped
            continue;
        }
        out += hit->c;
        // The whole entity name is passed over, whatever its last characters are.
        i = i + hit->length < n ? i + hit->length : n;
    }
}

} // namespace

void kaxSerializer::exchange_rev_escape(StrPtr &text)
{
    unsigned n = text.StrLen();
    char const *src = text.data();
    if (!std::memchr(src, '&', n))
        return;
    std::string out;
    Unescape(src, n, out);
    text = out.c_str();
}

// ---------------------------------------------------------------------------------------------
// Character level of reading

void kaxSerializer::open_view()
{
    long p = 0;
    m_viewing = m_io && m_io->View(m_view) && m_io->GetCurrentPos(p) && p >= 0;
    m_pos = static_cast<unsigned long>(p);
}

void kaxSerializer::close_view()
{
    if (!m_viewing)
        return;
    m_viewing = false;
    long cur = 0;
    long const want = static_cast<long>(m_pos);
    if (!m_io->GetCurrentPos(cur) || cur == want || m_io->SetCurrentPos(want))
        return;
    // A stream takes no position at or past its end: the last byte is set and read again, which
    // moves it where reading did.
    if (want > 0 && m_io->SetCurrentPos(want - 1))
        m_io->InputChar();
    else if (want > 1 && m_io->SetCurrentPos(want - 2))
        m_io->InputChar(), m_io->InputChar();
    for (int i = 0; i < 2 && m_io->GetCurrentPos(cur) && cur < want; ++i)
        m_io->InputChar();
}

bool kaxSerializer::LendInput(kaxIOView &view, unsigned long &pos)
{
    if (m_scanDepth++ == 0)
        open_view();
    if (!m_viewing)
        return false;
    view = m_view;
    pos = m_pos;
    return true;
}

void kaxSerializer::ReturnInput(unsigned long pos)
{
    if (m_viewing)
        m_pos = pos;
    // The borrower may have moved over the region scanned last for a tag.
    m_ltIO = nullptr;
    if (--m_scanDepth == 0)
        close_view();
}

bool kaxSerializer::tell(long &p)
{
    if (m_viewing) {
        p = static_cast<long>(m_pos);
        return true;
    }
    return m_io->GetCurrentPos(p);
}

bool kaxSerializer::seek_to(long p)
{
    if (!m_viewing)
        return m_io->SetCurrentPos(p);
    if (p < 0 || (!m_view.anyPosition && static_cast<unsigned long>(p) >= m_view.size))
        return false;
    m_pos = static_cast<unsigned long>(p);
    return true;
}

bool kaxSerializer::is_end()
{
    return m_viewing ? m_pos >= m_view.end : m_io->IsEnd();
}

int kaxSerializer::next_char()
{
    if (m_viewing) {
        unsigned long p = m_pos;
        if (m_view.dropCR && p < m_view.size && m_view.data[p] == '\r')
            ++p;
        if (p < m_view.size) {
            m_pos = p + 1;
            return m_view.data[p];
        }
        m_pos = m_view.stepsPastEnd ? p + 1 : (p < m_view.end ? m_view.end : p);
        return -1;
    }
    int c = m_io->InputChar();
    if (c != 0)
        return static_cast<unsigned char>(c);
    // A channel gives 0 at its end (a file one 0 past its last byte before it reports the end) and
    // for ever when closed; only a 0 read inside open input is a character.
    if (m_io->IsEnd() || !m_io->IsOpen())
        return -1;
    return 0;
}

int kaxSerializer::next_char_at(long &p)
{
    if (!tell(p))
        return -1;
    return next_char();
}

bool kaxSerializer::is_delimiter(char c, char const *set)
{
    if (!set || c == '\0')
        return false;
    if (set[0] != '\0' && set[1] == '\0')
        return c == set[0];
    return std::strchr(set, c) != nullptr;
}

void kaxSerializer::seek_position(char const *set)
{
    for (int c; (c = next_char()) >= 0;)
        if (is_delimiter(static_cast<char>(c), set))
            return;
}

void kaxSerializer::seek_before(char const *set, std::string *collect)
{
    for (;;) {
        long p = 0;
        int const c = next_char_at(p);
        if (c < 0)
            return;
        if (is_delimiter(static_cast<char>(c), set)) {
            seek_to(p);
            return;
        }
        if (collect && c != 0)
            *collect += static_cast<char>(c);
    }
}

bool kaxSerializer::skip_delimiter(char const *set)
{
    for (;;) {
        long p = 0;
        int c = next_char_at(p);
        if (c < 0)
            return false;
        if (!is_delimiter(static_cast<char>(c), set))
            return seek_to(p);
    }
}

void kaxSerializer::del_delimiter(StrPtr &text, char const *set)
{
    char *p = text.data();
    unsigned n = text.StrLen(), k = 0;
    for (unsigned i = 0; i < n; ++i)
        if (!is_delimiter(p[i], set))
            p[k++] = p[i];
    p[k] = '\0';
    text.CulcLen();
}

char kaxSerializer::GetChar()
{
    Scan scan(*this);
    if (!m_io)
        return 0;
    long p = 0;
    int c = next_char_at(p);
    if (c < 0)
        return 0;
    seek_to(p);
    return static_cast<char>(c);
}

bool kaxSerializer::NextChar()
{
    Scan scan(*this);
    if (!m_io)
        return false;
    long p = 0;
    if (!tell(p))
        return false;
    next_char();
    if (is_end()) {
        seek_to(p);
        return false;
    }
    return true;
}

void kaxSerializer::SkipByDelimiter(StrPtr const &text)
{
    Scan scan(*this);
    if (!m_io)
        return;
    seek_position(text.data());
    skip_delimiter(kBlanks);
}

void kaxSerializer::CutByDelimiter(StrPtr const &text)
{
    Scan scan(*this);
    if (!m_io)
        return;
    skip_delimiter(text.data());
}

char kaxSerializer::ReadText(StrPtr &text, unsigned long length, char const *set)
{
    Scan scan(*this);
    if (!m_io || !text.data())
        return 0;
    long p = 0;
    if (!tell(p)) {
        text = "";
        return 0;
    }
    StrPtr got(128u);
    char result = 0;
    unsigned long stored = 0;
    for (;;) {
        int c = next_char_at(p);
        if (c < 0)
            break;
        if (is_delimiter(static_cast<char>(c), set)) {
            result = static_cast<char>(c);
            seek_to(p);
            break;
        }
        if (stored == length) {
            seek_to(p);
            break;
        }
        got += static_cast<char>(c);
        ++stored;
    }
    text = got;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Tokens and tags

bool kaxSerializer::GetToken(StrPtr &text, char const *set)
{
    Scan scan(*this);
    if (!m_io)
        return false;
    if (!set)
        set = "<";
    long start = 0;
    if (!tell(start))
        return false;
    std::string &buf = m_scratch;
    buf.clear();
    bool found = false;
    for (int c; (c = next_char()) >= 0;) {
        if (is_delimiter(static_cast<char>(c), set)) {
            found = true;
            break;
        }
        if (c != 0) // a zero byte never enters a string
            buf += static_cast<char>(c);
    }
    AssignTrimmed(text, buf);
    if (!found)
        return false;
    seek_to(start);
    return text.StrLen() > 0;
}

bool kaxSerializer::SeekToken(StrPtr &text, char const *set)
{
    Scan scan(*this);
    if (!m_io)
        return false;
    if (!set)
        set = "<";
    std::string &buf = m_scratch;
    buf.clear();
    bool found = false;
    if (m_viewing && !m_view.dropCR && m_pos < m_view.size && set[0] != '\0' && set[1] == '\0') {
        // In place up to the one delimiter.
        unsigned char const *const data = m_view.data;
        auto const *at = static_cast<unsigned char const *>(std::memchr(data + m_pos, set[0], m_view.size - m_pos));
        if (at) {
            buf.assign(reinterpret_cast<char const *>(data + m_pos), static_cast<std::size_t>(at - data) - m_pos);
            if (std::memchr(buf.data(), 0, buf.size())) // a zero byte never enters a string
                buf.erase(std::remove(buf.begin(), buf.end(), '\0'), buf.end());
            m_pos = static_cast<unsigned long>(at - data);
            found = true;
        }
    }
    for (; !found;) {
        long p = 0;
        int c = next_char_at(p);
        if (c < 0)
            break;
        if (is_delimiter(static_cast<char>(c), set)) {
            found = seek_to(p);
            break;
        }
        if (c != 0) // a zero byte never enters a string
            buf += static_cast<char>(c);
    }
    AssignTrimmed(text, buf);
    if (!found)
        return false;
    skip_delimiter(kBlanks);
    return text.StrLen() > 0;
}

bool kaxSerializer::SkipToken(char const *set)
{
    StrPtr ignored(128u);
    return SeekToken(ignored, set);
}

bool kaxSerializer::scan_tag_text(std::string &text, bool lookOnly)
{
    Scan scan(*this);
    if (!m_io)
        return false;
    long start = 0;
    if (!tell(start))
        return false;
    text.clear();
    bool found = false;
    if (m_viewing && !m_view.dropCR) {
        // In place: the next "<" and the ">" after it.
        unsigned char const *const data = m_view.data;
        unsigned long const size = m_view.size;
        unsigned long p = m_pos < size ? m_pos : size;
        // An empty channel may hold no buffer at all.
        auto const *lt = p < size ? static_cast<unsigned char const *>(std::memchr(data + p, '<', size - p)) : nullptr;
        unsigned char const *gt = nullptr;
        if (lt)
            gt = static_cast<unsigned char const *>(std::memchr(lt + 1, '>', size - (lt + 1 - data)));
        if (gt) {
            text.assign(reinterpret_cast<char const *>(lt + 1), static_cast<std::size_t>(gt - lt - 1));
            // A zero byte never enters a string.
            if (std::memchr(text.data(), 0, text.size()))
                text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
            m_pos = static_cast<unsigned long>(gt + 1 - data);
            found = true;
        } else {
            // Read to the end, as the character loop below would.
            m_pos = size;
            next_char();
        }
    } else {
        seek_position("<");
        for (int c; (c = next_char()) >= 0;) {
            if (c == '>') {
                found = true;
                break;
            }
            if (c != 0) // a zero byte never enters a string
                text += static_cast<char>(c);
        }
    }
    // A look goes back after a tag found; a seek goes back only when it found none.
    if (found == lookOnly)
        seek_to(start);
    return found;
}

bool kaxSerializer::scan_tag(StrPtr &text, bool lookOnly)
{
    if (!scan_tag_text(m_scratch, lookOnly))
        return false;
    text = m_scratch.c_str();
    return true;
}

bool kaxSerializer::SeekTag(StrPtr &text)
{
    return scan_tag(text, false);
}

bool kaxSerializer::GetTag(StrPtr &text)
{
    return scan_tag(text, true);
}

bool kaxSerializer::SkipTag()
{
    StrPtr ignored(128u);
    return SeekTag(ignored);
}

namespace {

// Byte classes of the tag splitter.
enum : unsigned char { kBlank = 1, kEdge = 2, kQuote = 4 };
struct TagBytes {
    unsigned char of[256] = {};
    constexpr TagBytes()
    {
        for (unsigned char c : {' ', '\t', '\r', '\n'})
            of[c] = kBlank | kEdge;
        of[static_cast<unsigned char>('<')] = kEdge;
        of[static_cast<unsigned char>('>')] = kEdge;
        of[static_cast<unsigned char>('"')] = kQuote;
    }
};
constexpr TagBytes kTagBytes;

// The text from p up to the first byte of class `cls` (or `end`), and p moved past that byte;
// without copying what is passed over.
char const *SplitAt(char const *&p, char const *end, unsigned char cls, std::size_t &length)
{
    char const *const start = p;
    while (p < end && !(kTagBytes.of[static_cast<unsigned char>(*p)] & cls))
        ++p;
    length = static_cast<std::size_t>(p - start);
    if (p < end)
        ++p;
    return start;
}

void ToUpper(std::string &s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

// The start of a tag's text (no zero bytes in it): its name from `name` for `length` bytes, and
// the place of the attributes returned.
char const *TagNameRange(char const *rest, char const *end, char const *&name, std::size_t &length)
{
    while (rest < end && (kTagBytes.of[static_cast<unsigned char>(*rest)] & kBlank))
        ++rest;
    name = SplitAt(rest, end, kBlank, length);
    return rest;
}

// Splits the attributes of a tag's text (no zero bytes in it), in place: each attribute, its
// name unescaped and in capitals and its value unescaped, written into the sink's Name and Value
// buffers and handed over by its Done, in the order written.
template <class Sink>
void SplitAttributes(char const *rest, char const *end, Sink &sink)
{
    std::size_t n = 0;
    while (rest < end) {
        auto const *const eq = static_cast<char const *>(std::memchr(rest, '=', static_cast<std::size_t>(end - rest)));
        if (!eq)
            break;
        char const *a = rest;
        char const *ae = eq;
        while (a < ae && (kTagBytes.of[static_cast<unsigned char>(*a)] & kEdge))
            ++a;
        while (ae > a && (kTagBytes.of[static_cast<unsigned char>(ae[-1])] & kEdge))
            --ae;
        rest = eq + 1;
        SplitAt(rest, end, kQuote, n);
        char const *const begin = SplitAt(rest, end, kQuote, n);
        Unescape(begin, n, sink.Value());
        SplitAt(rest, end, kEdge, n);
        std::string &name = sink.Name();
        Unescape(a, static_cast<std::size_t>(ae - a), name);
        ToUpper(name);
        sink.Done();
    }
}

} // namespace

void kaxSerializer::analyze_token(StrPtr const &token, katRecord<NCStrPtr, StrPtr> &record)
{
    static NCStrPtr const tagKey("TAG");
    char const *nameBegin = nullptr;
    std::size_t nameLength = 0;
    char const *const end = token.data() + token.StrLen();
    char const *const rest = TagNameRange(token.data(), end, nameBegin, nameLength);
    std::string tagName(nameBegin, nameLength);
    ToUpper(tagName);
    struct Sink {
        katRecord<NCStrPtr, StrPtr> &record;
        std::string const &tagName;
        std::string name, value;
        bool first = true;
        std::string &Name() { return name; }
        std::string &Value() { return value; }
        void Done()
        {
            if (first) {
                record.Insert(tagKey, StrPtr(tagName.c_str()));
                first = false;
            }
            record.Insert(NCStrPtr(name.c_str()), StrPtr(value.c_str()));
        }
    } sink{record, tagName, {}, {}};
    SplitAttributes(rest, end, sink);
    if (sink.first)
        record.Insert(tagKey, StrPtr(tagName.c_str()));
}

namespace {
char UpperCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

namespace {
// A hash of a tag's text from its length and its first and last eight bytes: cheap, and enough
// to tell apart the texts that stand near one another.
std::uint64_t TagTextHash(char const *text, std::size_t length)
{
    std::uint64_t head = 0, tail = 0;
    if (length >= 8) {
        std::memcpy(&head, text, 8);
        std::memcpy(&tail, text + length - 8, 8);
    } else {
        std::memcpy(&head, text, length);
    }
    std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ length;
    return h ^ (h >> 29) ^ (h >> 47);
}
// Whether two short texts of `length` bytes are the same, eight bytes at a time.
bool SameBytes(char const *a, char const *b, std::size_t length)
{
    if (length < 8) {
        for (std::size_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    std::uint64_t x, y;
    for (std::size_t i = 0; i + 8 < length; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    std::memcpy(&x, a + length - 8, 8);
    std::memcpy(&y, b + length - 8, 8);
    return x == y;
}
} // namespace

kaxSerializer::TagName const *kaxSerializer::split_into(char const *text, char const *end, kaxAttributes &attrs,
                                                        int &id)
{
    attrs.Clear();
    // The name, and with it a small hash of its text in capitals.
    while (text < end && (kTagBytes.of[static_cast<unsigned char>(*text)] & kBlank))
        ++text;
    char const *const nameBegin = text;
    std::size_t hash = 0;
    while (text < end && !(kTagBytes.of[static_cast<unsigned char>(*text)] & kBlank))
        hash = hash * 31 + static_cast<unsigned char>(UpperCase(*text++));
    std::size_t const nameLength = static_cast<std::size_t>(text - nameBegin);
    if (text < end)
        ++text;
    // Straight into the attribute buffers.
    struct Sink {
        kaxAttributes &a;
        std::string &Name() { return a.SlotName(); }
        std::string &Value() { return a.SlotValue(); }
        void Done() { a.Keep(); }
    } sink{attrs};
    SplitAttributes(text, end, sink);

    // The names met last, by that hash, before the table of all.
    RecentTag &recent = m_recentTags[(hash + nameLength) % kRecentTags];
    if (recent.tag && recent.name.size() == nameLength) {
        std::size_t i = 0;
        if (std::memcmp(recent.name.data(), nameBegin, nameLength) == 0)
            i = nameLength;
        while (i < nameLength && recent.name[i] == UpperCase(nameBegin[i]))
            ++i;
        if (i == nameLength) {
            id = recent.tag->id;
            return recent.tag;
        }
    }
    std::string &tagName = m_tagText;
    tagName.assign(nameBegin, nameLength);
    ToUpper(tagName);
    auto it = m_tagNames.find(tagName);
    if (it == m_tagNames.end() && m_tagNames.size() < 1024) {
        auto entry = std::make_unique<TagName>(TagName{StrPtr(tagName.c_str()), 0});
        entry->id = CvtTagToID(entry->text, nullptr);
        it = m_tagNames.emplace(tagName, std::move(entry)).first;
    }
    if (it == m_tagNames.end()) {
        id = CvtTagToID(StrPtr(tagName.c_str()), nullptr);
        return nullptr;
    }
    id = it->second->id;
    recent.name = tagName;
    recent.tag = it->second.get();
    return recent.tag;
}

void kaxSerializer::split_tag(char const *text, char const *end, kaxStackElement &e)
{
    std::size_t const length = static_cast<std::size_t>(end - text);
    if (length <= kSplitTagBytes) {
        // A text split before is shared; a new one is split into a kept entry when its place is
        // free or no element uses what is there.
        std::unique_ptr<kaxSplitTag> &place = m_splitTags[TagTextHash(text, length) % kSplitTags];
        kaxSplitTag *split = place.get();
        if (split && split->valid && split->text.size() == length && SameBytes(split->text.data(), text, length)) {
            e.Share(*split);
            return;
        }
        if (!split || split->refs == 0) {
            if (!split) {
                place = std::make_unique<kaxSplitTag>();
                split = place.get();
            }
            split->valid = false;
            int id = 1;
            if (TagName const *name = split_into(text, end, split->attrs, id)) {
                split->text.assign(text, length);
                split->tag = &name->text;
                split->id = id;
                split->valid = true;
                e.Share(*split);
                return;
            }
        }
    }
    e.Clear();
    int id = 1;
    TagName const *name = split_into(text, end, e.Own(), id);
    e.SetTag(name ? &name->text : nullptr, m_tagText.c_str());
    e.id = id;
}

bool kaxSerializer::next_tag(char const *&begin, char const *&end)
{
    if (m_io && m_viewing && !m_view.dropCR && m_pos < m_view.size) {
        // In place, when the tag is whole and holds no zero byte (which never enters a string).
        unsigned char const *const data = m_view.data;
        unsigned long const size = m_view.size;
        // The "<" is often known already: the text before it was looked at (numbers, strings).
        long const at = static_cast<long>(m_pos);
        auto const *lt = m_ltIO == m_io && m_ltAt >= 0 && at >= m_ltFrom && at <= m_ltAt &&
                                 static_cast<unsigned long>(m_ltAt) < size
                             ? data + m_ltAt
                             : static_cast<unsigned char const *>(std::memchr(data + m_pos, '<', size - m_pos));
        unsigned char const *gt = nullptr;
        bool zero = false;
        if (lt) {
            unsigned char const *const first = lt + 1;
            gt = static_cast<unsigned char const *>(std::memchr(first, '>', size - (first - data)));
            // Tags are short: zero bytes are looked for eight at a time.
            if (gt) {
                unsigned char const *q = first;
                for (; gt - q >= 8 && !zero; q += 8) {
                    std::uint64_t w;
                    std::memcpy(&w, q, 8);
                    zero = ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
                }
                for (; q < gt && !zero; ++q)
                    zero = *q == 0;
            }
        }
        if (gt && !zero) {
            begin = reinterpret_cast<char const *>(lt + 1);
            end = reinterpret_cast<char const *>(gt);
            m_pos = static_cast<unsigned long>(gt + 1 - data);
            return true;
        }
    }
    if (!scan_tag_text(m_scratch, false))
        return false;
    begin = m_scratch.data();
    end = begin + m_scratch.size();
    return true;
}

bool kaxSerializer::drop_current()
{
    recycle(m_current);
    m_current = nullptr;
    return false;
}

bool kaxSerializer::ReadTag()
{
    Scan scan(*this);
    ++m_tagCount;
    char const *begin = nullptr;
    char const *end = nullptr;
    if (!next_tag(begin, end))
        return drop_current();
    kaxStackElement *e = new_element();
    try {
        split_tag(begin, end, *e);
    } catch (...) {
        delete e; // out of memory in its tag: freed without asking for more
        throw;
    }
    recycle(m_current);
    m_current = e;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading values

bool kaxSerializer::text_before_tag()
{
    Scan scan(*this);
    if (!m_io)
        return false;
    long q = 0;
    if (!tell(q))
        return false;
    // The region scanned last is known: no "<" between its start and its "<". Number after number
    // inside one element is thus told without scanning the rest of the element again.
    bool known = m_ltIO == m_io && m_ltAt >= 0 && q >= m_ltFrom && q <= m_ltAt;
    if (!known) {
        m_ltIO = m_io;
        m_ltFrom = q;
        m_ltAt = -1;
        m_ltLastText = -1;
        if (m_viewing && !m_view.dropCR && m_pos < m_view.size) {
            // In place: the next "<" and the last text before it, without moving.
            unsigned char const *const data = m_view.data;
            auto const *lt = static_cast<unsigned char const *>(std::memchr(data + m_pos, '<', m_view.size - m_pos));
            if (!lt) {
                m_ltAt = -1;
                m_pos = m_view.size;
                next_char();
                return false;
            }
            m_ltAt = static_cast<long>(lt - data);
            for (unsigned char const *t = lt; t-- > data + m_pos;)
                if (!IsBlankOrZero(*t)) {
                    m_ltLastText = static_cast<long>(t - data);
                    break;
                }
            return m_ltLastText >= q;
        }
        for (;;) {
            long p = 0;
            int c = next_char_at(p);
            if (c < 0)
                break;
            if (c == '<') {
                m_ltAt = p;
                break;
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0)
                m_ltLastText = p;
        }
        // Without a "<" ahead the position stays at the end, as a look-ahead that found none does.
        if (m_ltAt < 0)
            return false;
        seek_to(q);
    }
    return m_ltLastText >= q;
}

bool kaxSerializer::number_token(std::string &word, long &start, std::string_view &text)
{
    // The text before the next "<" decides whether there is a number at all; the number itself is
    // its first word once blanks, "=", "<" and ">" are skipped.
    if (!text_before_tag())
        return false;
    long const tag = m_ltAt;
    word.clear();
    text = {};
    start = -1;
    if (m_viewing && !m_view.dropCR) {
        // In place; the text before the tag is there, so neither scan meets the end.
        unsigned char const *const data = m_view.data;
        unsigned long p = m_pos;
        while (p < m_view.size && IsNumberEnd(data[p]))
            ++p;
        m_pos = p;
        if (p >= m_view.size) {
            // Past the end, where the character loop leaves it.
            next_char();
            start = static_cast<long>(m_pos);
            return true;
        }
        start = static_cast<long>(p);
        if (start > tag)
            return true;
        unsigned long e = p;
        while (e < m_view.size && !IsNumberEnd(data[e]))
            ++e;
        text = std::string_view(reinterpret_cast<char const *>(data + p), e - p);
        if (std::memchr(text.data(), 0, text.size())) {
            word.assign(text);
            word.erase(std::remove(word.begin(), word.end(), '\0'), word.end());
            text = word;
        }
        m_pos = e;
        if (e >= m_view.size)
            next_char();
        return true;
    }
    skip_delimiter(kNumberEnds);
    if (!tell(start) || start > tag)
        return true; // nothing but those characters before the tag: no number
    // Up to the character that ends the number, which the next read meets again.
    seek_before(kNumberEnds, &word);
    text = word;
    return true;
}

std::string const &kaxSerializer::as_c_string(std::string_view text)
{
    if (text.data() != m_number.data() || text.size() != m_number.size())
        m_number.assign(text);
    return m_number;
}

void kaxSerializer::unread_number(long start)
{
    // A failed read leaves the input on the text it could not read.
    if (start >= 0)
        seek_to(start);
}

bool kaxSerializer::read_hex32(char const *token, unsigned int &v)
{
    char const *p = token + 1;
    uint32_t x;
    if (!ParseHex(p, 0, x))
        return false; // a '#' without digits is no number
    v = x;
    return true;
}

template <typename Parse>
bool kaxSerializer::read_number(Parse const &parse)
{
    Scan scan(*this);
    long start = -1;
    std::string_view text;
    if (!number_token(m_number, start, text))
        return false;
    if (parse(text))
        return true;
    unread_number(start);
    return false;
}

bool kaxSerializer::plain_number_in_place(std::string_view &word)
{
    // Within one element number follows number: the text up to the next "<" is known, and a plain
    // number is read where it stands.
    if (!m_viewing || m_view.dropCR || !text_before_tag())
        return false;
    unsigned char const *const data = m_view.data;
    auto const tag = static_cast<unsigned long>(m_ltAt);
    unsigned long p = m_pos;
    while (p < tag && IsNumberEnd(data[p]))
        ++p;
    unsigned long e = p;
    while (e < tag && !IsNumberEnd(data[e]) && data[e] != 0)
        ++e;
    if (e == p || data[p] == '#' || !IsNumberEnd(data[e]))
        return false;
    word = std::string_view(reinterpret_cast<char const *>(data + p), e - p);
    return true;
}

template <typename T>
bool kaxSerializer::read_integer(T &v, bool is_signed)
{
    std::string_view word;
    if (plain_number_in_place(word)) {
        long long x = 0;
        auto const r = std::from_chars(word.data(), word.data() + word.size(), x);
        if (r.ec == std::errc() && r.ptr == word.data() + word.size() && x <= INT_MAX && x >= (is_signed ? INT_MIN : 0)) {
            v = static_cast<T>(x);
            m_pos = static_cast<unsigned long>(r.ptr - reinterpret_cast<char const *>(m_view.data));
            return true;
        }
    }
    return read_number([&](std::string_view text) {
        std::string const &word = as_c_string(text);
        if (word[0] == '#') {
            unsigned int x;
            if (!read_hex32(word.c_str(), x))
                return false;
            v = static_cast<T>(x);
            return true;
        }
        int64_t x;
        if (!ParseDecimal(word.c_str(), is_signed, x)) {
            v = 0;
            return false;
        }
        v = static_cast<T>(x);
        return true;
    });
}

bool kaxSerializer::Read(int &v)
{
    return read_integer(v, true);
}

bool kaxSerializer::Read(unsigned int &v)
{
    return read_integer(v, false);
}

bool kaxSerializer::Read(short &v)
{
    return read_integer(v, true);
}

bool kaxSerializer::Read(unsigned short &v)
{
    return read_integer(v, false);
}

bool kaxSerializer::plain_real_in_place(double &v)
{
    if (!m_viewing || m_view.dropCR || !text_before_tag())
        return false;
    // One pass over a number of plain form ending where a number ends; anything else (and any
    // number one scaling cannot read exactly) goes the general way.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    unsigned char const *const data = m_view.data;
    unsigned char const *const tag = data + m_ltAt;
    unsigned char const *p = data + m_pos;
    while (p < tag && IsNumberEnd(*p))
        ++p;
    bool const negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t m = 0;
    int digits = 0, scale = 0;
    unsigned char const *const first = p;
    for (; static_cast<unsigned>(*p - '0') < 10; ++p, ++digits)
        m = m * 10 + static_cast<unsigned>(*p - '0');
    if (p == first)
        return false;
    if (*p == '.') {
        unsigned char const *const fraction = ++p;
        for (; static_cast<unsigned>(*p - '0') < 10; ++p, ++digits, --scale)
            m = m * 10 + static_cast<unsigned>(*p - '0');
        if (p == fraction)
            return false;
    }
    if (digits > 15)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool const down = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        unsigned char const *const exponent = p;
        int e = 0;
        for (; static_cast<unsigned>(*p - '0') < 10 && e < 1000; ++p)
            e = e * 10 + (*p - '0');
        if (p == exponent)
            return false;
        scale += down ? -e : e;
    }
    // The "<" ahead ends every scan above, so p stands at or before it.
    if (!IsNumberEnd(*p) || scale < -22 || scale > 22)
        return false;
    double const x = static_cast<double>(m);
    v = scale >= 0 ? x * kPowers[scale] : x / kPowers[-scale];
    if (negative)
        v = -v;
    m_pos = static_cast<unsigned long>(p - data);
    return true;
}

template <typename T>
bool kaxSerializer::read_real(T &v)
{
    double d = 0.0;
    if (plain_real_in_place(d)) {
        v = static_cast<T>(d);
        return true;
    }
    std::string_view word;
    if (plain_number_in_place(word)) {
        char const *const end = word.data() + word.size();
        double d = 0.0;
        bool read = ParsePlainDecimal(word.data(), end, d);
        if (!read) {
            auto const r = std::from_chars(word.data(), end, d);
            read = r.ec == std::errc() && r.ptr == end;
        }
        if (read) {
            v = static_cast<T>(d);
            m_pos = static_cast<unsigned long>(end - reinterpret_cast<char const *>(m_view.data));
            return true;
        }
    }
    return read_number([&](std::string_view text) {
        if (!text.empty() && text[0] != '#') {
            // Plain decimal numbers are read exactly without the C library.
            double d = 0.0;
            auto const r = std::from_chars(text.data(), text.data() + text.size(), d);
            if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
                v = static_cast<T>(d);
                return true;
            }
        }
        std::string const &word = as_c_string(text);
        if (word[0] == '#') {
            // The bits as written: eight hexadecimal digits for each 32-bit half, high half first.
            char const *p = word.c_str() + 1;
            uint64_t bits = 0;
            for (std::size_t half = 0; half < sizeof(T) / 4; ++half) {
                uint32_t x;
                if (!ParseHex(p, 8, x))
                    return false;
                bits = (bits << 32) | x;
            }
            if constexpr (sizeof(T) == 4) {
                uint32_t const narrow = static_cast<uint32_t>(bits);
                std::memcpy(&v, &narrow, sizeof v);
            } else {
                std::memcpy(&v, &bits, sizeof v);
            }
            return true;
        }
        // What the exact reading above does not read whole (signs, hexadecimal, out of range) goes
        // the long way.
        char *end = nullptr;
        double const d = kaxStrToD(word.c_str(), &end);
        if (end == word.c_str()) {
            v = 0;
            return false;
        }
        v = static_cast<T>(d);
        return true;
    });
}

bool kaxSerializer::Read(float &v)
{
    return read_real(v);
}

bool kaxSerializer::Read(double &v)
{
    return read_real(v);
}

bool kaxSerializer::Read(bool &v)
{
    Scan scan(*this);
    if (!m_io)
        return false;
    StrPtr token(1u);
    if (!GetToken(token, "<"))
        return false;
    char *end = nullptr;
    long x = std::strtol(token.data(), &end, 10);
    if (end == token.data())
        return false;
    v = x != 0;
    // Past the number; what ends it (a blank, or the '<' of the tag that follows) stays unread.
    skip_delimiter(kNumberEnds);
    seek_before(kNumberEnds);
    return true;
}

bool kaxSerializer::Read(StrPtr &v)
{
    Scan scan(*this);
    if (!m_io)
        return false;
    if (m_viewing && !m_view.dropCR && m_pos < m_view.size) {
        // In place up to the "<", where the input is left: the text without blanks and zero
        // bytes, then its entities replaced.
        unsigned char const *const data = m_view.data;
        auto const *lt = static_cast<unsigned char const *>(std::memchr(data + m_pos, '<', m_view.size - m_pos));
        if (lt) {
            std::string &kept = m_scratch;
            kept.clear();
            for (unsigned char const *p = data + m_pos; p < lt;) {
                unsigned char const *q = p;
                while (q < lt && !IsBlankOrZero(*q))
                    ++q;
                kept.append(reinterpret_cast<char const *>(p), static_cast<std::size_t>(q - p));
                while (q < lt && IsBlankOrZero(*q))
                    ++q;
                p = q;
            }
            m_pos = static_cast<unsigned long>(lt - data);
            if (!kept.empty()) {
                if (kept.find('&') != std::string::npos) {
                    Unescape(kept.data(), kept.size(), m_number);
                    v = m_number.c_str();
                } else {
                    v = kept.c_str();
                }
            }
            return true;
        }
    }
    StrPtr text(1u);
    SeekToken(text, "<");
    if (text.StrLen() > 0) {
        del_delimiter(text, kBlanks);
        exchange_rev_escape(text);
        v = text;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Elements

bool kaxSerializer::add_stack()
{
    // The current element itself goes on the stack; reading the next tag makes a new current one.
    if (m_current) {
        m_stack.Append(m_current);
        ++m_current->stacked;
    }
    return true;
}

bool kaxSerializer::remove_stack()
{
    unsigned n = m_stack.GetLength();
    if (n > 0) {
        kaxStackElement *e = m_stack[n - 1];
        m_stack.RemoveAt(n - 1);
        if (--e->stacked == 0 && e != m_current)
            recycle(e);
    }
    return true;
}

bool kaxSerializer::Read(kaxObject *object)
{
    Scan scan(*this);
    if (!object)
        return false;
    m_closed = false;
    // Attribute names of the start tag convert through the object read into it.
    if (m_current && !m_current->instance)
        m_current->instance = object;
    if (m_stack.GetLength() >= kMaxDepth || !object->ReadStart(*this)) {
        SkipSection();
        return false;
    }
    add_stack();
    unsigned long const ownStart = m_tagCount;
    unsigned long const outerStart = m_openStart;
    m_openStart = ownStart;
    bool result;
    result = text_before_tag() ? true : ReadTag();
    bool finished = false;
    bool closed = false;
    for (;;) {
        if (object->ReadEnd(*this)) {
            closed = true;
            break;
        }
        // Past the end of the input nothing more can be read.
        if (!m_current)
            break;
        if (m_current->id == 1)
            m_current->id = object->CvtTagToID(m_current->Tag());
        bool atOwnStart = m_tagCount == ownStart;
        if (object->ReadInternal(*this))
            continue;
        // A part that failed after reading up to this element's own end tag (a shape text cut
        // short inside its data) leaves that tag current: it closes this element, and passed as
        // a stray end tag it would take the element after this one with it.
        if (!atOwnStart && object->ReadEnd(*this)) {
            closed = true;
            break;
        }
        if (!SkipSection())
            break;
        // Skipping from the element's own start tag passed its end tag too: the element is done,
        // and what follows belongs to the enclosing element.
        if (atOwnStart) {
            finished = closed = true;
            break;
        }
    }
    m_openStart = outerStart;
    remove_stack();
    if (!finished)
        ReadTag();
    m_closed = closed;
    return result;
}

bool kaxSerializer::skip_section(unsigned int size)
{
    // End tags are matched by count, not by name. Only the depth matters while skipping, so the
    // tags passed over are counted rather than kept.
    unsigned depth = size;
    StrPtr text(1u);
    while (depth > 0) {
        if (!SeekTag(text)) {
            return drop_current();
        }
        char const *p = text.data();
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (*p == '/')
            --depth;
        else
            ++depth;
    }
    return true;
}

bool kaxSerializer::SkipSection()
{
    Scan scan(*this);
    if (!m_io || !m_current)
        return false;
    // A stray end tag opens no section: passing it alone keeps the enclosing element's own end
    // tag from being taken as its match.
    if (m_current->id < 0)
        return ReadTag();
    if (!skip_section(1))
        return false;
    return ReadTag();
}

StrPtr const &kaxSerializer::GetCurrentTag() const
{
    return m_current ? m_current->Tag() : EmptyText();
}

StrPtr const &kaxSerializer::GetCurrentAttr(int id) const
{
    if (!m_current)
        return EmptyText();
    StrPtr const *v = m_current->Find(CvtIDToTag(id, m_current->instance));
    return v ? *v : EmptyText();
}

std::string const *kaxSerializer::GetCurrentAttrText(std::string_view upperName) const
{
    return m_current ? m_current->FindText(upperName.data(), upperName.size()) : nullptr;
}

kaxObject *kaxSerializer::GetCurrentInstance() const
{
    return m_current ? m_current->instance : nullptr;
}

void kaxSerializer::SetCurrentID(int id)
{
    if (m_current)
        m_current->id = id;
}

void kaxSerializer::SetCurrentInstance(kaxObject *object)
{
    if (m_current)
        m_current->instance = object;
}

int kaxSerializer::GetStackID() const
{
    kaxStackElement const *e = m_stack[m_stack.GetLength() - 1];
    return e ? e->id : 1;
}

StrPtr const &kaxSerializer::GetStackTag() const
{
    return m_stack[m_stack.GetLength() - 1]->Tag();
}

StrPtr const &kaxSerializer::GetStackAttr(int id) const
{
    kaxStackElement const *e = m_stack[m_stack.GetLength() - 1];
    StrPtr const *v = e->Find(CvtIDToTag(id, e->instance));
    return v ? *v : EmptyText();
}

kaxObject *kaxSerializer::GetStackInstance() const
{
    return m_stack[m_stack.GetLength() - 1]->instance;
}

kaxObject *kaxSerializer::ref_first_instance(int id) const
{
    for (unsigned i = m_stack.GetLength(); i-- > 0;)
        if (m_stack[i]->id == id)
            return m_stack[i]->instance;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects and references

kaxObject *kaxSerializer::CreateObject()
{
    Scan scan(*this);
    if (!m_current)
        return nullptr;
    // Too deep: made nothing, so the caller passes the element over without recursing.
    if (m_stack.GetLength() >= kMaxDepth)
        return nullptr;
    // The start tag of the element being read is no child of it: making an object for it again
    // would read the same element inside itself, level after level.
    if (m_openStart != kNoOpenElement && m_openStart == m_tagCount)
        return nullptr;

    int const id = m_current->id;
    kaxObject *object = nullptr;
    bool owned = true;
    bool const layered =
        id == KAX_ID_BOX || id == KAX_ID_VIEW || id == KAX_ID_MODEL || id == KAX_ID_SLOT || id == KAX_ID_SHAPE;

    switch (id) {
    case KAX_ID_BOX:
    case KAX_ID_VIEW:
    case KAX_ID_MODEL:
    case KAX_ID_SLOT:
    case KAX_ID_SHAPE:
        if (!g_layer.make || (id == KAX_ID_BOX && !m_kernel))
            return nullptr;
        object = g_layer.make(*this, id, owned);
        break;
    case KAX_ID_NUM: object = new kaxNumber(); break;
    case KAX_ID_STR: object = new kaxString(); break;
    case KAX_ID_BOOL: object = new kaxBoolean(); break;
    case KAX_ID_DICT: object = new kaxDictionary(); break;
    case KAX_ID_LIST: object = new kaxList(); break;
    case KAX_ID_MATERIAL: object = new kaxMaterial(); break;
    case KAX_ID_LIGHT: object = new kaxLight(); break;
    case KAX_ID_TUPLE4: object = new kaxTuple4(); break;
    case KAX_ID_VECTOR3: object = new kaxVector3(); break;
    case KAX_ID_POINT: object = new kaxPoint(); break;
    case KAX_ID_MATRIX44: object = new kaxMatrix44(); break;
    case KAX_ID_COLOR: object = new kaxColor(); break;
    case KAX_ID_POSITION: object = new kaxPosition(); break;
    case KAX_ID_QUATERNION: object = new kaxQuaternion(); break;
    case KAX_ID_FONT: object = new kaxFont(); break;
    default: return nullptr;
    }
    if (!object)
        return nullptr;

    // The outermost object read keeps some memory aside: when an allocation fails deep inside
    // the element, handing it back first lets every level discard what it made.
    bool const outermost = !m_reading;
    if (outermost) {
        m_reading = true;
        m_reserve.reset(new (std::nothrow) char[kReserveBytes]);
    }
    bool registered = false;
    std::string key;
    bool ok;
    try {
        if (layered) {
            if (id == KAX_ID_BOX && !m_rootObject) {
                m_rootObject = object;
                m_root = g_layer.as_box ? g_layer.as_box(object) : nullptr;
            }
            if (id == KAX_ID_BOX && g_layer.read_created)
                g_layer.read_created(*this, object);
            if ((id == KAX_ID_BOX || id == KAX_ID_MODEL) && owned) {
                StrPtr const &attr = GetCurrentAttr(KAX_ID_ATTR_ID);
                if (attr.StrLen() > 0) {
                    key = FoldedKey(attr);
                    registered = m_ids.Insert(key, object);
                }
            }
        }
        m_current->instance = object;
        ok = Read(object);
    } catch (...) {
        m_reserve.reset();
        if (outermost)
            m_reading = false;
        discard(object, id, owned, registered ? &key : nullptr);
        throw;
    }
    if (outermost) {
        m_reading = false;
        m_reserve.reset();
    }
    if (!ok)
        discard(object, id, owned, registered ? &key : nullptr);
    else if (object == m_rootObject)
        m_root = nullptr, m_rootObject = nullptr;
    return ok ? object : nullptr;
}

void kaxSerializer::discard(kaxObject *object, int id, bool owned, std::string const *key)
{
    // A discarded object is never handed out by its ID again.
    if (key)
        m_ids.Remove(*key);
    if (object == m_rootObject) {
        m_root = nullptr;
        m_rootObject = nullptr;
    }
    if (!owned)
        return;
    bool const layered =
        id == KAX_ID_BOX || id == KAX_ID_VIEW || id == KAX_ID_MODEL || id == KAX_ID_SLOT || id == KAX_ID_SHAPE;
    if (layered && g_layer.discard)
        g_layer.discard(object, id);
    else
        delete object;
}

namespace {
std::uint64_t HashTag(std::size_t hash)
{
    return static_cast<std::uint64_t>(hash) >> 32;
}
} // namespace

std::size_t kaxSerializer::IdRecord::locate(std::string const &key, std::size_t hash) const
{
    std::size_t const none = static_cast<std::size_t>(-1);
    if (m_slots.empty())
        return none;
    std::size_t const mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t const slot = m_slots[i];
        if (slot == 0)
            return none;
        if ((slot >> 32) != HashTag(hash))
            continue;
        std::size_t const index = static_cast<std::size_t>(slot & 0xFFFFFFFFu) - 1;
        Entry const &entry = m_entries[index];
        if (!entry.removed && entry.key == key)
            return index;
    }
}

void kaxSerializer::IdRecord::place(std::size_t hash, std::size_t index)
{
    std::size_t const mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = (HashTag(hash) << 32) | static_cast<std::uint64_t>(index + 1);
}

void kaxSerializer::IdRecord::grow()
{
    m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
    for (std::size_t k = 0; k < m_entries.size(); ++k)
        if (!m_entries[k].removed)
            place(std::hash<std::string>{}(m_entries[k].key), k);
}

bool kaxSerializer::IdRecord::Insert(std::string key, kaxObject *object)
{
    std::size_t const hash = std::hash<std::string>{}(key);
    if (locate(key, hash) != static_cast<std::size_t>(-1))
        return false;
    // Slots hold an entry index in 32 bits.
    if (m_entries.size() >= 0xFFFFFFFEu)
        return false;
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    m_entries.push_back(Entry{std::move(key), object, false});
    place(hash, m_entries.size() - 1);
    return true;
}

kaxObject *kaxSerializer::IdRecord::Find(std::string const &key) const
{
    std::size_t const i = locate(key, std::hash<std::string>{}(key));
    return i == static_cast<std::size_t>(-1) ? nullptr : m_entries[i].object;
}

void kaxSerializer::IdRecord::Remove(std::string const &key)
{
    std::size_t const i = locate(key, std::hash<std::string>{}(key));
    if (i == static_cast<std::size_t>(-1))
        return;
    // The slot stays, so later keys of the same probe run remain reachable.
    m_entries[i].removed = true;
    m_entries[i].object = nullptr;
}

kaxObject *kaxSerializer::GetSharedObject(StrPtr const &id) const
{
    if (id.StrLen() == 0)
        return nullptr;
    return m_ids.Find(FoldedKey(id));
}

bool kaxSerializer::ExistTextureName(StrPtr const &name) const
{
    for (auto it = m_textures.GetHead(); it != m_textures.GetEnd(); ++it)
        if ((*it).first == name)
            return true;
    return false;
}

void kaxSerializer::AddTextureName(StrPtr const &name)
{
    if (!ExistTextureName(name))
        m_textures.Append(kaxStrPair{StrPtr(name), StrPtr("")});
}

StrPtr kaxSerializer::CvtToSystemTextureName(StrPtr const &name) const
{
    for (auto it = m_textures.GetHead(); it != m_textures.GetEnd(); ++it)
        if ((*it).first == name)
            return (*it).second;
    return StrPtr("");
}

unsigned int kaxSerializer::GetTextureID(StrPtr const &name) const
{
    StrPtr system = CvtToSystemTextureName(name);
    if (system.StrLen() == 0)
        system = name;
    kaxTextureManager *tm = kaxKernelTextureManager(kaxGlobalKernel());
    if (!tm)
        return static_cast<unsigned int>(-1);
    // A lock and an unlock: the lock count stays as it was.
    unsigned int index = tm->Lock(system);
    if (index != static_cast<unsigned int>(-1))
        tm->Unlock(index);
    return index;
}

unsigned int kaxSerializer::AddTextureData(StrPtr const &name, kaxTextureData *data)
{
    unsigned int const none = static_cast<unsigned int>(-1);
    if (!data || !m_kernel)
        return none;
    kaxTextureManager *tm = kaxKernelTextureManager(m_kernel);
    if (!tm)
        return none;
    StrPtr candidate(name);
    unsigned int index = none;
    for (;;) {
        if (!tm->ExistTexture(candidate)) {
            index = tm->AddTexture(candidate, data);
            break;
        }
        unsigned int taken = tm->Lock(candidate);
        tm->Unlock(taken);
        if (tm->TexDataAt(taken) == data) {
            index = taken;
            break;
        }
        candidate += '$';
    }
    if (index == none)
        return none;
    m_textures.Append(kaxStrPair{StrPtr(name), candidate});
    return index;
}
