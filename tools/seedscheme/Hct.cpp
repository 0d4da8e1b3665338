/*
 * Converts between ARGB and hue, chroma and tone, where hue and chroma come from the CAM16 colour
 * model and tone is L*. Forward, fromArgb linearises the channels and takes them through XYZ to
 * cone responses. Back, solveToArgb answers greys directly, then tries findResultByJ for an exact
 * match and otherwise takes the limit of sRGB from bisectToLimit. Both directions share one
 * ViewingConditions object, computed on first use and constant afterwards. Linear RGB, XYZ and
 * luminance run from 0 to 100; hue is in degrees at the interface and in radians inside the
 * solver.
 */
#include "Hct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velqor::seedscheme {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = 3.14159265358979323846;

// The row sums match the D65 white point below: the first row adds up to 0.95047, so linear white
// (100, 100, 100) has X = 95.047.
constexpr Mat3 kSrgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                           {0.2126, 0.7152, 0.0722},
                           {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToCam16Rgb{{{0.401288, 0.650173, -0.051461},
                               {-0.250268, 1.204414, 0.045854},
                               {-0.002079, 0.048952, 0.953127}}};
constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};
// Repeats the middle row of kSrgbToXyz. The two must stay equal, because fromArgb takes luminance
// from the matrix and the solver from here.
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

Vec3 multiply(const Vec3& row, const Mat3& matrix) {
    Vec3 out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = matrix[i][0] * row[0] + matrix[i][1] * row[1] + matrix[i][2] * row[2];
    }
    return out;
}

Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
    return out;
}

Mat3 inverse(const Mat3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 out{};
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return out;
}

double signum(double x) {
    return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
}

// fmod keeps the sign of its argument, so -30 stays negative and needs the added turn to become
// 330; 725 becomes 5.
double sanitizeDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Adding four full turns first keeps fmod's argument positive for angles above -8π, enough for the
// difference of two atan2 results, which is no less than -2π.
double sanitizeRadians(double angle) {
    return std::fmod(angle + kPi * 8, kPi * 2);
}

// sRGB component (0..255) to linear RGB (0..100).
double linearized(int component) {
    const double normalized = component / 255.0;
    if (normalized <= 0.040449936) {
        return normalized / 12.92 * 100.0;
    }
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Linear RGB (0..100) to sRGB (0..255), unrounded.
double trueDelinearized(double component) {
    const double normalized = component / 100.0;
    const double delinearized = normalized <= 0.0031308
                                    ? normalized * 12.92
                                    : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return delinearized * 255.0;
}

int delinearized(double component) {
    return std::clamp(static_cast<int>(std::lround(trueDelinearized(component))), 0, 255);
}

// Alpha is fixed at FF, so no colour built here equals 0; findResultByJ relies on that to use 0
// for "none". Components must be 0 to 255, or they would spill into their neighbour's bits.
std::uint32_t argbFromRgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

std::uint32_t argbFromLinrgb(const Vec3& linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

// The L* curve: a cube root, with a straight line near black. Both give 6/29 at t = 216/24389, so
// the curve has no jump there.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvf(double ft) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

double yFromLstar(double lstar) {
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

// L* 50 has luminance 18.42, which is component 119, so the result is FF777777. Tones below 0 or
// above 100 end up black or white through the clamp.
std::uint32_t argbFromLstar(double lstar) {
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

// The default viewing conditions of Material colour: D65 white, adapting
// luminance of an L* 50 grey at 200 lux, background L* 50, average surround.
struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    Vec3 rgbD;
    Mat3 scaledDiscountFromLinrgb;
    Mat3 linrgbFromScaledDiscount;

    static const ViewingConditions& standard() {
        static const ViewingConditions conditions = make();
        return conditions;
    }

  private:
    static ViewingConditions make() {
        ViewingConditions vc{};
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 white = multiply(kWhitePointD65, kXyzToCam16Rgb);
        const double f = 0.8 + surround / 10.0;
        vc.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0)
                        : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        vc.nc = f;
        for (int i = 0; i < 3; ++i) {
            // Mixes full adaptation to the white point with none, in the share d (about 0.85
            // here): d = 1 would bring the cone responses of white to 100, d = 0 would leave them
            // unchanged.
            vc.rgbD[i] = d * (100.0 / white[i]) + 1.0 - d;
        }
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        vc.flRoot = std::pow(vc.fl, 0.25);
        vc.n = yFromLstar(backgroundLstar) / kWhitePointD65[1];
        vc.z = 1.48 + std::sqrt(vc.n);
        vc.nbb = 0.725 / std::pow(vc.n, 0.2);
        vc.ncb = vc.nbb;
        Vec3 rgbA{};
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(vc.fl * vc.rgbD[i] * white[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        // The same weighting that fromArgb uses for ac, (40, 20, 1) / 20, so white has ac = aw and
        // J = 100.
        vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;

        // Linear RGB (0..100) straight to the discounted, luminance-scaled
        // cone responses, and back.
        Mat3 scale{};
        for (int i = 0; i < 3; ++i) {
            scale[i][i] = vc.rgbD[i] * vc.fl / 100.0;
        }
        vc.scaledDiscountFromLinrgb = multiply(scale, multiply(kXyzToCam16Rgb, kSrgbToXyz));
        vc.linrgbFromScaledDiscount = inverse(vc.scaledDiscountFromLinrgb);
        return vc;
    }
};

double chromaticAdaptation(double component) {
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

// Defined for magnitudes below 400, the limit of the forward curve. Beyond it the quotient turns
// negative, and the max keeps pow from giving NaN.
double inverseChromaticAdaptation(double adapted) {
    const double adaptedAbs = std::abs(adapted);
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Hue angle (radians) of a linear RGB colour.
double hueOf(const Vec3& linrgb) {
    const Vec3 scaled = multiply(linrgb, ViewingConditions::standard().scaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(scaled[0]);
    const double gA = chromaticAdaptation(scaled[1]);
    const double bA = chromaticAdaptation(scaled[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// Whether b is met before c when turning from a towards larger angles. From 350° with b = 10° and
// c = 30° that is 20 < 40, true; wrapping at 0 needs no special case.
bool areInCyclicOrder(double a, double b, double c) {
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

// The point on the line through source and target that has the given coordinate on that axis. The
// two must differ there, or t divides by zero. Luminance is linear in RGB, so between two points
// of equal luminance it stays the same.
Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis) {
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

bool isBounded(double x) {
    return 0.0 <= x && x <= 100.0;
}

// The n-th of the 12 edges of the RGB cube cut by the plane of luminance y;
// {-1,-1,-1} when the plane misses that edge.
Vec3 nthVertex(double y, int n) {
    // n / 4 picks the channel to solve for (r, g, b in turn), and the remainder puts the other two
    // at 0 or 100. For y = 50, n = 4 sets b = r = 0 and finds g = 69.9, a hit; n = 0 would need r
    // = 235 and misses.
    const double kR = kYFromLinrgb[0];
    const double kG = kYFromLinrgb[1];
    const double kB = kYFromLinrgb[2];
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    const Vec3 none{-1.0, -1.0, -1.0};
    if (n < 4) {
        const double g = coordA;
        const double b = coordB;
        const double r = (y - g * kG - b * kB) / kR;
        return isBounded(r) ? Vec3{r, g, b} : none;
    }
    if (n < 8) {
        const double b = coordA;
        const double r = coordB;
        const double g = (y - r * kR - b * kB) / kG;
        return isBounded(g) ? Vec3{r, g, b} : none;
    }
    const double r = coordA;
    const double g = coordB;
    const double b = (y - r * kR - g * kG) / kB;
    return isBounded(b) ? Vec3{r, g, b} : none;
}

// Finds two corners of the polygon that the luminance plane cuts out of the RGB cube, with the
// target hue between them. A further corner inside the arc from left to right replaces one of its
// ends.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue) {
    Vec3 left{-1.0, -1.0, -1.0};
    Vec3 right = left;
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0) {
            continue;
        }
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = mid;
            right = mid;
            leftHue = midHue;
            rightHue = midHue;
            initialized = true;
            continue;
        }
        // With one corner known, left and right have the same hue and the arc would look empty, so
        // uncut lets the second corner through to split the full circle.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Linear values at which an sRGB component steps from one integer to the next.
double criticalPlane(int index) {
    const double normalized = (index + 0.5) / 255.0;
    const double linear = normalized <= 0.040449936 ? normalized / 12.92
                                                    : std::pow((normalized + 0.055) / 1.055, 2.4);
    return linear * 100.0;
}

// Narrows the segment channel by channel until its ends are at most one rounding step apart, then
// takes the middle. The segment lies on the surface of the RGB cube, so the result is the limit of
// sRGB for this hue and luminance.
Vec3 bisectToLimit(double y, double targetHue) {
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis]) {
            continue;
        }
        int lPlane = 0;
        int rPlane = 255;
        if (left[axis] < right[axis]) {
            // Planes around the ends: a left component of 100.3 gives 99, whose plane is at 99.5,
            // and a right one of 104.2 gives 104, at 104.5. The other branch rounds the opposite
            // way, since left is then the larger.
            lPlane = static_cast<int>(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = static_cast<int>(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = static_cast<int>(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = static_cast<int>(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // The planes span at most -1 to 255, 256 steps, so eight halvings bring them next to each
        // other. The middle lies strictly between them, so -1 itself is not passed to
        // criticalPlane.
        for (int i = 0; i < 8; ++i) {
            if (std::abs(rPlane - lPlane) <= 1) {
                break;
            }
            const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, criticalPlane(mPlane), right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

// The colour with exactly this hue, chroma and luminance y, found by
// iterating on J; 0 when there is none inside sRGB.
std::uint32_t findResultByJ(double hueRadians, double chroma, double y) {
    const auto& vc = ViewingConditions::standard();
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma =
            23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, vc.linrgbFromScaledDiscount);
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0) {
            return 0;
        }
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0) {
            return 0;
        }
        // The upper limit is tested on the accepted candidate alone, because earlier rounds may
        // overshoot. Round 4 is accepted whatever its remaining error in luminance.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) {
                return 0;
            }
            return argbFromLinrgb(linrgb);
        }
        // A Newton step that treats luminance as growing with the square of J. With j = 50, fnj =
        // 20 and y = 18 it subtracts 2 × 50 / 40 = 2.5.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

}  // namespace

Hct Hct::fromArgb(std::uint32_t argb) {
    const auto& vc = ViewingConditions::standard();
    const Vec3 linrgb{linearized(static_cast<int>((argb >> 16) & 0xFF)),
                      linearized(static_cast<int>((argb >> 8) & 0xFF)),
                      linearized(static_cast<int>(argb & 0xFF))};
    const Vec3 xyz = multiply(linrgb, kSrgbToXyz);
    const Vec3 cone = multiply(xyz, kXyzToCam16Rgb);
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i) {
        const double discounted = vc.rgbD[i] * cone[i];
        const double af = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
        adapted[i] = signum(discounted) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * adapted[0] + -12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
    const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, whose responses are 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    const double tone = 116.0 * labF(xyz[1] / 100.0) - 16.0;
    return Hct{hue, chroma, tone};
}

// Chroma is the part that gives way: if sRGB lacks the requested colour, hue and tone are kept and
// chroma drops to the limit. Near-zero chroma or a tone at either end returns a grey, black or
// white at once, which also keeps y strictly between 0 and 100 for the solvers.
std::uint32_t Hct::solveToArgb(double hue, double chroma, double tone) {
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
        return argbFromLstar(tone);
    }
    const double hueRadians = sanitizeDegrees(hue) / 180.0 * kPi;
    const double y = yFromLstar(tone);
    if (const auto exact = findResultByJ(hueRadians, chroma, y); exact != 0) {
        return exact;
    }
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

}  // namespace velqor::seedscheme
