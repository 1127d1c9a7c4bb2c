// Implementation of the palette checks; matrices are the published severity-1.0 ones.
#include "art/ColorVision.h"

namespace {
// Row i holds the weights of linear r, g and b that make output channel i, which is how Simulate
// reads it.
struct Mat3 {
    float m[3][3];
};

// Machado et al. 2009, severity 1.0, operating on linear RGB.
constexpr Mat3 kProtan = {{{0.152286f, 1.052583f, -0.204868f},
                           {0.114503f, 0.786281f, 0.099216f},
                           {-0.003882f, -0.048116f, 1.051998f}}};
// Each row sums to about 1, as in the other two matrices, so greys pass through almost unchanged.
constexpr Mat3 kDeutan = {{{0.367322f, 0.860646f, -0.227968f},
                           {0.280085f, 0.672501f, 0.047413f},
                           {-0.011820f, 0.042940f, 0.968881f}}};
constexpr Mat3 kTritan = {{{1.255528f, -0.076749f, -0.178779f},
                           {-0.078411f, 0.930809f, 0.147602f},
                           {0.004733f, 0.691367f, 0.303900f}}};

// Cube root with a straight piece below (6/29)^3, about 0.0089, where the root would become
// infinitely steep. LabF(0) is 4/29, which makes L* of black 116 * 4/29 - 16 = 0.
float LabF(float t) {
    constexpr float d = 6.0f / 29.0f;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0f / 29.0f;
}
}  // namespace

float ColorVision::SrgbToLinear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float ColorVision::LinearToSrgb(float v) {
    // Simulate and FromLab can produce channels outside 0..1; clipping here brings them into the
    // gamut.
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

Color ColorVision::Simulate(Color c, VisionType type) {
    const Mat3* m = type == VisionType::Protanopia     ? &kProtan
                    : type == VisionType::Deuteranopia ? &kDeutan
                    : type == VisionType::Tritanopia   ? &kTritan
                                                       : nullptr;
    // Normal vision has no matrix, so the colour returns untouched, without rounding or clamping.
    if (!m) return c;
    const float l[3] = {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b)};
    float o[3];
    for (int i = 0; i < 3; ++i) o[i] = m->m[i][0] * l[0] + m->m[i][1] * l[1] + m->m[i][2] * l[2];
    return {LinearToSrgb(o[0]), LinearToSrgb(o[1]), LinearToSrgb(o[2]), c.a};
}

Vec3 ColorVision::ToLab(Color c) {
    const float r = SrgbToLinear(c.r), g = SrgbToLinear(c.g), b = SrgbToLinear(c.b);
    // Dividing by the white point makes white x = y = z = 1, hence L* 100 and a* = b* = 0. The y
    // row already sums to 1.
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    const float fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

Color ColorVision::FromLab(Vec3 lab) {
    // Inverse of LabF. The test is against d, not its cube, because LabF(d^3) = d.
    auto inv = [](float t) {
        constexpr float d = 6.0f / 29.0f;
        return t > d ? t * t * t : 3 * d * d * (t - 4.0f / 29.0f);
    };
    const float fy = (lab.x + 16.0f) / 116.0f, fx = fy + lab.y / 500.0f, fz = fy - lab.z / 200.0f;
    const float x = inv(fx) * 0.95047f, y = inv(fy), z = inv(fz) * 1.08883f;
    const float r = 3.2404542f * x - 1.5371385f * y - 0.4985314f * z;
    const float g = -0.9692660f * x + 1.8760108f * y + 0.0415560f * z;
    const float b = 0.0556434f * x - 0.2040259f * y + 1.0572252f * z;
    // Lab carries no alpha, so the result is opaque.
    return {LinearToSrgb(r), LinearToSrgb(g), LinearToSrgb(b), 1.0f};
}

float ColorVision::DeltaE76(Vec3 a, Vec3 b) {
    return (a - b).Length();
}

float ColorVision::DeltaE2000(Vec3 lab1, Vec3 lab2) {
    // Sharma, Wu and Dalal's formulation, in double for stable hue angles.
    const double L1 = lab1.x, a1 = lab1.y, b1 = lab1.z;
    const double L2 = lab2.x, a2 = lab2.y, b2 = lab2.z;
    const double pi = 3.14159265358979323846;
    const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
    const double Cm = (C1 + C2) / 2;
    const double Cm7 = std::pow(Cm, 7);
    // G stretches a* for dull colours: 0.5 at zero chroma, falling towards 0 for vivid ones.
    const double G = 0.5 * (1 - std::sqrt(Cm7 / (Cm7 + 6103515625.0)));  // 25^7
    const double a1p = (1 + G) * a1, a2p = (1 + G) * a2;
    const double C1p = std::hypot(a1p, b1), C2p = std::hypot(a2p, b2);
    auto hue = [&](double bb, double ap) {
        // A grey has no hue; 0 stands in for it.
        if (bb == 0 && ap == 0) return 0.0;
        double h = std::atan2(bb, ap) * 180 / pi;
        return h < 0 ? h + 360 : h;
    };
    const double h1p = hue(b1, a1p), h2p = hue(b2, a2p);
    const double dLp = L2 - L1, dCp = C2p - C1p;
    double dhp = 0;
    // With a grey on either side the hue difference stays 0.
    if (C1p * C2p != 0) {
        dhp = h2p - h1p;
        // Takes the short way round the circle: from 350 to 10 gives -340, which becomes 20.
        if (dhp > 180) dhp -= 360;
        if (dhp < -180) dhp += 360;
    }
    const double dHp = 2 * std::sqrt(C1p * C2p) * std::sin(dhp / 2 * pi / 180);
    const double Lmp = (L1 + L2) / 2, Cmp = (C1p + C2p) / 2;
    double hmp = h1p + h2p;
    if (C1p * C2p != 0) {
        // Keeps the mean on the short arc: 350 and 20 sum to 370, become 10 and halve to 5, not
        // 185. If one colour is grey the sum is not halved, since it already equals the other's
        // hue.
        if (std::fabs(h1p - h2p) > 180) hmp += (h1p + h2p < 360) ? 360 : -360;
        hmp /= 2;
    }
    const double T = 1 - 0.17 * std::cos((hmp - 30) * pi / 180) + 0.24 * std::cos(2 * hmp * pi / 180) +
                     0.32 * std::cos((3 * hmp + 6) * pi / 180) - 0.20 * std::cos((4 * hmp - 63) * pi / 180);
    // A bump centred on hue 275, so the chroma-hue cross term Rt matters mainly among blues.
    const double dTheta = 30 * std::exp(-std::pow((hmp - 275) / 25, 2));
    const double Cmp7 = std::pow(Cmp, 7);
    const double Rc = 2 * std::sqrt(Cmp7 / (Cmp7 + 6103515625.0));
    const double Sl = 1 + 0.015 * std::pow(Lmp - 50, 2) / std::sqrt(20 + std::pow(Lmp - 50, 2));
    const double Sc = 1 + 0.045 * Cmp, Sh = 1 + 0.015 * Cmp * T;
    const double Rt = -std::sin(2 * dTheta * pi / 180) * Rc;
    const double l = dLp / Sl, c = dCp / Sc, h = dHp / Sh;
    return static_cast<float>(std::sqrt(l * l + c * c + h * h + Rt * c * h));
}

// Both colours are simulated before they are compared, so pairs that the given vision confuses
// score low. Alpha plays no part.
float ColorVision::Difference(Color a, Color b, VisionType type) {
    return DeltaE2000(ToLab(Simulate(a, type)), ToLab(Simulate(b, type)));
}

const char* ColorVision::Name(VisionType type) {
    switch (type) {
        case VisionType::Normal:
            return "normal";
        case VisionType::Deuteranopia:
            return "deuteranopia";
        case VisionType::Protanopia:
            return "protanopia";
        case VisionType::Tritanopia:
            return "tritanopia";
    }
    // Reached only by a value outside the enum.
    return "?";
}
