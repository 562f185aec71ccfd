#pragma once
// One implementation of the elementary functions on every platform. The C libraries differ in the
// last bit of sinf, powf and the like (glibc natively, musl in the browser), and a match is
// sensitive to that bit: the physics and the game call them every step. These are plain IEEE
// double arithmetic (no fused multiply-add, no table of the platform's), so every platform gets
// the same bits; PortableMath.cpp also puts them under the C library's float names (sinf, cosf,
// ...) for the whole program, the physics library included.
namespace bb::pmath {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Atan(double x);
double Atan2(double y, double x);
double Asin(double x);
double Acos(double x);
double Exp(double x);
double Log(double x);
double Pow(double x, double y);

} // namespace bb::pmath
