#include "engine/compat/PortableMath.h"

#include <cmath>
#include <initializer_list>
#include <limits>

// Built without contraction: a fused multiply-add where one platform has it would change bits.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace bb::pmath {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 in two parts (Cody and Waite): the first has 33 bits, so k * it is exact for the k that game
// arguments give; the second is the rest.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050650619224932e-11;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// sin and cos of r in [-pi/4, pi/4]: Taylor series to r^21 and r^20 (error below 1e-22).
double SinKernel(double r) {
    const double z = r * r;
    double p = 1.0 / 51090942171709440000.0;
    for (double c : {-1.0 / 121645100408832000.0, 1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0,
                     -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0})
        p = p * z + c;
    return r + r * z * p;
}
double CosKernel(double r) {
    const double z = r * r;
    double p = 1.0 / 2432902008176640000.0;
    for (double c : {-1.0 / 6402373705728000.0, 1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0,
                     -1.0 / 3628800.0, 1.0 / 40320.0, -1.0 / 720.0, 1.0 / 24.0, -1.0 / 2.0})
        p = p * z + c;
    return 1.0 + z * p;
}

// r = x - k pi/2 with |r| <= pi/4 (about); returns k mod 4.
int Reduce(double x, double& r) {
    const double k = std::nearbyint(x * kTwoOverPi);
    r = (x - k * kHalfPi1) - k * kHalfPi2;
    // k is a whole number; below 2^52 its last two bits are k mod 4 (two's complement gives the
    // positive residue for negative k too), which is what fmod gives, at a fraction of its cost.
    if (std::fabs(k) < 4503599627370496.0) return static_cast<int>(static_cast<long long>(k) & 3);
    const double q = std::fmod(k, 4.0);
    return static_cast<int>(q < 0 ? q + 4 : q);
}

// atan of t in [0, 1].
double AtanKernel(double t) {
    // atan t = pi/6 + atan((t sqrt3 - 1) / (sqrt3 + t)) brings t below tan(pi/12) ~ 0.268.
    constexpr double kTanPi12 = 2.67949192431122696e-01;
    constexpr double kSqrt3 = 1.73205080756887719318e+00;
    constexpr double kPi6 = 5.23598775598298815658e-01;
    double base = 0;
    if (t > kTanPi12) {
        t = (t * kSqrt3 - 1.0) / (kSqrt3 + t);
        base = kPi6;
    }
    // Series t - t^3/3 + t^5/5 ... to t^33 (|t| <= 0.268: error below 1e-20).
    const double z = t * t;
    double p = 0;
    for (int n = 33; n >= 3; n -= 2)
        p = p * z + ((n / 2) % 2 ? -1.0 : 1.0) / n;
    return base + (t + t * z * p);
}

} // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return kNan;
    if (x == 0) return x; // keeps the sign of zero
    double r;
    switch (Reduce(x, r)) {
    case 0:
        return SinKernel(r);
    case 1:
        return CosKernel(r);
    case 2:
        return -SinKernel(r);
    default:
        return -CosKernel(r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return kNan;
    if (x == 0) return 1.0; // what the kernel gives; bodies that do not turn ask for it every step
    double r;
    switch (Reduce(x, r)) {
    case 0:
        return CosKernel(r);
    case 1:
        return -SinKernel(r);
    case 2:
        return -CosKernel(r);
    default:
        return SinKernel(r);
    }
}

double Tan(double x) {
    return Sin(x) / Cos(x);
}

double Atan(double x) {
    if (std::isnan(x) || x == 0) return x;
    const double a = std::fabs(x);
    const double v = a <= 1.0 ? AtanKernel(a) : kHalfPi - AtanKernel(1.0 / a);
    return x < 0 ? -v : v;
}

double Atan2(double y, double x) {
    // Zeros, infinities and NaNs: the exact answers the C standard lists (the same everywhere).
    if (!std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0) return std::atan2(y, x);
    const double a = Atan(std::fabs(y / x));
    const double v = x > 0 ? a : kPi - a;
    return y < 0 ? -v : v;
}

double Asin(double x) {
    if (std::isnan(x) || std::fabs(x) > 1) return kNan;
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
    if (std::isnan(x) || std::fabs(x) > 1) return kNan;
    if (x == 1) return 0;
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0;
    const double k = std::nearbyint(x * kInvLn2);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo; // |r| <= ln2/2
    // Taylor to r^17 (error below 1e-20 on |r| <= 0.347).
    double p = 1.0 / 355687428096000.0;
    for (double c : {1.0 / 20922789888000.0, 1.0 / 1307674368000.0, 1.0 / 87178291200.0, 1.0 / 6227020800.0,
                     1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0,
                     1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0})
        p = p * r + c;
    // Scaled in two halves so that neither factor overflows or goes subnormal on the way.
    const int e = static_cast<int>(k);
    return std::ldexp(std::ldexp(p, e / 2), e - e / 2);
}

double Log(double x) {
    if (std::isnan(x) || x < 0) return kNan;
    if (x == 0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    int e;
    double m = std::frexp(x, &e); // x = m 2^e, m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2;
        --e;
    }
    // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| <= 0.1716: series to s^27 (error below 1e-21).
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = 0;
    for (int n = 27; n >= 3; n -= 2)
        p = p * z + 1.0 / n;
    const double logM = 2.0 * s + 2.0 * s * z * p;
    return (e * kLn2Hi + logM) + e * kLn2Lo;
}

double Pow(double x, double y) {
    if (y == 0 || x == 1) return 1;
    if (std::isnan(x) || std::isnan(y)) return kNan;
    // Zeros and infinities: the C standard's exact answers.
    if (!std::isfinite(x) || !std::isfinite(y) || x == 0) return std::pow(x, y);
    // Small whole powers by squaring: exact where the result is representable.
    if (std::nearbyint(y) == y && std::fabs(y) <= 64) {
        double result = 1, base = x;
        for (int n = static_cast<int>(std::fabs(y)); n > 0; n >>= 1, base *= base)
            if (n & 1) result *= base;
        return y < 0 ? 1.0 / result : result;
    }
    // Otherwise exp(y log x): the error grows with |y log x| (a few dozen units in the last place
    // of a double at most for the game's arguments, far below a float's).
    if (x > 0) return Exp(y * Log(x));
    if (std::nearbyint(y) != y) return kNan;
    const double v = Exp(y * Log(-x));
    return std::fmod(std::fabs(y), 2.0) == 1.0 ? -v : v;
}

} // namespace bb::pmath

// The C library's float functions, for the whole program: the physics library's btSin, btPow and
// the rest call these, as does the game's own float maths through <cmath>. Each is the double
// result rounded once to float.
extern "C" {
float sinf(float x) {
    return static_cast<float>(bb::pmath::Sin(x));
}
float cosf(float x) {
    return static_cast<float>(bb::pmath::Cos(x));
}
void sincosf(float x, float* s, float* c) {
    *s = static_cast<float>(bb::pmath::Sin(x));
    *c = static_cast<float>(bb::pmath::Cos(x));
}
float tanf(float x) {
    return static_cast<float>(bb::pmath::Tan(x));
}
float atanf(float x) {
    return static_cast<float>(bb::pmath::Atan(x));
}
float atan2f(float y, float x) {
    return static_cast<float>(bb::pmath::Atan2(y, x));
}
float asinf(float x) {
    return static_cast<float>(bb::pmath::Asin(x));
}
float acosf(float x) {
    return static_cast<float>(bb::pmath::Acos(x));
}
float expf(float x) {
    return static_cast<float>(bb::pmath::Exp(x));
}
float logf(float x) {
    return static_cast<float>(bb::pmath::Log(x));
}
float powf(float x, float y) {
    return static_cast<float>(bb::pmath::Pow(x, y));
}
}
