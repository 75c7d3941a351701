// The number object: modes, arithmetic, tolerant equality, printing and the NUM element.
#include <gtest/gtest.h>

#include <climits>
#include <iomanip>

#include "serializer_text.h"
#include "kaxNumber.h"
#include "kaxString.h"

using kaxtest::ReadAs;
using kaxtest::WriteText;

namespace {

// Taking the root class by reference makes the call go through kaxObject, so the number text the
// tests get back shows that Print is dispatched on the object's own class.
std::string PrintOf(kaxObject &o)
{
    return std::string(o.Print().data());
}

TEST(Number, ModesTravelWithTheValue)
{
    kaxNumber i(1), r(1.0);
    EXPECT_FALSE(i.IsDECimal());
    EXPECT_TRUE(r.IsDECimal());
    EXPECT_TRUE(i == r);
    EXPECT_TRUE(static_cast<kaxObject const &>(i) == r);

    kaxNumber n(7);
    // The operand's type decides the mode: dividing 7 by the int 2 stays integer and drops the
    // fraction to 3, while the double 2.0 below turns the number real and gives 3.5.
    n.Div(2);
    EXPECT_FALSE(n.IsDECimal());
    EXPECT_EQ(static_cast<int>(n), 3);
    kaxNumber m(7);
    m.Div(2.0);
    EXPECT_TRUE(m.IsDECimal());
    EXPECT_DOUBLE_EQ(static_cast<double>(m), 3.5);
    kaxNumber f(1);
    f.Add(0.5f);
    EXPECT_TRUE(f.IsDECimal());
    EXPECT_DOUBLE_EQ(static_cast<double>(f), 1.5);

    EXPECT_TRUE((kaxNumber(2) + kaxNumber(0.5)).IsDECimal());
    EXPECT_FALSE((kaxNumber(2) + kaxNumber(3)).IsDECimal());
    // Both division and conversion cut towards zero: -3.5 becomes -3, not -4, and -2.7 becomes -2.
    EXPECT_EQ(static_cast<int>(kaxNumber(-7) / 2), -3);
    EXPECT_EQ(static_cast<int>(kaxNumber(-2.7)), -2);
}

TEST(Number, IntegerArithmeticWrapsAndNeverTraps)
{
    kaxNumber big(INT_MAX);
    // Overflow of a signed int is undefined in C++, so the class must not rely on a plain int
    // addition to get from INT_MAX round to INT_MIN.
    big += 1;
    EXPECT_EQ(static_cast<int>(big), INT_MIN);

    // Division by zero and the smallest int divided by -1 leave the number as it was.
    kaxNumber n(42);
    n /= 0;
    EXPECT_EQ(static_cast<int>(n), 42);
    EXPECT_FALSE(n.IsDECimal());
    kaxNumber m(INT_MIN);
    // The true quotient, 2147483648, is one more than an int can hold, and the processor's divide
    // instruction may trap on it, so this pair needs its own check beside the one for zero.
    m.Div(kaxNumber(-1));
    EXPECT_EQ(static_cast<int>(m), INT_MIN);
    EXPECT_EQ(static_cast<int>(kaxNumber(5) / kaxNumber(0)), 5);

    // Real division by zero follows IEEE arithmetic.
    kaxNumber r(1.0);
    // The operand is an integer zero, but the number is already real, so the division is carried
    // out and gives infinity, which passes the 1e300 check.
    r /= 0;
    EXPECT_TRUE(static_cast<double>(r) > 1e300);
}

TEST(Number, ComparisonsAgainstEachOperandType)
{
    kaxNumber i(3), r(3.5);
    EXPECT_TRUE(i < 4);
    EXPECT_TRUE(i == 3.0);
    EXPECT_TRUE(i == 3.0f);
    EXPECT_TRUE(r > 3);
    EXPECT_TRUE(r >= i);
    EXPECT_TRUE(i != r);
    EXPECT_FALSE(static_cast<kaxObject const &>(i) == kaxString(StrPtr("3")));
}

TEST(Number, EqualToDigits)
{
    // The digit count sets how closely the values must agree: 123.4 and 123.0 pass at 1 digit and
    // differ at 4. A count of -1 asks for exact equality, so 1.0 and 1.0000001 differ there.
    struct Case {
        double value, other;
        int digits;
        bool expected;
    } const cases[] = {
        {123.4, 123.0, 1, true},  {123.4, 123.0, 4, false}, {-500.0, -500.3, 1, false},
        {500.0, 500.3, 1, true},  {1.0, 1.0000001, -1, false}, {1.0, 1.0, -1, true},
        // Digit counts beyond what the operand holds act as the most it holds (15): values two
        // steps of the last bit apart differ, yet pass at 20 and 40 digits as they do at 15.
        {1.0, 1.0000000000000005, -1, false}, {1.0, 1.0000000000000005, 15, true},
        {1.0, 1.0000000000000005, 20, true},  {1.0, 1.0000000000000005, 40, true},
    };
    for (auto const &c : cases)
        EXPECT_EQ(kaxNumber(c.value).Equal(c.other, c.digits), c.expected)
            << c.value << " " << std::setprecision(17) << c.other << " " << c.digits;
    EXPECT_TRUE(kaxNumber(3).Equal(kaxNumber(3), 2));
    EXPECT_FALSE(kaxNumber(3).Equal(kaxNumber(4), 0));
}

TEST(Number, Prints)
{
    kaxNumber f(0.1f), n(-5);
    // The float 0.1f is widened to double before it is held, and printing sixteen significant
    // digits makes its rounding error visible.
    EXPECT_EQ(PrintOf(f), "0.1000000014901161");
    EXPECT_EQ(PrintOf(n), "-5");
    EXPECT_EQ(std::string(n.GetSlotCaption().data()), "수치");
    EXPECT_EQ(std::string(n.GetClassName().data()), "kaxNumber");
}

TEST(Number, WritesTheWorkedText)
{
    EXPECT_EQ(WriteText(kaxNumber(12), 1), "\n\t<NUM>12 \n\t</NUM>");
    // MODE is written for a real number and left out for an integer. Its presence carries the
    // meaning, not its text: "false" here and "yes" in the reading test both stand for a real
    // number.
    EXPECT_EQ(WriteText(kaxNumber(2.5), 1), "\n\t<NUM MODE=\"false\">2.5 \n\t</NUM>");
}

TEST(Number, ReadsByMode)
{
    auto r = ReadAs<kaxNumber>("<NUM MODE=\"yes\">3 </NUM>");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsDECimal());
    EXPECT_DOUBLE_EQ(static_cast<double>(*r), 3.0);

    auto i = ReadAs<kaxNumber>("<num>3 </num>");
    ASSERT_TRUE(i);
    EXPECT_FALSE(i->IsDECimal());
    EXPECT_EQ(static_cast<int>(*i), 3);

    // Content that is not a number does not fail the element: an object still comes back, an
    // integer holding 0.
    auto junk = ReadAs<kaxNumber>("<NUM>abc </NUM>");
    ASSERT_TRUE(junk);
    EXPECT_FALSE(junk->IsDECimal());
    EXPECT_EQ(static_cast<int>(*junk), 0);
}

TEST(Number, RoundTripsKeepTheMode)
{
    for (kaxNumber const &n : {kaxNumber(-17), kaxNumber(0.1), kaxNumber(1e300), kaxNumber(INT_MIN)}) {
        auto back = ReadAs<kaxNumber>(WriteText(n));
        ASSERT_TRUE(back);
        // The mode needs its own check because == ignores it: an integer 1 equals a real 1.0.
        EXPECT_EQ(back->IsDECimal(), n.IsDECimal());
        EXPECT_TRUE(*back == n);
    }
}

} // namespace
