/*
 * Builds preference declarations for the different kinds of core option by handing a key, a
 * default and a set of extras to PreferencesNotifier. The extras decide how a kind behaves: a
 * validator checks the value, a mapFrom/mapTo pair converts between the value type and its stored
 * type, and possibleValues carries suggestions. Nothing is kept here between calls. The option
 * table calls these factories, and ConfigOptions reads the key and secret flag back from the
 * resulting declarations, so what is set here also reaches the option rows.
 */
#include "features/settings/data/ConfigOptionDeclarations.h"

#include "core/model/Region.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

PreferenceDeclaration<bool> ConfigOptionDeclarations::boolean(QString key, bool defaultValue) {
    return PreferencesNotifier<bool>::create(std::move(key), defaultValue);
}

// No validator is attached, so this kind puts no range on the number; "mtu" uses it with 9000. Use
// `port` where the range matters.
PreferenceDeclaration<int> ConfigOptionDeclarations::integer(QString key, int defaultValue) {
    return PreferencesNotifier<int>::create(std::move(key), defaultValue);
}

PreferenceDeclaration<int> ConfigOptionDeclarations::port(QString key, int defaultValue) {
    return PreferencesNotifier<int>::create(std::move(key), defaultValue,
                                            {.validator = &ConfigOptionConverters::isPortNumber});
}

PreferenceDeclaration<QString> ConfigOptionDeclarations::text(QString key, QString defaultValue,
                                                              QList<QString> suggestions) {
    PreferenceDeclaration<QString> options;
    // An empty list is not assigned, so possibleValues keeps its initial state. "warp-account-id"
    // takes this path, while "fragment-packets" passes six suggestions and sets the field.
    if (!suggestions.isEmpty()) {
        options.possibleValues = std::move(suggestions);
    }
    return PreferencesNotifier<QString>::create(std::move(key), std::move(defaultValue),
                                                std::move(options));
}

PreferenceDeclaration<QString> ConfigOptionDeclarations::notBlankText(QString key,
                                                                      QString defaultValue,
                                                                      QList<QString> suggestions) {
    return PreferencesNotifier<QString>::create(std::move(key), std::move(defaultValue),
                                                {.validator = &ConfigOptionConverters::isNotBlank,
                                                 .possibleValues = std::move(suggestions)});
}

PreferenceDeclaration<QString> ConfigOptionDeclarations::url(QString key, QString defaultValue,
                                                             QList<QString> suggestions) {
    return PreferencesNotifier<QString>::create(std::move(key), std::move(defaultValue),
                                                {.validator = &ConfigOptionConverters::isUrlText,
                                                 .possibleValues = std::move(suggestions)});
}

PreferenceDeclaration<QString> ConfigOptionDeclarations::secretText(QString key) {
    // isSecret is copied into the option's row by ConfigOptions::all(), so code that walks the
    // rows can tell secrets apart without knowing their keys.
    return PreferencesNotifier<QString>::create(std::move(key), QString(), {.isSecret = true});
}

PreferenceDeclaration<QStringList> ConfigOptionDeclarations::textList(QString key,
                                                                      QStringList defaultValue) {
    // No converters are passed, so the stored form is left to the notifier's own handling of
    // QStringList.
    return PreferencesNotifier<QStringList>::create(std::move(key), std::move(defaultValue));
}

PreferenceDeclaration<OptionalRange, QString> ConfigOptionDeclarations::range(
    QString key, OptionalRange defaultValue, bool allowEmpty) {
    using MapFrom = PreferencesEntry<OptionalRange, QString>::MapFrom;
    // The two lambdas have different types, so each is wrapped in MapFrom to give the conditional
    // one common type. The flag is fixed inside each lambda, which therefore captures nothing.
    // "tls-fragment-size" passes false and "warp-noise" passes true.
    const MapFrom mapFrom = allowEmpty
                                ? MapFrom([](const QString& text) {
                                      return ConfigOptionConverters::rangeFromText(text, true);
                                  })
                                : MapFrom([](const QString& text) {
                                      return ConfigOptionConverters::rangeFromText(text, false);
                                  });
    return PreferencesNotifier<OptionalRange, QString>::create(
        std::move(key), defaultValue,
        {.mapFrom = mapFrom, .mapTo = &ConfigOptionConverters::rangeToText});
}

PreferenceDeclaration<std::chrono::microseconds, qint64> ConfigOptionDeclarations::duration(
    QString key, std::chrono::microseconds defaultValue) {
    // The value type is finer than the stored one: the 600 s default of "url-test-interval" is
    // 600000000 microseconds in memory and 600 in the store. Both converters must keep using
    // seconds, or values already stored would change meaning.
    return PreferencesNotifier<std::chrono::microseconds, qint64>::create(
        std::move(key), defaultValue,
        {.mapFrom = &ConfigOptionConverters::durationFromSeconds,
         .mapTo = &ConfigOptionConverters::durationToSeconds});
}

PreferenceDeclaration<ServiceMode, QString> ConfigOptionDeclarations::serviceMode() {
    // Differs from `byKey` only in its reader, serviceModeFromKey, which handles unknown text in
    // its own way; writing uses the same toKey. The key is fixed here because that reader serves
    // this one enumeration.
    return PreferencesNotifier<ServiceMode, QString>::create(
        QStringLiteral("service-mode"), ServiceMode::systemProxy,
        {.mapFrom = &ConfigOptionConverters::serviceModeFromKey,
         .mapTo = &ConfigOptionConverters::toKey<ServiceMode>});
}

PreferenceDeclaration<QString> ConfigOptionDeclarations::directDnsAddress() {
    return PreferencesNotifier<QString>::create(
        QStringLiteral("direct-dns-address"), QStringLiteral("1.1.1.1"),
        {.defaultValueFunction = [](Ref ref) -> std::optional<QString> {
             // Read once, not watched: the default holds until the option is rebuilt.
             if (ref.read(ConfigOptions::region) == Region::cn) {
                 return QStringLiteral("223.5.5.5");
             }
             return QStringLiteral("1.1.1.1");
         },
         .validator = &ConfigOptionConverters::isNotBlank,
         .possibleValues = QList<QString>{
             QStringLiteral("local"),
             QStringLiteral("udp://223.5.5.5"),
             QStringLiteral("udp://1.1.1.1"),
             QStringLiteral("udp://1.1.1.2"),
             QStringLiteral("tcp://1.1.1.1"),
             QStringLiteral("https://1.1.1.1/dns-query"),
             QStringLiteral("https://cloudflare-dns.com/dns-query"),
             QStringLiteral("4.4.2.2"),
             QStringLiteral("8.8.8.8"),
         }});
}

}  // namespace velqor
