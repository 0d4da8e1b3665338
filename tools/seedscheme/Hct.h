#pragma once

#include <cstdint>

namespace velqor::seedscheme {

// A colour in the HCT space (hue and chroma of CAM16 under the default
// viewing conditions, tone = L* of CIELAB), the space in which Material 3
// tonal palettes are made.
struct Hct {
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    // The HCT coordinates of an opaque ARGB colour.
    static Hct fromArgb(std::uint32_t argb);
    // The sRGB colour with this hue and tone and the chroma closest to the
    // one asked for that sRGB can show.
    static std::uint32_t solveToArgb(double hue, double chroma, double tone);
};

}  // namespace velqor::seedscheme
