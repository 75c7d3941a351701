/*
 * Lets plain C++ numbers and slot values mix in expressions: the operators are declared for
 * double, float, int and kaxNumber operands, so a plain operand needs no temporary kaxNumber. The
 * constructor's argument type picks the mode, and the two conversion operators hand the value back
 * as either type. The protected overrides plug the number into the printing, tag conversion and
 * read and write phases that kaxObject defines.
 */
#pragma once
// The value of a numeric slot: a 32-bit integer or a double, with a flag that says which (integer
// or real mode). The mode travels with the value through assignment, arithmetic, copies and the
// scene text ("NUM" element; the attribute MODE marks a real number).
#include <cstdint>

#include "katPool.h"
#include "kaxObject.h"

class kaxNumber : public kaxObject {
    KAX_DECLARE_TYPE(kaxNumber)
public:
    KAT_POOLED_ALLOCATION
    kaxNumber() : m_int(0), m_isInt(true) {}
    kaxNumber(int n) : m_int(n), m_isInt(true) {}
    // Widening a float is exact, so 0.1f is held as about 0.10000000149, not as 0.1.
    kaxNumber(float f) : m_real(static_cast<double>(f)), m_isInt(false) {}
    kaxNumber(double d) : m_real(d), m_isInt(false) {}
    kaxNumber(kaxNumber const &n);
    ~kaxNumber() override;

    StrPtr GetSlotCaption() const override;
    // Runs when the other side is known only as a kaxObject; a kaxNumber operand picks the closer
    // overload below.
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    // Tests the mode, not the value: a number built from 2.0 answers true.
    bool IsDECimal() const { return !m_isInt; }
    bool Equal(kaxNumber const &n, int digits) const;
    bool Equal(float x, int digits) const;
    bool Equal(double x, int digits) const;

    // Both conversions are implicit, so a float target is ambiguous and needs a cast to int or
    // double first.
    virtual operator int() const;
    virtual operator double() const;

    virtual kaxNumber &operator=(double x);
    virtual kaxNumber &operator=(float x);
    virtual kaxNumber &operator=(int x);
    virtual kaxNumber &operator=(kaxNumber const &x);

// CONST is left empty for the arithmetic entries, which makes them non-const members even where
// they return a new number.
#define KAX_NUMBER_FAMILY(RESULT, OP, CONST)                                                       \
    virtual RESULT OP(double x) CONST;                                                             \
    virtual RESULT OP(float x) CONST;                                                              \
    virtual RESULT OP(int x) CONST;                                                                \
    virtual RESULT OP(kaxNumber const &x) CONST;
    KAX_NUMBER_FAMILY(bool, operator==, const)
    KAX_NUMBER_FAMILY(bool, operator!=, const)
    KAX_NUMBER_FAMILY(bool, operator>, const)
    KAX_NUMBER_FAMILY(bool, operator<, const)
    KAX_NUMBER_FAMILY(bool, operator>=, const)
    KAX_NUMBER_FAMILY(bool, operator<=, const)
    KAX_NUMBER_FAMILY(kaxNumber, operator+, )
    KAX_NUMBER_FAMILY(kaxNumber &, operator+=, )
    KAX_NUMBER_FAMILY(kaxNumber &, Add, )
    KAX_NUMBER_FAMILY(kaxNumber, operator-, )
    KAX_NUMBER_FAMILY(kaxNumber &, operator-=, )
    KAX_NUMBER_FAMILY(kaxNumber &, Sub, )
    KAX_NUMBER_FAMILY(kaxNumber, operator*, )
    KAX_NUMBER_FAMILY(kaxNumber &, operator*=, )
    KAX_NUMBER_FAMILY(kaxNumber &, Mul, )
    KAX_NUMBER_FAMILY(kaxNumber, operator/, )
    KAX_NUMBER_FAMILY(kaxNumber &, operator/=, )
    KAX_NUMBER_FAMILY(kaxNumber &, Div, )
#undef KAX_NUMBER_FAMILY

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;
    int onCvtTagToID(StrPtr const &tag) const override;
    StrPtr const &onCvtIDToTag(int id) const override;

    // d as a float when it lies strictly inside the float range, else 0.
    static float _check_double_to_float(double d);

private:
    // The members share storage, so m_isInt must be tested before either is read and set whenever
    // the other is written.
    union {
        int32_t m_int;
        double m_real;
    };
    bool m_isInt;
};
