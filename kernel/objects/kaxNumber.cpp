/*
 * Implements a number that is either a 32-bit integer or a double, with m_isInt telling which of
 * m_int and m_real holds the value. Assignment sets the mode from the operand's type, and two
 * macros generate the comparison and arithmetic overloads. Arithmetic stays integer only when both
 * sides are integers; a double or float operand turns the number real for good, until an integer
 * is assigned. In scene text the MODE attribute carries the mode, so it must be written and read
 * in step with the value.
 */
#include "kaxNumber.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "kadTuple4.h"
#include "kaxKeywords.h"
#include "kaxNumberText.h"
#include "kaxSerializer.h"
#include "kaxString.h"
#include "kaxStringTable.h"

namespace {
StrPtr const kModeName("MODE");
constexpr int kModeID = 1001;

// Selects the operation in the two helpers below, so one macro can generate all four. An integer 7
// divided by the int 2 goes through IntegerOp and gives 3; divided by 2.0 it goes through RealOp
// and becomes the real 3.5.
enum class Op { Add, Sub, Mul, Div };

// 32-bit two's complement; division truncates toward zero. Division by zero and the one quotient
// that does not fit (the smallest int by -1) leave the number as it was.
bool IntegerOp(int32_t &t, int32_t x, Op op)
{
    // The sums are done unsigned because signed overflow is undefined in C++. The largest int plus
    // 1 thus wraps to the smallest int.
    uint32_t a = static_cast<uint32_t>(t), b = static_cast<uint32_t>(x);
    switch (op) {
    case Op::Add: t = static_cast<int32_t>(a + b); return true;
    case Op::Sub: t = static_cast<int32_t>(a - b); return true;
    case Op::Mul: t = static_cast<int32_t>(a * b); return true;
    case Op::Div:
        // Both cases must be caught before the division, which would be undefined for them. The
        // caller's value is not touched.
        if (x == 0 || (t == INT32_MIN && x == -1))
            return false;
        // Truncation makes -7 / 2 equal -3, not -4.
        t = t / x;
        return true;
    }
    return false;
}

double RealOp(double t, double x, Op op)
{
    // No case tests for a zero divisor: floating-point division yields an infinity or not a number
    // instead of stopping.
    switch (op) {
    case Op::Add: return t + x;
    case Op::Sub: return t - x;
    case Op::Mul: return t * x;
    case Op::Div: return t / x;
    }
    return t;
}
} // namespace

KAX_DEFINE_TYPE(kaxNumber, kaxObject, "kaxNumber")

kaxNumber::kaxNumber(kaxNumber const &n) : kaxObject(n), m_isInt(n.m_isInt)
{
    // Only the member that the mode selects is read from the source.
    if (m_isInt)
        m_int = n.m_int;
    else
        m_real = n.m_real;
}

kaxNumber::~kaxNumber() = default;

StrPtr kaxNumber::GetSlotCaption() const
{
    return LoadResString(12);
}

bool kaxNumber::operator==(kaxObject const &o) const
{
    // A number equals only another kaxNumber here; an object of a different type is unequal
    // whatever it holds.
    if (o.GetType() != &_type)
        return false;
    // An exception thrown while comparing counts as "not equal" and does not reach the caller.
    try {
        return operator==(static_cast<kaxNumber const &>(o));
    } catch (...) {
        return false;
    }
}

bool kaxNumber::operator!=(kaxObject const &o) const
{
    // Being the plain negation, this also answers true when the comparison threw.
    return !operator==(o);
}

kaxNumber::operator int() const
{
    if (m_isInt)
        return m_int;
    // Truncation toward zero; values beyond the int range saturate instead of being undefined.
    if (std::isnan(m_real))
        return 0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined. So 3e9 gives INT_MAX, while -2.7 passes both tests and gives -2.
    if (m_real >= 2147483647.0)
        return INT_MAX;
    if (m_real <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(m_real);
}

kaxNumber::operator double() const
{
    // Every 32-bit integer fits a double exactly, so mixed comparisons and arithmetic lose nothing
    // at this step.
    return m_isInt ? static_cast<double>(m_int) : m_real;
}

kaxNumber &kaxNumber::operator=(double x)
{
    // The mode becomes real even for a whole value: assigning 3.0 leaves a real 3, and later
    // division by 2 gives 1.5.
    m_real = x;
    m_isInt = false;
    return *this;
}

kaxNumber &kaxNumber::operator=(float x)
{
    // The float is widened as it is, so 0.1f is stored as the double nearest to that float's value
    // and does not equal 0.1.
    return operator=(static_cast<double>(x));
}

kaxNumber &kaxNumber::operator=(int x)
{
    m_int = x;
    m_isInt = true;
    return *this;
}

kaxNumber &kaxNumber::operator=(kaxNumber const &x)
{
    // Passing the value on to the int or double overload copies the mode along with it.
    // Self-assignment is harmless, as the number just stores its own value again.
    if (x.m_isInt)
        return operator=(static_cast<int>(x.m_int));
    return operator=(x.m_real);
}

// Comparisons: an int operand compares as an integer only against an integer-mode number.
#define KAX_NUMBER_COMPARE(OP)                                                                    \
    bool kaxNumber::operator OP(double x) const { return static_cast<double>(*this) OP x; }        \
    bool kaxNumber::operator OP(float x) const                                                     \
    {                                                                                              \
        return static_cast<double>(*this) OP static_cast<double>(x);                               \
    }                                                                                              \
    bool kaxNumber::operator OP(int x) const                                                       \
    {                                                                                              \
        return m_isInt ? m_int OP x : m_real OP static_cast<double>(x);                            \
    }                                                                                              \
    bool kaxNumber::operator OP(kaxNumber const &x) const                                          \
    {                                                                                              \
        if (m_isInt && x.m_isInt)                                                                  \
            return m_int OP x.m_int;                                                               \
        return static_cast<double>(*this) OP static_cast<double>(x);                               \
    }
// Each line generates the double, float, int and kaxNumber overloads of one operator. An integer 2
// against a real 2.5 is compared as 2.0 with 2.5. If the real value is not a number, only !=
// answers true.
KAX_NUMBER_COMPARE(==)
KAX_NUMBER_COMPARE(!=)
KAX_NUMBER_COMPARE(>)
KAX_NUMBER_COMPARE(<)
KAX_NUMBER_COMPARE(>=)
KAX_NUMBER_COMPARE(<=)
#undef KAX_NUMBER_COMPARE

// In-place arithmetic; the number is always the left operand.
#define KAX_NUMBER_ARITH(NAME, OPNAME, OP)                                                         \
    kaxNumber &kaxNumber::NAME(double x)                                                           \
    {                                                                                              \
        m_real = RealOp(static_cast<double>(*this), x, Op::OPNAME);                                \
        m_isInt = false;                                                                           \
        return *this;                                                                              \
    }                                                                                              \
    kaxNumber &kaxNumber::NAME(float x) { return NAME(static_cast<double>(x)); }                   \
    kaxNumber &kaxNumber::NAME(int x)                                                              \
    {                                                                                              \
        if (m_isInt)                                                                               \
            IntegerOp(m_int, x, Op::OPNAME);                                                       \
        else                                                                                       \
            m_real = RealOp(m_real, static_cast<double>(x), Op::OPNAME);                           \
        return *this;                                                                              \
    }                                                                                              \
    kaxNumber &kaxNumber::NAME(kaxNumber const &x)                                                 \
    {                                                                                              \
        if (m_isInt && x.m_isInt) {                                                                \
            IntegerOp(m_int, x.m_int, Op::OPNAME);                                                 \
            return *this;                                                                          \
        }                                                                                          \
        return NAME(static_cast<double>(x));                                                       \
    }                                                                                              \
    kaxNumber &kaxNumber::operator OP##=(double x) { return NAME(x); }                             \
    kaxNumber &kaxNumber::operator OP##=(float x) { return NAME(x); }                              \
    kaxNumber &kaxNumber::operator OP##=(int x) { return NAME(x); }                                \
    kaxNumber &kaxNumber::operator OP##=(kaxNumber const &x) { return NAME(x); }                   \
    kaxNumber kaxNumber::operator OP(double x)                                                     \
    {                                                                                              \
        kaxNumber r(*this);                                                                        \
        r.NAME(x);                                                                                 \
        return r;                                                                                  \
    }                                                                                              \
    kaxNumber kaxNumber::operator OP(float x)                                                      \
    {                                                                                              \
        kaxNumber r(*this);                                                                        \
        r.NAME(static_cast<double>(x));                                                            \
        return r;                                                                                  \
    }                                                                                              \
    kaxNumber kaxNumber::operator OP(int x)                                                        \
    {                                                                                              \
        kaxNumber r(*this);                                                                        \
        r.NAME(x);                                                                                 \
        return r;                                                                                  \
    }                                                                                              \
    kaxNumber kaxNumber::operator OP(kaxNumber const &x)                                           \
    {                                                                                              \
        kaxNumber r(*this);                                                                        \
        r.NAME(x);                                                                                 \
        return r;                                                                                  \
    }
KAX_NUMBER_ARITH(Add, Add, +)
KAX_NUMBER_ARITH(Sub, Sub, -)
KAX_NUMBER_ARITH(Mul, Mul, *)
KAX_NUMBER_ARITH(Div, Div, /)
#undef KAX_NUMBER_ARITH

bool kaxNumber::Equal(double x, int digits) const
{
    // A negative digit count asks for exact equality.
    if (digits < 0)
        return operator==(x);
    // More than 15 decimal digits cannot be relied on in a double, so larger requests are cut to
    // that.
    if (digits > 15)
        digits = 15;
    double a = static_cast<double>(*this), b = x;
    // Counts how many times both values can be divided by ten before one drops below 1. For 1234
    // and 1235 that is four times, ending near 0.1234 and 0.1235.
    int count = 0;
    // The test is on the signed values: a negative value is not scaled at all.
    while (a >= 1 && b >= 1) {
        a *= 0.1;
        b *= 0.1;
        ++count;
    }
    // The original values are scaled once by a power of ten, so the rounding errors gathered in
    // the loop do not enter the comparison. If either value starts below 1, the count is 0 and the
    // factor is 1.
    double s = std::pow(10.0, -count);
    return DiffEqual(static_cast<double>(*this) * s, x * s, digits);
}

bool kaxNumber::Equal(float x, int digits) const
{
    if (digits < 0)
        return operator==(x);
    // A float holds about six reliable decimal digits; asking for more would compare the noise
    // left by widening it to double.
    if (digits > 6)
        digits = 6;
    return Equal(static_cast<double>(x), digits);
}

bool kaxNumber::Equal(kaxNumber const &n, int digits) const
{
    if (digits < 0)
        return operator==(n);
    // Two integers are compared exactly and the digit count plays no part: 1000 and 1001 differ
    // even with digits at 2, where the double path would compare 0.1000 with 0.1001.
    if (m_isInt && n.m_isInt)
        return m_int == n.m_int;
    return Equal(static_cast<double>(n), digits);
}

float kaxNumber::_check_double_to_float(double d)
{
    double const largest = 3.4028234663852886e+38;
    // Only values strictly between the limits are converted. Anything at or beyond them, such as
    // 1e39, gives 0, and so does not a number, because it fails both comparisons.
    return (d > -largest && d < largest) ? static_cast<float>(d) : 0.0f;
}

StrPtr kaxNumber::onPrint()
{
    // The longest integer text, -2147483648, takes 11 characters and the terminator, well within
    // the buffer.
    char buf[40];
    if (m_isInt)
        std::snprintf(buf, sizeof buf, "%d", m_int);
    else
        kaxFormatG(buf, sizeof buf, m_real, 16);
    return StrPtr(buf);
}

bool kaxNumber::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_NUM;
}

bool kaxNumber::ReadInternal(kaxSerializer &s)
{
    // Any non-empty MODE means real mode.
    std::string const *mode = s.GetCurrentAttrText("MODE");
    // The attribute alone decides the mode; the mode the number had before reading does not
    // matter.
    if (mode && !mode->empty()) {
        // The local starts from the current value, converted to the mode being read, and the
        // assignment afterwards sets both value and mode.
        double d = static_cast<double>(*this);
        s.Read(d);
        operator=(d);
    } else {
        int n = static_cast<int>(*this);
        s.Read(n);
        operator=(n);
    }
    // Moves on to the next tag, which ReadEnd then expects to be the closing one.
    return s.ReadTag();
}

bool kaxNumber::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_NUM;
}

bool kaxNumber::WriteStart(kaxSerializer &s) const
{
    // An integer gets no MODE attribute, and its absence is what makes ReadInternal choose integer
    // mode.
    if (m_isInt)
        return s.WriteStartTag(KAX_ID_NUM, *this);
    // The word itself has no meaning to the reader, which tests only that the text is not empty;
    // it must therefore never become an empty string.
    static StrPtr const realMode("false");
    return s.WriteStartTag(KAX_ID_NUM, kModeID, realMode, *this);
}

bool kaxNumber::WriteInternal(kaxSerializer &s) const
{
    // The overload has to match the mode announced by WriteStart, or the text would be read back
    // as the other kind.
    return m_isInt ? s.Write(static_cast<int>(m_int)) : s.Write(m_real);
}

bool kaxNumber::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_NUM, *this);
}

int kaxNumber::onCvtTagToID(StrPtr const &tag) const
{
    int id = kaxObject::onCvtTagToID(tag);
    // MODE is looked up only when the base answers 1, so a name the base knows keeps its base id.
    if (id == 1 && kaxStrICmp(kModeName.data(), tag.data()) == 0)
        return kModeID;
    return id;
}

StrPtr const &kaxNumber::onCvtIDToTag(int id) const
{
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    // The counterpart of onCvtTagToID: WriteStart passes id 1001, and this supplies the attribute
    // name for it.
    if (name.StrLen() == 0 && id == kModeID)
        return kModeName;
    return name;
}
