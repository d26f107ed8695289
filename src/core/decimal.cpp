/*
 * Does exact decimal arithmetic on a 128-bit integer paired with a count of decimal places. Values
 * of different scales are first raised to the larger one, then added or subtracted as integers.
 * Results pass through from_unscaled, which keeps the scale between 0 and 36. Leaving the range
 * throws DecimalOverflow, except that parse returns nothing and comparison works out the answer
 * another way.
 */
#include "core/decimal.h"

#include <algorithm>

namespace vyp {

namespace {

// Keeps the difference of two scales within what pow10 can deliver, and leaves room for the
// doubled remainder in round_half_even.
constexpr int kMaxScale = 36;
// The 128-bit range, built without ever shifting into the sign bit.
constexpr Int128 kMax = ((Int128{1} << 126) - 1) * 2 + 1;
constexpr Int128 kMin = -kMax - 1;

// The builtins report overflow instead of causing it; plain signed overflow would be undefined
// behaviour.
Int128 checked_mul(Int128 a, Int128 b) {
    Int128 result;
    if (__builtin_mul_overflow(a, b, &result)) {
        throw DecimalOverflow("decimal overflow");
    }
    return result;
}

Int128 checked_add(Int128 a, Int128 b) {
    Int128 result;
    if (__builtin_add_overflow(a, b, &result)) {
        throw DecimalOverflow("decimal overflow");
    }
    return result;
}

Int128 checked_sub(Int128 a, Int128 b) {
    Int128 result;
    if (__builtin_sub_overflow(a, b, &result)) {
        throw DecimalOverflow("decimal overflow");
    }
    return result;
}

void check_places(int places) {
    // Fewer than zero places would divide by more than the rounding arithmetic can hold.
    if (places < 0) {
        throw DecimalOverflow("decimal scale out of range");
    }
}

// Expects `scale` to be no smaller than the value's own, otherwise pow10 throws. 1.5 at scale 3
// gives 15 * 100 = 1500.
Int128 rescaled(const Decimal& d, int scale) {
    return checked_mul(d.unscaled(), Decimal::pow10(scale - d.scale()));
}

}  // namespace

Int128 Decimal::pow10(int exponent) {
    // 10^38 still fits below 2^127, about 1.7 * 10^38, and 10^39 does not, so the loop needs no
    // check of its own.
    if (exponent < 0 || exponent > 38) {
        throw DecimalOverflow("decimal overflow");
    }
    Int128 result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

Decimal Decimal::from_unscaled(Int128 unscaled, int scale) {
    if (scale < 0 || scale > kMaxScale) {
        throw DecimalOverflow("decimal scale out of range");
    }
    Decimal d;
    d.unscaled_ = unscaled;
    d.scale_ = scale;
    return d;
}

// "-12.50" gathers 1250 with scale 2 and is negated at the end. Digits build up as a positive
// number, so that negation cannot overflow.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    Int128 value = 0;
    int digits_before = 0;
    int scale = 0;
    auto take_digit = [&](char c) -> bool {
        Int128 next;
        if (__builtin_mul_overflow(value, 10, &next) ||
            __builtin_add_overflow(next, c - '0', &next)) {
            return false;
        }
        value = next;
        return true;
    };
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (!take_digit(text[pos])) {
            return std::nullopt;
        }
        ++digits_before;
        ++pos;
    }
    // A digit is required before the point, so ".5" and a lone sign are refused; the check further
    // down refuses "5." in the same way.
    if (digits_before == 0) {
        return std::nullopt;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (!take_digit(text[pos])) {
                return std::nullopt;
            }
            ++scale;
            ++pos;
        }
        if (scale == 0 || scale > kMaxScale) {
            return std::nullopt;
        }
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return from_unscaled(negative ? -value : value, scale);
}

Decimal Decimal::operator-() const {
    // The most negative value has no positive counterpart.
    if (unscaled_ == kMin) {
        throw DecimalOverflow("decimal overflow");
    }
    return from_unscaled(-unscaled_, scale_);
}

Decimal Decimal::abs() const {
    return is_negative() ? -*this : *this;
}

// The sum takes the larger scale: 1.5 + 0.25 is 150 + 25 = 175 at scale 2, or 1.75.
Decimal operator+(const Decimal& a, const Decimal& b) {
    const int scale = std::max(a.scale_, b.scale_);
    return Decimal::from_unscaled(checked_add(rescaled(a, scale), rescaled(b, scale)), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    // Subtracted directly, not as a + (-b): -b alone may be out of range when the
    // difference is not.
    const int scale = std::max(a.scale_, b.scale_);
    return Decimal::from_unscaled(checked_sub(rescaled(a, scale), rescaled(b, scale)), scale);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    // Settling different signs here means that below both values share a sign, which the overflow
    // branch relies on.
    if (a.sign() != b.sign()) {
        return a.sign() <=> b.sign();
    }
    if (a.scale_ == b.scale_) {
        return a.unscaled_ <=> b.unscaled_;
    }
    // Comparing never fails: when the value with fewer places cannot be brought to the
    // other's scale, it lies further from zero than anything of that scale.
    const bool a_fewer = a.scale_ < b.scale_;
    const Decimal& fewer = a_fewer ? a : b;
    const Decimal& more = a_fewer ? b : a;
    Int128 raised;
    std::strong_ordering fewer_vs_more = std::strong_ordering::equal;
    if (__builtin_mul_overflow(fewer.unscaled_, Decimal::pow10(more.scale_ - fewer.scale_),
                               &raised)) {
        fewer_vs_more =
            fewer.is_negative() ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
        fewer_vs_more = raised <=> more.unscaled_;
    }
    // The result was worked out from the side with fewer places; comparing 0 with it turns it
    // round. For 1.95 against 2, 200 > 195 gives greater, reversed to less.
    return a_fewer ? fewer_vs_more : 0 <=> fewer_vs_more;
}

bool operator==(const Decimal& a, const Decimal& b) {
    return (a <=> b) == std::strong_ordering::equal;
}

Decimal Decimal::with_scale_at_least(int places) const {
    if (places <= scale_) {
        return *this;
    }
    return from_unscaled(rescaled(*this, places), places);
}

Decimal Decimal::truncate(int places) const {
    check_places(places);
    if (places >= scale_) {
        return *this;
    }
    // Integer division drops the remainder towards zero, so -1.29 to one place is -1.2.
    return from_unscaled(unscaled_ / pow10(scale_ - places), places);
}

Decimal Decimal::round_half_even(int places) const {
    check_places(places);
    if (places >= scale_) {
        return with_scale_at_least(places);
    }
    const Int128 divisor = pow10(scale_ - places);
    Int128 quotient = unscaled_ / divisor;
    const Int128 remainder = unscaled_ % divisor;
    const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    // Taken from the value, as the quotient may already be 0: -0.7 to no places gives 0, then -1.
    const int direction = unscaled_ < 0 ? -1 : 1;
    // An exact half moves only an odd quotient: to two places 2.345 stays at 2.34, while 2.355
    // goes from 235 to 236.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0)) {
        quotient += direction;
    }
    return from_unscaled(quotient, places);
}

Int128 Decimal::hundredths_truncated() const {
    if (scale_ <= 2) {
        return checked_mul(unscaled_, pow10(2 - scale_));
    }
    return unscaled_ / pow10(scale_ - 2);
}

// Takes digits from the remainder without negating the value first, since the lowest 128-bit
// number has no positive form.
std::string int128_to_string(Int128 value) {
    if (value == 0) {
        return "0";
    }
    const bool negative = value < 0;
    std::string digits;
    while (value != 0) {
        const int digit = static_cast<int>(value % 10);
        digits.push_back(static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    }
    if (negative) {
        digits.push_back('-');
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string Decimal::to_string() const {
    std::string digits = int128_to_string(unscaled_);
    const bool negative = unscaled_ < 0;
    if (negative) {
        digits.erase(0, 1);
    }
    std::string out = negative ? "-" : "";
    if (scale_ > 0) {
        const std::size_t scale = static_cast<std::size_t>(scale_);
        // Pads with zeros until one digit stands before the point: -5 at scale 2 becomes "005" and
        // prints as "-0.05".
        if (digits.size() <= scale) {
            digits = std::string(scale + 1 - digits.size(), '0') + digits;
        }
        out += digits.substr(0, digits.size() - scale);
        out += '.';
        out += digits.substr(digits.size() - scale);
    } else {
        out += digits;
    }
    return out;
}

}  // namespace vyp
