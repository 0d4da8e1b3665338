/*
 * Works out a country code in falling order of certainty: two telling UTC offsets, then the zone's
 * name, then the countries possible at that offset narrowed by the locale. The name stage uses an
 * exact city table before looser text tests. The locale can only choose among countries the offset
 * allows, so it never overrides the clock. All matching of names is done in lower case, and the
 * shared tables are built once and only read.
 */
#include "core/region/RegionDetector.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>

#include "core/region/SystemLocale.h"

namespace velqor {

namespace {

// The last part of a zone name (lower case, spaces as "_") to its country.
const QHash<QString, QString>& cityTable() {
    // Keys must be written as `codeFromZoneName` prepares the city, or they can't match:
    // "america/sao paulo" is looked up as "sao_paulo".
    static const QHash<QString, QString> table{
        {QStringLiteral("tehran"), QStringLiteral("IR")},
        {QStringLiteral("kabul"), QStringLiteral("AF")},
        {QStringLiteral("istanbul"), QStringLiteral("TR")},
        {QStringLiteral("shanghai"), QStringLiteral("CN")},
        {QStringLiteral("chongqing"), QStringLiteral("CN")},
        {QStringLiteral("urumqi"), QStringLiteral("CN")},
        {QStringLiteral("harbin"), QStringLiteral("CN")},
        {QStringLiteral("moscow"), QStringLiteral("RU")},
        {QStringLiteral("kaliningrad"), QStringLiteral("RU")},
        {QStringLiteral("samara"), QStringLiteral("RU")},
        {QStringLiteral("yekaterinburg"), QStringLiteral("RU")},
        {QStringLiteral("omsk"), QStringLiteral("RU")},
        {QStringLiteral("novosibirsk"), QStringLiteral("RU")},
        {QStringLiteral("barnaul"), QStringLiteral("RU")},
        {QStringLiteral("tomsk"), QStringLiteral("RU")},
        {QStringLiteral("krasnoyarsk"), QStringLiteral("RU")},
        {QStringLiteral("irkutsk"), QStringLiteral("RU")},
        {QStringLiteral("chita"), QStringLiteral("RU")},
        {QStringLiteral("yakutsk"), QStringLiteral("RU")},
        {QStringLiteral("vladivostok"), QStringLiteral("RU")},
        {QStringLiteral("magadan"), QStringLiteral("RU")},
        {QStringLiteral("sakhalin"), QStringLiteral("RU")},
        {QStringLiteral("kamchatka"), QStringLiteral("RU")},
        {QStringLiteral("anadyr"), QStringLiteral("RU")},
        {QStringLiteral("volgograd"), QStringLiteral("RU")},
        {QStringLiteral("saratov"), QStringLiteral("RU")},
        {QStringLiteral("astrakhan"), QStringLiteral("RU")},
        {QStringLiteral("sao_paulo"), QStringLiteral("BR")},
        {QStringLiteral("fortaleza"), QStringLiteral("BR")},
        {QStringLiteral("recife"), QStringLiteral("BR")},
        {QStringLiteral("manaus"), QStringLiteral("BR")},
        {QStringLiteral("belem"), QStringLiteral("BR")},
        {QStringLiteral("cuiaba"), QStringLiteral("BR")},
        {QStringLiteral("bahia"), QStringLiteral("BR")},
        {QStringLiteral("rio_branco"), QStringLiteral("BR")},
        {QStringLiteral("noronha"), QStringLiteral("BR")},
        {QStringLiteral("porto_velho"), QStringLiteral("BR")},
        {QStringLiteral("campo_grande"), QStringLiteral("BR")},
    };
    return table;
}

// Compared with the whole name and not as fragments, because such short texts could turn up inside
// unrelated names.
const QStringList& russianAbbreviations() {
    static const QStringList list{
        QStringLiteral("msk"),  QStringLiteral("yekt"), QStringLiteral("omst"),
        QStringLiteral("krat"), QStringLiteral("irkt"), QStringLiteral("yakt"),
        QStringLiteral("vlat"), QStringLiteral("magt"), QStringLiteral("pett"),
        QStringLiteral("sakt"), QStringLiteral("sret")};
    return list;
}

// Searched for anywhere in the name, which catches descriptive names without a "/": "ekaterinburg
// standard time" matches the first entry. Entries must be lower case.
const QStringList& russianFragments() {
    static const QStringList list{QStringLiteral("ekaterinburg"), QStringLiteral("kaliningrad"),
                                  QStringLiteral("yakutsk"),      QStringLiteral("vladivostok"),
                                  QStringLiteral("magadan"),      QStringLiteral("sakhalin"),
                                  QStringLiteral("kamchatka"),    QStringLiteral("astrakhan"),
                                  QStringLiteral("saratov"),      QStringLiteral("volgograd"),
                                  QStringLiteral("altai"),        QStringLiteral("tomsk"),
                                  QStringLiteral("transbaikal"),  QStringLiteral("n. central asia"),
                                  QStringLiteral("north asia")};
    return list;
}

// "bahia" is also in the city table, but that is consulted only for names with a "/"; this entry
// catches "bahia standard time".
const QStringList& brazilianFragments() {
    static const QStringList list{QStringLiteral("e. south america"),
                                  QStringLiteral("central brazilian"), QStringLiteral("tocantins"),
                                  QStringLiteral("bahia")};
    return list;
}

bool containsAny(const QString& name, const QStringList& fragments) {
    for (const auto& fragment : fragments) {
        if (name.contains(fragment)) {
            return true;
        }
    }
    return false;
}

// The language of a locale to the country it points to.
std::optional<QString> countryOfLanguage(const QString& language) {
    // Keys are lower case, as SystemLocale gives them. Each language points to one country, so
    // "pt" means BR even for a locale such as "pt_PT"; the caller still checks it against the
    // offset.
    static const QHash<QString, QString> table{
        {QStringLiteral("fa"), QStringLiteral("IR")}, {QStringLiteral("ps"), QStringLiteral("AF")},
        {QStringLiteral("tr"), QStringLiteral("TR")}, {QStringLiteral("zh"), QStringLiteral("CN")},
        {QStringLiteral("ru"), QStringLiteral("RU")}, {QStringLiteral("pt"), QStringLiteral("BR")}};
    const auto it = table.constFind(language);
    if (it == table.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

}  // namespace

QString RegionDetector::detect() {
    return detect(TimeZoneReading::current(), systemLocaleName());
}

QString RegionDetector::detect(const TimeZoneReading& zone, const QString& localeName) {
    const int offset = zone.offsetMinutes;
    const QString name = zone.name.trimmed().toLower();
    const SystemLocale locale = SystemLocale::parse(localeName);

    // 3 h 30 min east settles the answer without looking at the name or the locale.
    if (offset == 210) {
        return QStringLiteral("IR");
    }
    if (offset == 270) {
        // The zone name is not consulted at 4 h 30 min. A locale without a country compares
        // unequal to "IR" and so gives AF.
        return locale.country == QStringLiteral("IR") ? QStringLiteral("IR") : QStringLiteral("AF");
    }
    if (auto code = codeFromZoneName(name, offset)) {
        return *code;
    }

    // The name gave nothing, so gather the countries possible at this offset. Offsets can overlap:
    // 180 gives TR and RU, 480 gives CN and RU. The list is only tested for membership, so its
    // order has no effect.
    QStringList candidates;
    if (offset == 180) {
        candidates << QStringLiteral("TR");
    }
    if (offset == 480) {
        candidates << QStringLiteral("CN");
    }
    // Whole hours from UTC+2 to UTC+12, in minutes.
    static constexpr std::array russianOffsets{120, 180, 240, 300, 360, 420,
                                               480, 540, 600, 660, 720};
    if (std::find(russianOffsets.begin(), russianOffsets.end(), offset) != russianOffsets.end()) {
        candidates << QStringLiteral("RU");
    }
    // West of UTC is negative, so these are UTC-2 to UTC-5.
    static constexpr std::array brazilianOffsets{-120, -180, -240, -300};
    if (std::find(brazilianOffsets.begin(), brazilianOffsets.end(), offset) !=
        brazilianOffsets.end()) {
        candidates << QStringLiteral("BR");
    }

    // An offset such as 330 fits no listed country, and then even a matching locale can't change
    // the answer.
    if (candidates.isEmpty()) {
        return QStringLiteral("US");
    }
    // The country is the stronger hint and is tried before the language. At 180, "tr_TR" gives TR
    // here.
    if (locale.country && candidates.contains(*locale.country)) {
        return *locale.country;
    }
    // Helps when the locale's country is absent or not possible here: at 180, "ru_UA" fails on UA,
    // but its language gives RU.
    if (const auto byLanguage = countryOfLanguage(locale.language);
        byLanguage && candidates.contains(*byLanguage)) {
        return *byLanguage;
    }
    // Several candidates with no support from the locale are not guessed between: "en_SG" at 480
    // ends here despite CN and RU.
    return QStringLiteral("US");
}

// The tests run from the most exact to the loosest and the first hit wins. The offset matters only
// for "cst"; the other tests use the name alone.
std::optional<QString> RegionDetector::codeFromZoneName(const QString& name, int offsetMinutes) {
    if (name.contains(QLatin1Char('/'))) {
        // The last "/" counts, so names with more than two parts also yield their city. A city not
        // in the table falls through to the tests below, where "brazil/east" still gives BR.
        QString city = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        city.replace(QLatin1Char(' '), QLatin1Char('_'));
        const auto it = cityTable().constFind(city);
        if (it != cityTable().constEnd()) {
            return *it;
        }
    }
    if (name == QLatin1String("irst") || name == QLatin1String("irdt") ||
        name.contains(QLatin1String("iran"))) {
        return QStringLiteral("IR");
    }
    if (name == QLatin1String("aft") || name.contains(QLatin1String("afghanistan"))) {
        return QStringLiteral("AF");
    }
    if (name == QLatin1String("trt") || name.contains(QLatin1String("turkey")) ||
        name.contains(QLatin1String("istanbul"))) {
        return QStringLiteral("TR");
    }
    // "cst" also abbreviates Central Standard Time in North America, so it counts as China only at
    // UTC+8; at -360 it matches nothing.
    if (name.contains(QLatin1String("china")) || name.contains(QLatin1String("beijing")) ||
        (name == QLatin1String("cst") && offsetMinutes == 480)) {
        return QStringLiteral("CN");
    }
    if (name.contains(QLatin1String("russia")) || name.contains(QLatin1String("moscow")) ||
        russianAbbreviations().contains(name) || containsAny(name, russianFragments())) {
        return QStringLiteral("RU");
    }
    if (name == QLatin1String("brt") || name == QLatin1String("brst") ||
        name.contains(QLatin1String("brazil")) || name.contains(QLatin1String("brasilia")) ||
        containsAny(name, brazilianFragments())) {
        return QStringLiteral("BR");
    }
    return std::nullopt;
}

QString RegionDetector::systemLocaleName() {
    return QLocale::system().name();
}

}  // namespace velqor
