#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vyp {

__extension__ typedef __int128 Int128;

// Raised when a Decimal operation would leave the 128-bit range.
class DecimalOverflow : public std::overflow_error {
  public:
    using std::overflow_error::overflow_error;
};

// An exact decimal number: an unscaled 128-bit integer and the number of digits
// after the decimal point it was written with. 1234.50 keeps its two places;
// comparisons are numeric, so 0 == 0.00, and never fail. Arithmetic that would leave the
// range throws DecimalOverflow.
class Decimal {
  public:
    Decimal() = default;
    Decimal(long long value) : unscaled_(value) {}  // NOLINT: implicit from integers is intended
    static Decimal from_unscaled(Int128 unscaled, int scale);

    // Reads an optional sign, digits, and optionally "." and digits. Nothing else.
    static std::optional<Decimal> parse(std::string_view text);

    Int128 unscaled() const { return unscaled_; }
    int scale() const { return scale_; }
    int sign() const { return unscaled_ < 0 ? -1 : (unscaled_ > 0 ? 1 : 0); }
    bool is_zero() const { return unscaled_ == 0; }
    bool is_negative() const { return unscaled_ < 0; }

    Decimal operator-() const;
    Decimal abs() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

    // Same value written with `places` digits after the point (only ever adds digits).
    Decimal with_scale_at_least(int places) const;
    // Half-even rounding to `places` (0 or more) digits after the point.
    Decimal round_half_even(int places) const;
    // Drops digits beyond `places` (0 or more; towards zero).
    Decimal truncate(int places) const;
    // The value in whole hundredths, truncated towards zero.
    Int128 hundredths_truncated() const;

    // Plain notation: "-" only for negatives, "." as point, all scale digits kept.
    std::string to_string() const;

    // Exact powers of ten within the 128-bit range.
    static Int128 pow10(int exponent);

  private:
    Int128 unscaled_ = 0;
    int scale_ = 0;
};

std::string int128_to_string(Int128 value);

}  // namespace vyp
