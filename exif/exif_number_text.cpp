#include "exif/exif_number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace galerie {

namespace {

// Significant decimal digits kept before the final rounding.
constexpr int kSignificantDigits = 18;

}  // namespace

std::string FormatFixedRounded(long double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0) return {};
    // "%.17Le" gives the 18 significant digits, rounded to nearest, and the exponent.
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.*Le", kSignificantDigits - 1, value);

    const char* p = scientific;
    const bool negative = (*p == '-');
    if (negative) ++p;
    std::string digits;  // the 18 significant digits, the first before the point
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;

    // The value times 10^decimals, as the decimal integer of its first `kept` digits.
    const int kept = exponent + 1 + decimals;
    std::string scaled;
    if (kept > 0) {
        scaled = digits.substr(0, static_cast<std::size_t>(std::min(kept, kSignificantDigits)));
        if (kept > kSignificantDigits) scaled.append(static_cast<std::size_t>(kept - kSignificantDigits), '0');
    }
    const bool roundUp = kept >= 0 && kept < kSignificantDigits && digits[static_cast<std::size_t>(kept)] >= '5';
    if (roundUp) {
        int i = static_cast<int>(scaled.size()) - 1;
        for (; i >= 0 && scaled[static_cast<std::size_t>(i)] == '9'; --i) scaled[static_cast<std::size_t>(i)] = '0';
        if (i >= 0)
            ++scaled[static_cast<std::size_t>(i)];
        else
            scaled.insert(scaled.begin(), '1');
    }

    // Leading zeros so that at least one digit stands before the point, then drop the extra ones.
    const std::size_t minLength = static_cast<std::size_t>(decimals) + 1;
    if (scaled.size() < minLength) scaled.insert(0, minLength - scaled.size(), '0');
    std::size_t firstDigit = 0;
    while (firstDigit + minLength < scaled.size() && scaled[firstDigit] == '0') ++firstDigit;
    std::string whole = scaled.substr(firstDigit, scaled.size() - firstDigit - static_cast<std::size_t>(decimals));
    std::string fraction = scaled.substr(scaled.size() - static_cast<std::size_t>(decimals));

    std::string text;
    const bool isZero =
        whole.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
    if (negative && !isZero) text += '-';
    text += whole;
    if (decimals > 0) text += '.' + fraction;
    return text;
}

}  // namespace galerie
