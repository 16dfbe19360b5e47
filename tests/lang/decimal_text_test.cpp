// The text of a decimal: printf's "%.15g" with ".0" after a whole number, for every kind of
// double (whole, fractional, tiny, huge, subnormal, negative zero, inf and nan).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "lang/mold.h"

namespace {

std::string expected_text(double d) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.15g", d);
    std::string text = buffer;
    // Any of these characters shows that the text is not a bare whole number: a point, an
    // exponent, or the letters of nan and inf. So 100.0 prints as "100" and becomes "100.0", while
    // 1e15 prints as "1e+15" and stays as it is.
    if (text.find_first_of(".eni") == std::string::npos) text += ".0";
    return text;
}

std::string decimal(double d) {
    char buffer[DECIMAL_TEXT_SIZE];
    size_t n = decimal_text(d, buffer);
    // The returned length must leave out the terminating zero, which has to be there for strlen to
    // stop.
    EXPECT_EQ(n, strlen(buffer));
    return std::string(buffer, n);
}

}  // namespace

TEST(DecimalText, AgreesWithPrintf) {
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1.5, 2.5, 1e14, 1e15, 1e16, 123456789012345678.0,
                               1e-4, 1e-5, 0.000123456789012345678, 9.999999999999999e22, 1e308, -1e-308,
                               5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::nan(""), -std::nan(""), 0.30000000000000004, 100.0, 1e21, 3.0e-7};
    // Comparing texts instead of numbers lets nan match itself and keeps -0.0 apart from 0.0.
    for (double d : specials) EXPECT_EQ(decimal(d), expected_text(d)) << d;
}

TEST(DecimalText, AgreesWithPrintfOnRandomDoubles) {
    // The fixed seed repeats the same sequence on every run, so the index i in a failure message
    // leads back to its doubles.
    std::mt19937_64 bits(20261214);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    for (int i = 0; i < 200000; i++) {
        uint64_t raw = bits();
        double any;
        memcpy(&any, &raw, sizeof any);  // every bit pattern, nans included
        double scaled = mantissa(bits) * std::pow(10.0, exponent(bits));
        // Rounding gives whole numbers on both sides of the switch to exponent form, and zeros of
        // either sign when the scaled value is small.
        double whole = std::round(scaled);
        for (double d : {any, scaled, whole}) ASSERT_EQ(decimal(d), expected_text(d)) << i;
    }
}
