#include <gtest/gtest.h>

#include <QString>

#include "Hct.h"
#include "SeedScheme.h"
#include "core/theme/SeedColorSchemes.h"

namespace velqor {
namespace {

using seedscheme::Hct;

// Known values of the HCT space (CAM16 hue and chroma, L* tone).
TEST(SeedSchemeGenerator, HctOfPrimaryColours) {
    struct Case {
        std::uint32_t argb;
        double hue, chroma, tone;
    };
    for (const auto& c :
         {Case{0xFFFF0000, 27.408, 113.358, 53.233}, Case{0xFF00FF00, 142.140, 108.410, 87.737},
          Case{0xFF0000FF, 282.788, 87.231, 32.303}}) {
        SCOPED_TRACE(c.argb);
        const auto hct = Hct::fromArgb(c.argb);
        EXPECT_NEAR(hct.hue, c.hue, 0.01);
        EXPECT_NEAR(hct.chroma, c.chroma, 0.01);
        EXPECT_NEAR(hct.tone, c.tone, 0.01);
        // Solving for a colour's own coordinates gives the colour back.
        EXPECT_EQ(Hct::solveToArgb(hct.hue, hct.chroma, hct.tone), c.argb);
    }
    // Chroma beyond what sRGB shows at a tone is cut to the most it can.
    EXPECT_EQ(Hct::solveToArgb(0, 0, 50), 0xFF777777u);
    EXPECT_EQ(Hct::solveToArgb(120, 200, 100), 0xFFFFFFFFu);
    EXPECT_EQ(Hct::solveToArgb(120, 200, 0), 0xFF000000u);
}

std::uint32_t roleOf(const std::vector<seedscheme::Role>& roles, const char* name) {
    for (const auto& role : roles) {
        if (role.name == name) {
            return role.argb;
        }
    }
    ADD_FAILURE() << "no role " << name;
    return 0;
}

// Schemes of well-known seeds, as the Material colour tools give them.
TEST(SeedSchemeGenerator, KnownSchemes) {
    const auto blueLight = seedscheme::lightScheme(0xFF0000FF);
    const auto blueDark = seedscheme::darkScheme(0xFF0000FF);
    EXPECT_EQ(roleOf(blueLight, "primary"), 0xFF343DFFu);
    EXPECT_EQ(roleOf(blueDark, "primary"), 0xFFBEC2FFu);

    const auto purpleLight = seedscheme::lightScheme(0xFF6750A4);
    const auto purpleDark = seedscheme::darkScheme(0xFF6750A4);
    EXPECT_EQ(roleOf(purpleLight, "primary"), 0xFF6750A4u);
    EXPECT_EQ(roleOf(purpleLight, "onPrimary"), 0xFFFFFFFFu);
    EXPECT_EQ(roleOf(purpleLight, "secondary"), 0xFF625B71u);
    EXPECT_EQ(roleOf(purpleLight, "tertiaryContainer"), 0xFFFFD9E3u);
    EXPECT_EQ(roleOf(purpleLight, "error"), 0xFFBA1A1Au);
    EXPECT_EQ(roleOf(purpleLight, "errorContainer"), 0xFFFFDAD6u);
    EXPECT_EQ(roleOf(purpleDark, "primary"), 0xFFCFBCFFu);
    EXPECT_EQ(roleOf(purpleDark, "onPrimary"), 0xFF381E72u);
}

// The checked-in table is exactly what the generator gives for the seed, role
// for role, and covers every role of ColorScheme.
TEST(SeedColorSchemes, TableMatchesTheGeneratorForTheSeed) {
    EXPECT_EQ(SeedColorSchemes::seedColor, 0xFF293CA0u);
    struct Case {
        const ColorScheme& table;
        std::vector<seedscheme::Role> generated;
        bool dark;
    };
    for (const auto& c : {Case{SeedColorSchemes::light(),
                               seedscheme::lightScheme(SeedColorSchemes::seedColor), false},
                          Case{SeedColorSchemes::dark(),
                               seedscheme::darkScheme(SeedColorSchemes::seedColor), true}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        EXPECT_EQ(c.table.dark, c.dark);
        QStringList generatedNames;
        for (const auto& role : c.generated) {
            const auto name = QString::fromStdString(role.name);
            generatedNames << name;
            const auto colour = c.table.role(name);
            ASSERT_TRUE(colour.has_value()) << role.name;
            EXPECT_EQ(colour->rgba(), role.argb) << role.name;
        }
        EXPECT_EQ(generatedNames, ColorScheme::roleNames());
    }
    // The seed is the dark scheme's primary container: the brand colour stays.
    EXPECT_EQ(SeedColorSchemes::dark().primaryContainer.rgba(), 0xFF293CA0u);
}

}  // namespace
}  // namespace velqor
