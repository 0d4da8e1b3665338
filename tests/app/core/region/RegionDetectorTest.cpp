/*
 * Gives a UTC offset, a zone name and a locale name to the region detector, and turns the country
 * code it returns into a region and an app language. The large table goes from city names through
 * offsets, where the locale settles ties, to zone names and abbreviations. Another test reads the
 * zone of the running process and sends it along the same path. The last two tests check the code
 * table and the splitting of locale names on their own.
 */
#include <gtest/gtest.h>

#include "app/core/logger/ScopedTimeZone.h"
#include "core/region/RegionDetector.h"
#include "core/region/RegionLocale.h"
#include "core/region/SystemLocale.h"

using namespace velqor;

namespace {

// The offset is in minutes east of UTC, so 210 is UTC+3:30 and -180 is UTC-3. The zone may be a
// city, a Windows name or an abbreviation.
struct ChoiceCase {
    int offset;
    const char* zone;
    const char* locale;
    Region region;
    AppLocale::Value appLocale;
};

}  // namespace

TEST(RegionDetector, ChoosesRegionAndLanguageFromTimeZoneAndLocale) {
    // Many rows differ in one input to show which one decides. At 480 with "awst", zh_TW gives cn,
    // ru_RU gives ru and en_US gives other, so there the locale decides. "CST" at 480 gives cn
    // even with en_US, yet at -360 it gives other, so that name counts only together with its
    // offset. The name tests use offset 0, where no offset rule applies, and " IRST " shows that
    // spaces around a name are ignored.
    const ChoiceCase cases[] = {
        // City table.
        {210, "Asia/Tehran", "en_US", Region::ir, AppLocale::fa},
        {270, "Asia/Kabul", "en_US", Region::af, AppLocale::fa},
        {180, "Europe/Istanbul", "en_US", Region::tr, AppLocale::tr},
        {-180, "America/Sao_Paulo", "en_US", Region::br, AppLocale::ptBr},
        {-180, "America/Sao Paulo", "en_US", Region::br, AppLocale::ptBr},
        {480, "Asia/Shanghai", "en_US", Region::cn, AppLocale::zhCn},
        {180, "Europe/Moscow", "en_US", Region::ru, AppLocale::ru},
        {60, "Europe/Berlin", "de_DE", Region::other, AppLocale::en},
        // Summer time in Berlin is a Russian offset: the locale decides.
        {120, "Europe/Berlin", "de_DE", Region::other, AppLocale::en},
        // UTC+3:30 is Iran whatever the name and locale.
        {210, "Europe/Berlin", "ru_RU", Region::ir, AppLocale::fa},
        // UTC+4:30: Iran only with an Iranian locale.
        {270, "xyz", "fa_IR", Region::ir, AppLocale::fa},
        {270, "xyz", "fa_AF", Region::af, AppLocale::fa},
        {270, "xyz", "en_US", Region::af, AppLocale::fa},
        // UTC+3 unmatched: candidates TR and RU, the locale decides.
        {180, "eest", "ru_RU", Region::ru, AppLocale::ru},
        {180, "eest", "tr_TR", Region::tr, AppLocale::tr},
        {180, "eest", "en_US", Region::other, AppLocale::en},
        {180, "eest", "ru", Region::ru, AppLocale::ru},
        // UTC+8.
        {480, "CST", "en_US", Region::cn, AppLocale::zhCn},
        {480, "awst", "zh_TW", Region::cn, AppLocale::zhCn},
        {480, "awst", "zh", Region::cn, AppLocale::zhCn},
        {480, "awst", "ru_RU", Region::ru, AppLocale::ru},
        {480, "awst", "en_US", Region::other, AppLocale::en},
        // "cst" elsewhere is not China.
        {-360, "cst", "en_US", Region::other, AppLocale::en},
        // UTC+1 is no candidate.
        {60, "cet", "ru_RU", Region::other, AppLocale::en},
        // Brazilian offsets with a Portuguese locale.
        {-180, "-03", "pt_BR", Region::br, AppLocale::ptBr},
        {-180, "-03", "pt_PT", Region::br, AppLocale::ptBr},
        {-180, "-03", "es_AR", Region::other, AppLocale::en},
        // Name tests.
        {0, " IRST ", "en_US", Region::ir, AppLocale::fa},
        {0, "Iran Standard Time", "en_US", Region::ir, AppLocale::fa},
        {0, "AFT", "en_US", Region::af, AppLocale::fa},
        {0, "Turkey Standard Time", "en_US", Region::tr, AppLocale::tr},
        {0, "China Standard Time", "en_US", Region::cn, AppLocale::zhCn},
        {0, "Russian Standard Time", "en_US", Region::ru, AppLocale::ru},
        {0, "MSK", "en_US", Region::ru, AppLocale::ru},
        {0, "N. Central Asia Standard Time", "en_US", Region::ru, AppLocale::ru},
        {0, "E. South America Standard Time", "en_US", Region::br, AppLocale::ptBr},
        {0, "BRT", "en_US", Region::br, AppLocale::ptBr},
        // A city outside the table falls through to the name tests.
        {0, "Asia/Kolkata", "en_US", Region::other, AppLocale::en},
    };
    for (const auto& c : cases) {
        const auto code = RegionDetector::detect({c.offset, QString::fromUtf8(c.zone)},
                                                 QString::fromUtf8(c.locale));
        // The expected values are those after the mapping, so a row checks the detector and the
        // code table together.
        const auto choice = RegionLocale::forCountryCode(code);
        // The inputs are printed because a failure inside the loop would not tell which row it
        // belongs to.
        EXPECT_EQ(choice.region, c.region) << c.offset << " " << c.zone << " " << c.locale;
        EXPECT_EQ(choice.locale, c.appLocale) << c.offset << " " << c.zone << " " << c.locale;
    }
}

// US is the answer for no match. It is not a region of its own: the Berlin rows above end as other
// with English.
TEST(RegionDetector, UnmatchedZoneGivesUs) {
    EXPECT_EQ(RegionDetector::detect({60, "cet"}, "de_DE"), "US");
}

TEST(RegionDetector, ReadsTheProcessTimeZone) {
    const struct {
        const char* tz;
        Region region;
    } zones[] = {{"Asia/Tehran", Region::ir},     {"Asia/Kabul", Region::af},
                 {"Europe/Istanbul", Region::tr}, {"America/Sao_Paulo", Region::br},
                 {"Asia/Shanghai", Region::cn},   {"Europe/Moscow", Region::ru},
                 {"Europe/Berlin", Region::other}};
    // With en_US for every zone the locale favours none of the expected regions, so the result has
    // to come from the zone.
    for (const auto& zone : zones) {
        // Lives for one pass, so each zone is read under its own setting.
        velqor::testing::ScopedTimeZone tz(zone.tz);
        const auto reading = TimeZoneReading::current();
        EXPECT_EQ(reading.name, QString::fromLatin1(zone.tz));
        const auto choice = RegionLocale::forCountryCode(RegionDetector::detect(reading, "en_US"));
        EXPECT_EQ(choice.region, zone.region) << zone.tz;
    }
    // A zone with a half hour shows that minutes are not lost: 3 * 60 + 30 = 210.
    velqor::testing::ScopedTimeZone tehran("Asia/Tehran");
    EXPECT_EQ(TimeZoneReading::current().offsetMinutes, 210);
}

TEST(RegionLocale, CodeTableComparesInUpperCase) {
    EXPECT_EQ(RegionLocale::forCountryCode("ir"), (RegionLocale{Region::ir, AppLocale::fa}));
    EXPECT_EQ(RegionLocale::forCountryCode("AF"), (RegionLocale{Region::af, AppLocale::fa}));
    EXPECT_EQ(RegionLocale::forCountryCode("br"), (RegionLocale{Region::br, AppLocale::ptBr}));
    // A code outside the table and an empty code both end as other with English, so a caller needs
    // no check of its own.
    EXPECT_EQ(RegionLocale::forCountryCode("ID"), (RegionLocale{Region::other, AppLocale::en}));
    EXPECT_EQ(RegionLocale::forCountryCode(""), (RegionLocale{Region::other, AppLocale::en}));
}

// Both '_' and '-' separate the parts, the language becomes lower case and the country upper case,
// and an encoding after the dot is dropped. A missing country is nullopt, not an empty string.
TEST(SystemLocale, SplitsLocaleNames) {
    EXPECT_EQ(SystemLocale::parse("fa_IR"), (SystemLocale{"fa", QString("IR")}));
    EXPECT_EQ(SystemLocale::parse("en-us"), (SystemLocale{"en", QString("US")}));
    EXPECT_EQ(SystemLocale::parse("pt_BR.UTF-8"), (SystemLocale{"pt", QString("BR")}));
    // The script part in the middle is passed over; taking the second part as the country would
    // give Hans.
    EXPECT_EQ(SystemLocale::parse("zh_Hans_CN"), (SystemLocale{"zh", QString("CN")}));
    EXPECT_EQ(SystemLocale::parse("RU"), (SystemLocale{"ru", std::nullopt}));
    // An empty name falls back to English without a country.
    EXPECT_EQ(SystemLocale::parse(""), (SystemLocale{"en", std::nullopt}));
}
