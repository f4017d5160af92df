// The float trigonometry of the whole program: sinf, cosf, sincosf, tanf,
// atanf, atan2f, asinf and acosf are defined here, so that the engine, the
// game and Box2D (whose rotations call sinf and cosf every solver pass) get
// the same bits on every build. The C libraries differ in the last bit of
// these functions (glibc against the browser build's libc, measured on two
// million arguments each), and a last bit is enough for a game to play out
// otherwise after a minute. The definitions here take the place of the C
// library's in every program linked with the engine.
//
// Each works in double precision on plain IEEE operations (no library call,
// no fused multiply-add: this file is compiled with -ffp-contract=off) and
// rounds once to float: within one float ulp of the exact value, and the
// same on every IEEE machine. The double functions (sin, cos, ...) stay the
// C library's: no simulation result depends on them.

// No <cmath> here: its declarations of these functions carry each C
// library's own attributes. The few operations needed are the compiler's.
#include <cstdint>

namespace {

double Fabs(double v) { return __builtin_fabs(v); }
bool IsNan(double v) { return __builtin_isnan(v); }
bool IsInf(double v) { return __builtin_isinf(v); }
bool SignBit(double v) { return __builtin_signbit(v); }
double Sqrt(double v) { return __builtin_sqrt(v); }  // exact (IEEE) on every machine

// pi/2 in two parts, the first with 25 significant bits, so that n * PIO2_1
// is exact for |n| < 2^28; and 2/pi.
constexpr double PIO2_1 = 1.57079631090164184570e+00;
constexpr double PIO2_1T = 1.58932547735281966916e-08;
constexpr double INV_PIO2 = 6.36619772367581382433e-01;
constexpr double PI = 3.14159265358979311600e+00;
constexpr double PI_2 = 1.57079632679489655800e+00;
constexpr double PI_6 = 5.23598775598298815658e-01;
constexpr double SQRT3 = 1.73205080756887719318e+00;
constexpr double TAN_PI_12 = 2.67949192431122695760e-01;

// sin and cos of |r| <= pi/4 (a little more after reduction): Taylor terms
// to r^13 and r^14; the first term left out is below 2e-14.
double SinPoly(double r) {
  const double z = r * r;
  return r + r * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                                                            z * (1.0 / 6227020800.0))))));
}
double CosPoly(double r) {
  const double z = r * r;
  return 1 + z * (-1.0 / 2 + z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                                                   z * (1.0 / 479001600 + z * (-1.0 / 87178291200.0)))))));
}

// x = n * pi/2 + r, |r| <= pi/4 (about): r and n mod 4.
int Reduce(double x, double& r) {
  if (Fabs(x) <= 0.7853981633974483) {
    r = x;
    return 0;
  }
  const double t = x * INV_PIO2;
  const double n = static_cast<double>(static_cast<int64_t>(t >= 0 ? t + 0.5 : t - 0.5));
  r = (x - n * PIO2_1) - n * PIO2_1T;
  return static_cast<int>(static_cast<int64_t>(n) & 3);
}

bool Finite(float x) {
  uint32_t u;
  __builtin_memcpy(&u, &x, sizeof u);
  return (u & 0x7f800000u) != 0x7f800000u;
}

// |x| beyond 2^31 * pi/2 is no angle any game turns to: its sine is taken
// of the nearest multiple of 2 pi instead, which every build agrees on.
constexpr double MAX_REDUCED = 3.3e9;

void SinCos(float x, double& s, double& c) {
  double r;
  const double dx = Fabs(static_cast<double>(x)) > MAX_REDUCED ? 0.0 : static_cast<double>(x);
  const int q = Reduce(dx, r);
  const double sr = SinPoly(r), cr = CosPoly(r);
  switch (q) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
  }
}

// atan of 0 <= t <= tan(pi/12): the Taylor series to t^21 (the first term
// left out is below 1e-13 of the result).
double AtanSmall(double t) {
  const double z = t * t;
  double sum = 1.0 / 21;
  for (int k = 19; k >= 1; k -= 2) sum = 1.0 / k - z * sum;
  return t * sum;
}

// atan of t >= 0.
double AtanPositive(double t) {
  bool inverted = false;
  if (t > 1) {
    t = 1 / t;
    inverted = true;
  }
  double a;
  if (t > TAN_PI_12) a = PI_6 + AtanSmall((t * SQRT3 - 1) / (t + SQRT3));
  else a = AtanSmall(t);
  return inverted ? PI_2 - a : a;
}

double Atan2(double y, double x) {
  const double ax = Fabs(x), ay = Fabs(y);
  double a;
  if (IsInf(ax) || IsInf(ay)) {
    if (IsInf(ax) && IsInf(ay)) a = PI / 4;
    else a = IsInf(ay) ? PI_2 : 0;
  } else if (ax == 0) {
    a = ay == 0 ? 0 : PI_2;
  } else if (ay <= ax) {
    a = AtanPositive(ay / ax);
  } else {
    a = PI_2 - AtanPositive(ax / ay);
  }
  if (SignBit(x)) a = (IsInf(ax) && IsInf(ay)) ? 3 * PI / 4 : PI - a;
  return SignBit(y) ? -a : a;
}

// The float sine and cosine of a finite x, remembered for the angles asked
// most recently. A physics step asks for the same angles again and again
// (a body's angle when the step moves it, again as the next step's start
// pose, again when the game places a body that did not turn), so most calls
// find their angle here. The results are those of SinCos rounded to float,
// looked up by the argument's bits: the same bits as computing them again.
// One table per thread (the mixer may ask too); a key that is a NaN's bits
// marks an empty slot, as no NaN is ever looked up.
struct SinCosMemo {
  struct Slot {
    uint32_t key;
    float s, c;
  };
  static constexpr uint32_t BITS = 8;
  static constexpr uint32_t EMPTY = 0x7fc00001u;
  Slot slots[1u << BITS];
};
constinit thread_local SinCosMemo memo = [] {
  SinCosMemo m{};
  for (SinCosMemo::Slot& slot : m.slots) slot = {SinCosMemo::EMPTY, 0, 0};
  return m;
}();

// sin x (x itself where |x| < 1e-4: sin x = x - x^3/6 is within half an ulp
// of it) and cos x of a finite x.
inline void FiniteSinCos(float x, float& sf, float& cf) {
  uint32_t key;
  __builtin_memcpy(&key, &x, sizeof key);
  SinCosMemo::Slot& slot = memo.slots[(key * 0x9e3779b1u) >> (32 - SinCosMemo::BITS)];
  if (slot.key == key) {
    sf = slot.s;
    cf = slot.c;
    return;
  }
  double s, c;
  SinCos(x, s, c);
  sf = Fabs(x) < 1e-4f ? x : static_cast<float>(s);
  cf = static_cast<float>(c);
  slot = {key, sf, cf};
}

}  // namespace

extern "C" {

float sinf(float x) {
  if (!Finite(x)) return x - x;
  float s, c;
  FiniteSinCos(x, s, c);
  return s;
}

float cosf(float x) {
  if (!Finite(x)) return x - x;
  float s, c;
  FiniteSinCos(x, s, c);
  return c;
}

void sincosf(float x, float* sp, float* cp) {
  if (!Finite(x)) {
    *sp = *cp = x - x;
    return;
  }
  FiniteSinCos(x, *sp, *cp);
}

float tanf(float x) {
  if (!Finite(x)) return x - x;
  if (Fabs(x) < 1e-4f) return x;
  double s, c;
  SinCos(x, s, c);
  return static_cast<float>(s / c);
}

float atan2f(float y, float x) {
  if (IsNan(x) || IsNan(y)) return x + y;
  return static_cast<float>(Atan2(y, x));
}

float atanf(float t) {
  if (IsNan(t)) return t;
  if (Fabs(t) < 1e-4f) return t;
  const double a = AtanPositive(Fabs(static_cast<double>(t)));
  return static_cast<float>(SignBit(t) ? -a : a);
}

float asinf(float v) {
  const double d = v;
  if (!(Fabs(d) <= 1)) return (v - v) / (v - v);
  if (Fabs(v) < 1e-4f) return v;
  return static_cast<float>(Atan2(d, Sqrt((1 - d) * (1 + d))));
}

float acosf(float v) {
  const double d = v;
  if (!(Fabs(d) <= 1)) return (v - v) / (v - v);
  return static_cast<float>(Atan2(Sqrt((1 - d) * (1 + d)), d));
}

}  // extern "C"
