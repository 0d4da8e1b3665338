/*
 * Turns one seed colour into the ordered role lists for light and dark brightness. The seed is
 * reduced to its hue and chroma, from which six palettes are built, and each role then picks a
 * palette and a fixed tone to be solved into an sRGB colour. The seed's own tone is dropped, so
 * the primary role need not equal the seed. No state is kept between calls.
 */
#include "SeedScheme.h"

#include <algorithm>

#include "Hct.h"

namespace velqor::seedscheme {
namespace {

struct TonalPalette {
    double hue;
    double chroma;
    // Solves afresh on every call. The chroma is a request: where sRGB can't show it at tone t,
    // the result has the closest chroma it can, while hue and tone hold.
    std::uint32_t tone(double t) const { return Hct::solveToArgb(hue, chroma, t); }
};

struct CorePalette {
    // The initialiser in of() fills these by position, and all six share one type, so a reordering
    // here alone would still compile but swap palettes.
    TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;

    static CorePalette of(std::uint32_t seed) {
        const Hct hct = Hct::fromArgb(seed);
        // The floor keeps primary colourful for a dull seed: chroma 20 becomes 48, while 70 stays
        // 70. The error palette takes nothing from the seed.
        return CorePalette{{hct.hue, std::max(48.0, hct.chroma)},
                           {hct.hue, 16.0},
                           {hct.hue + 60.0, 24.0},
                           {hct.hue, 4.0},
                           {hct.hue, 8.0},
                           {25.0, 84.0}};
    }
};

}  // namespace

std::vector<Role> lightScheme(std::uint32_t seed) {
    const auto p = CorePalette::of(seed);
    // main prints the names as designated initialisers, which C++ requires in the target's
    // declaration order, so both names and order matter here.
    return {
        {"primary", p.primary.tone(40)},
        {"onPrimary", p.primary.tone(100)},
        {"primaryContainer", p.primary.tone(90)},
        {"onPrimaryContainer", p.primary.tone(10)},
        {"secondary", p.secondary.tone(40)},
        {"onSecondary", p.secondary.tone(100)},
        {"secondaryContainer", p.secondary.tone(90)},
        {"onSecondaryContainer", p.secondary.tone(10)},
        {"tertiary", p.tertiary.tone(40)},
        {"onTertiary", p.tertiary.tone(100)},
        {"tertiaryContainer", p.tertiary.tone(90)},
        {"onTertiaryContainer", p.tertiary.tone(10)},
        {"error", p.error.tone(40)},
        {"onError", p.error.tone(100)},
        {"errorContainer", p.error.tone(90)},
        {"onErrorContainer", p.error.tone(10)},
        {"background", p.neutral.tone(99)},
        {"onBackground", p.neutral.tone(10)},
        {"surface", p.neutral.tone(99)},
        {"onSurface", p.neutral.tone(10)},
        {"surfaceVariant", p.neutralVariant.tone(90)},
        {"onSurfaceVariant", p.neutralVariant.tone(30)},
        {"outline", p.neutralVariant.tone(50)},
        {"outlineVariant", p.neutralVariant.tone(80)},
        {"shadow", p.neutral.tone(0)},
        {"scrim", p.neutral.tone(0)},
        {"inverseSurface", p.neutral.tone(20)},
        {"onInverseSurface", p.neutral.tone(95)},
        {"inversePrimary", p.primary.tone(80)},
        {"surfaceTint", p.primary.tone(40)},
    };
}

std::vector<Role> darkScheme(std::uint32_t seed) {
    const auto p = CorePalette::of(seed);
    // Same names and order as in lightScheme, with other tones: primary moves from 40 to 80, and
    // inversePrimary from 80 to 40, so each is the other scheme's primary.
    return {
        {"primary", p.primary.tone(80)},
        {"onPrimary", p.primary.tone(20)},
        {"primaryContainer", p.primary.tone(30)},
        {"onPrimaryContainer", p.primary.tone(90)},
        {"secondary", p.secondary.tone(80)},
        {"onSecondary", p.secondary.tone(20)},
        {"secondaryContainer", p.secondary.tone(30)},
        {"onSecondaryContainer", p.secondary.tone(90)},
        {"tertiary", p.tertiary.tone(80)},
        {"onTertiary", p.tertiary.tone(20)},
        {"tertiaryContainer", p.tertiary.tone(30)},
        {"onTertiaryContainer", p.tertiary.tone(90)},
        {"error", p.error.tone(80)},
        {"onError", p.error.tone(20)},
        {"errorContainer", p.error.tone(30)},
        {"onErrorContainer", p.error.tone(90)},
        {"background", p.neutral.tone(10)},
        {"onBackground", p.neutral.tone(90)},
        {"surface", p.neutral.tone(10)},
        {"onSurface", p.neutral.tone(90)},
        {"surfaceVariant", p.neutralVariant.tone(30)},
        {"onSurfaceVariant", p.neutralVariant.tone(80)},
        {"outline", p.neutralVariant.tone(60)},
        {"outlineVariant", p.neutralVariant.tone(30)},
        {"shadow", p.neutral.tone(0)},
        {"scrim", p.neutral.tone(0)},
        {"inverseSurface", p.neutral.tone(90)},
        {"onInverseSurface", p.neutral.tone(20)},
        {"inversePrimary", p.primary.tone(40)},
        {"surfaceTint", p.primary.tone(80)},
    };
}

}  // namespace velqor::seedscheme
