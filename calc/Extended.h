#pragma once

#include <cmath>
#include <limits>

#include "calc/Exceptions.h"

namespace calc {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the calculation needs the 80-bit extended format (64-bit significand)");

// An extended-precision value whose arithmetic fails instead of producing an infinity or a
// NaN. Intermediate results stay extended; Store() is the one place a value becomes a double.
class Ext {
  public:
    constexpr Ext() = default;
    constexpr Ext(long double v) : m_value(v) {}
    constexpr Ext(double v) : m_value(v) {}
    constexpr Ext(int v) : m_value(v) {}
    constexpr Ext(long long v) : m_value(static_cast<long double>(v)) {}
    constexpr Ext(long v) : m_value(static_cast<long double>(v)) {}

    long double Value() const { return m_value; }

    // Rounds to double; a value beyond the double range is an overflow.
    double Store() const {
        const double d = static_cast<double>(m_value);
        if (std::isinf(d)) {
            throw EOverflow();
        }
        return d;
    }

    friend Ext operator+(Ext a, Ext b) { return Checked(a.m_value + b.m_value); }
    friend Ext operator-(Ext a, Ext b) { return Checked(a.m_value - b.m_value); }
    friend Ext operator*(Ext a, Ext b) { return Checked(a.m_value * b.m_value); }
    friend Ext operator/(Ext a, Ext b) {
        if (b.m_value == 0.0L) {
            if (a.m_value == 0.0L) {
                throw EInvalidOp();
            }
            throw EZeroDivide();
        }
        return Checked(a.m_value / b.m_value);
    }
    friend bool operator<(Ext a, Ext b) { return a.m_value < b.m_value; }

  private:
    static Ext Checked(long double r) {
        if (std::isnan(r)) {
            throw EInvalidOp();
        }
        if (std::isinf(r)) {
            throw EOverflow();
        }
        return Ext(r);
    }

    long double m_value = 0.0L;
};

}  // namespace calc
