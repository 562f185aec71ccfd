/*
 * Holds the pmath functions to the C library in three ways: sampled error in units in the last
 * place, fixed results at special arguments, and bit-equal results from the float overloads in
 * std. The first test tolerates a small error that each case sets for itself, while the float test
 * accepts none.
 */
#include "engine/compat/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace pm = bb::pmath;

namespace {

// Within a few units in the last place of the C library's double answer, over the ranges game
// arguments take (and some beyond).
TEST(PortableMath, AgreesWithTheCLibraryToTheLastBits) {
    struct Case {
        const char* name;
        std::function<double(double)> ours, libm;
        double lo, hi;
        // Cases that name no budget get 4, and the pow cases set 64. At x = 0.5 and y = 50 the
        // product y log x is about -34.7, so some 35 units may be lost; at x = 100 and y = 2.4 it
        // is about 11.
        double ulps = 4; // pow through exp(y log x) loses about |y log x| units
    };
    const std::vector<Case> cases = {
        {"sin", pm::Sin, [](double x) { return std::sin(x); }, -1000, 1000},
        {"cos", pm::Cos, [](double x) { return std::cos(x); }, -1000, 1000},
        {"tan", pm::Tan, [](double x) { return std::tan(x); }, -1.5, 1.5},
        {"atan", pm::Atan, [](double x) { return std::atan(x); }, -50, 50},
        {"asin", pm::Asin, [](double x) { return std::asin(x); }, -1, 1},
        {"acos", pm::Acos, [](double x) { return std::acos(x); }, -1, 1},
        {"exp", pm::Exp, [](double x) { return std::exp(x); }, -700, 700},
        {"log", pm::Log, [](double x) { return std::log(x); }, 1e-300, 1e300},
        {"pow 2.4", [](double x) { return pm::Pow(x, 2.4); }, [](double x) { return std::pow(x, 2.4); }, 0, 100, 64},
        {"pow 50", [](double x) { return pm::Pow(x, 50); }, [](double x) { return std::pow(x, 50); }, 0.5, 1, 64},
        {"pow 1/0.02", [](double x) { return pm::Pow(x, 50.5); }, [](double x) { return std::pow(x, 50.5); }, 0.5, 1,
         64},
        {"atan2 x=-3", [](double y) { return pm::Atan2(y, -3); }, [](double y) { return std::atan2(y, -3); }, -9, 9},
    };
    for (const auto& c : cases) {
        double worst = 0;
        for (int i = 0; i <= 20000; ++i) {
            // The log samples are spaced evenly by exponent, from 1e-300 through 1 at i = 10000 to
            // 1e300. Even steps between those bounds would be 5e295 wide and skip nearly all
            // magnitudes. The other cases step linearly, with both ends included.
            const double x = c.name == std::string("log") ? std::pow(10.0, -300 + 600.0 * i / 20000)
                                                          : c.lo + (c.hi - c.lo) * i / 20000.0;
            const double want = c.libm(x), got = c.ours(x);
            // One unit is the gap from the expected value to the next double above it. The floor
            // matters where the expected value is 0, as for sin at i = 10000: the gap there is
            // about 4.9e-324, and a negligible difference would count as a huge error.
            const double ulp = std::max(std::fabs(std::nextafter(want, INFINITY) - want), 1e-300);
            worst = std::max(worst, std::fabs(got - want) / ulp);
        }
        EXPECT_LE(worst, c.ulps) << c.name << ": off by " << worst << " units in the last place";
    }
}

TEST(PortableMath, SpecialValuesAsTheCStandardHasThem) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(pm::Sin(inf)));
    EXPECT_TRUE(std::isnan(pm::Cos(-inf)));
    EXPECT_TRUE(std::isnan(pm::Asin(1.5)));
    EXPECT_TRUE(std::isnan(pm::Log(-1)));
    // A negative base has a real power only for whole exponents, hence NaN here but -8 and 4 for
    // the exponents 3 and 2 below.
    EXPECT_TRUE(std::isnan(pm::Pow(-2, 0.5)));
    EXPECT_EQ(pm::Log(0), -inf);
    // Doubles end near e^709.8 at the top and e^-745 at the bottom, so these two arguments must
    // overflow to infinity and underflow to zero.
    EXPECT_EQ(pm::Exp(1000), inf);
    EXPECT_EQ(pm::Exp(-1000), 0);
    EXPECT_EQ(pm::Pow(0, -1), inf);
    EXPECT_EQ(pm::Pow(-2, 3), -8);
    EXPECT_EQ(pm::Pow(-2, 2), 4);
    EXPECT_EQ(pm::Pow(7, 0), 1);
    EXPECT_EQ(pm::Acos(1), 0);
    EXPECT_EQ(pm::Atan2(0, -1), std::atan2(0.0, -1.0));
    EXPECT_EQ(pm::Atan2(-0.0, 1), -0.0);
    // Zero and negative zero compare equal, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(pm::Sin(-0.0)));
}

// The program's float functions are these: a float call lands on the portable double, rounded once.
TEST(PortableMath, TheFloatFunctionsOfTheProgramAreThePortableOnes) {
    volatile float x = 0.7853982f, y = 2.4f; // volatile: no folding at compile time
    // The cast selects the float overload. On the right x widens to double without loss, so both
    // sides start from the same argument and must agree exactly.
    EXPECT_EQ(std::sin(static_cast<float>(x)), static_cast<float>(pm::Sin(x)));
    EXPECT_EQ(std::cos(static_cast<float>(x)), static_cast<float>(pm::Cos(x)));
    EXPECT_EQ(std::pow(static_cast<float>(x), static_cast<float>(y)), static_cast<float>(pm::Pow(x, y)));
    EXPECT_EQ(std::atan2(static_cast<float>(y), static_cast<float>(x)), static_cast<float>(pm::Atan2(y, x)));
}

} // namespace
