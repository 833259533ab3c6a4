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
    constexpr Ext(long double v) : v_(v) {}  // NOLINT: numbers enter formulas implicitly
    constexpr Ext(double v) : v_(v) {}       // NOLINT
    constexpr Ext(int v) : v_(v) {}          // NOLINT
    constexpr Ext(long long v) : v_(static_cast<long double>(v)) {}  // NOLINT
    constexpr Ext(long v) : v_(static_cast<long double>(v)) {}       // NOLINT

    long double Value() const { return v_; }

    // Rounds to double; a value beyond the double range is an overflow.
    double Store() const {
        const double d = static_cast<double>(v_);
        if (std::isinf(d)) {
            throw EOverflow();
        }
        return d;
    }

    friend Ext operator+(Ext a, Ext b) { return Checked(a.v_ + b.v_); }
    friend Ext operator-(Ext a, Ext b) { return Checked(a.v_ - b.v_); }
    friend Ext operator*(Ext a, Ext b) { return Checked(a.v_ * b.v_); }
    friend Ext operator/(Ext a, Ext b) {
        if (b.v_ == 0.0L) {
            if (a.v_ == 0.0L) {
                throw EInvalidOp();
            }
            throw EZeroDivide();
        }
        return Checked(a.v_ / b.v_);
    }
    friend bool operator<(Ext a, Ext b) { return a.v_ < b.v_; }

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

    long double v_ = 0.0L;
};

}  // namespace calc
