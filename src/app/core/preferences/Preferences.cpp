#include "core/preferences/Preferences.h"

namespace velqor {

PreferenceDeclaration<std::optional<QPointF>, std::optional<QString>>
Preferences::windowPosition() {
    using Position = std::optional<QPointF>;
    using Stored = std::optional<QString>;
    return PreferencesNotifier<Position, Stored>::create(
        QStringLiteral("window_position"), std::nullopt,
        {.mapFrom = [](const Stored& text) -> tl::expected<Position, QString> {
             if (!text) {
                 return Position{};
             }
             return PreferenceConverters::pointFromText(*text).map(
                 [](QPointF point) { return Position(point); });
         },
         .mapTo = [](const Position& point) -> Stored {
             if (!point) {
                 return std::nullopt;
             }
             return PreferenceConverters::pointToText(*point);
         }});
}

PreferenceDeclaration<QSizeF, QString> Preferences::windowSize() {
    return PreferencesNotifier<QSizeF, QString>::create(
        QStringLiteral("window_size"), QSizeF(868.0, 668.0),
        {.mapFrom = &PreferenceConverters::sizeFromText,
         .mapTo = &PreferenceConverters::sizeToText});
}

PreferenceDeclaration<bool> Preferences::windowMaximized() {
    return PreferencesNotifier<bool>::create(QStringLiteral("window_maximized"), false);
}

PreferenceDeclaration<bool> Preferences::disableMemoryLimit() {
    return PreferencesNotifier<bool>::create(QStringLiteral("disable_memory_limit"), true);
}

PreferenceDeclaration<ActionsAtClosing, QString> Preferences::actionAtClose() {
    return enumByName(QStringLiteral("action_at_close"), ActionsAtClosing::ask);
}

PreferenceDeclaration<PerAppProxyMode, QString> Preferences::perAppProxyMode() {
    return enumByName(QStringLiteral("per_app_proxy_mode"), PerAppProxyMode::off);
}

PreferenceDeclaration<std::optional<QDateTime>, std::optional<QString>>
Preferences::autoAppsSelectionLastUpdate() {
    using Time = std::optional<QDateTime>;
    using Stored = std::optional<QString>;
    return PreferencesNotifier<Time, Stored>::create(
        QStringLiteral("auto_apps_selection_last_update"), std::nullopt,
        {.mapFrom = [](const Stored& text) -> tl::expected<Time, QString> {
             if (!text) {
                 return Time{};
             }
             return PreferenceConverters::dateTimeFromText(*text).map(
                 [](QDateTime time) { return Time(std::move(time)); });
         },
         .mapTo = [](const Time& time) -> Stored {
             if (!time) {
                 return std::nullopt;
             }
             return PreferenceConverters::dateTimeToText(*time);
         }});
}

PreferenceDeclaration<double> Preferences::autoAppsSelectionUpdateInterval() {
    return PreferencesNotifier<double>::create(
        QStringLiteral("auto_apps_selection_update_interval"), 1.0);
}

PreferenceDeclaration<std::optional<Region>, QString> Preferences::autoAppsSelectionRegion() {
    using Value = std::optional<Region>;
    return PreferencesNotifier<Value, QString>::create(
        QStringLiteral("auto_apps_selection_region"), std::nullopt,
        {.mapFrom = [](const QString& text) -> tl::expected<Value, QString> {
             if (text.isEmpty()) {
                 return Value{};
             }
             return PreferenceConverters::enumFromText<Region>(text).map(
                 [](Region region) { return Value(region); });
         },
         .mapTo = [](const Value& region) -> QString {
             return region ? enumName(*region) : QString();
         }});
}

PreferenceDeclaration<bool> Preferences::introCompleted() {
    return PreferencesNotifier<bool>::create(QStringLiteral("intro_completed"), false);
}

PreferenceDeclaration<AutoStartIntent, QString> Preferences::autoStartIntent() {
    return enumByName(QStringLiteral("auto_start_intent"), AutoStartIntent::unset);
}

PreferenceDeclaration<bool> Preferences::silentStart() {
    return PreferencesNotifier<bool>::create(QStringLiteral("silent_start"), false);
}

PreferenceDeclaration<int> Preferences::acceptedDataConsentVersion() {
    return PreferencesNotifier<int>::create(QStringLiteral("data_consent_version"), 0);
}

PreferencesEntry<bool> Preferences::enableAnalytics(std::shared_ptr<PreferencesStore> store) {
    return PreferencesEntry<bool>(std::move(store), QStringLiteral("enable_analytics"), true);
}

}  // namespace velqor
