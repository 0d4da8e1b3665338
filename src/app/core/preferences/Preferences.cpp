#include "core/preferences/Preferences.h"

namespace velqor {

const PreferenceHolder<std::optional<QPointF>, std::optional<QString>> Preferences::windowPosition{
    QStringLiteral("Preferences.windowPosition"), [] {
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
    }()};

const PreferenceHolder<QSizeF, QString> Preferences::windowSize{
    QStringLiteral("Preferences.windowSize"),
    PreferencesNotifier<QSizeF, QString>::create(QStringLiteral("window_size"),
                                                 QSizeF(868.0, 668.0),
                                                 {.mapFrom = &PreferenceConverters::sizeFromText,
                                                  .mapTo = &PreferenceConverters::sizeToText})};

const PreferenceHolder<bool> Preferences::windowMaximized{
    QStringLiteral("Preferences.windowMaximized"),
    PreferencesNotifier<bool>::create(QStringLiteral("window_maximized"), false)};

const PreferenceHolder<bool> Preferences::disableMemoryLimit{
    QStringLiteral("Preferences.disableMemoryLimit"),
    PreferencesNotifier<bool>::create(QStringLiteral("disable_memory_limit"), true)};

const PreferenceHolder<ActionsAtClosing, QString> Preferences::actionAtClose{
    QStringLiteral("Preferences.actionAtClose"),
    enumByName(QStringLiteral("action_at_close"), ActionsAtClosing::ask)};

const PreferenceHolder<PerAppProxyMode, QString> Preferences::perAppProxyMode{
    QStringLiteral("Preferences.perAppProxyMode"),
    enumByName(QStringLiteral("per_app_proxy_mode"), PerAppProxyMode::off)};

const PreferenceHolder<std::optional<QDateTime>, std::optional<QString>>
    Preferences::autoAppsSelectionLastUpdate{
        QStringLiteral("Preferences.autoAppsSelectionLastUpdate"), [] {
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
        }()};

const PreferenceHolder<double> Preferences::autoAppsSelectionUpdateInterval{
    QStringLiteral("Preferences.autoAppsSelectionUpdateInterval"),
    PreferencesNotifier<double>::create(QStringLiteral("auto_apps_selection_update_interval"),
                                        1.0)};

const PreferenceHolder<std::optional<Region>, QString> Preferences::autoAppsSelectionRegion{
    QStringLiteral("Preferences.autoAppsSelectionRegion"), [] {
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
    }()};

const PreferenceHolder<bool> Preferences::introCompleted{
    QStringLiteral("Preferences.introCompleted"),
    PreferencesNotifier<bool>::create(QStringLiteral("intro_completed"), false)};

const PreferenceHolder<AutoStartIntent, QString> Preferences::autoStartIntent{
    QStringLiteral("Preferences.autoStartIntent"),
    enumByName(QStringLiteral("auto_start_intent"), AutoStartIntent::unset)};

const PreferenceHolder<bool> Preferences::silentStart{
    QStringLiteral("Preferences.silentStart"),
    PreferencesNotifier<bool>::create(QStringLiteral("silent_start"), false)};

const PreferenceHolder<int> Preferences::acceptedDataConsentVersion{
    QStringLiteral("Preferences.acceptedDataConsentVersion"),
    PreferencesNotifier<int>::create(QStringLiteral("data_consent_version"), 0)};

PreferencesEntry<bool> Preferences::enableAnalytics(std::shared_ptr<PreferencesStore> store) {
    return PreferencesEntry<bool>(std::move(store), QStringLiteral("enable_analytics"), true);
}

}  // namespace velqor
