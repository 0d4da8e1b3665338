#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <optional>

#include "core/model/Region.h"
#include "core/preferences/PreferenceDeclaration.h"
#include "features/auto_start/model/AutoStartIntent.h"
#include "features/per_app_proxy/model/PerAppProxyMode.h"
#include "features/window/model/ActionsAtClosing.h"

namespace velqor {

// The application's own settings as preference declarations, each a
// kept-alive holder whose state is the current value.
class Preferences {
  public:
    // "window_position": none, or "<x>,<y>" with real numbers; none removes the key.
    static PreferenceDeclaration<std::optional<QPointF>, std::optional<QString>> windowPosition();
    // "window_size": "<width>,<height>", 868.0 x 668.0 by default.
    static PreferenceDeclaration<QSizeF, QString> windowSize();
    static PreferenceDeclaration<bool> windowMaximized();
    static PreferenceDeclaration<bool> disableMemoryLimit();
    static PreferenceDeclaration<ActionsAtClosing, QString> actionAtClose();
    static PreferenceDeclaration<PerAppProxyMode, QString> perAppProxyMode();
    // ISO-8601 text; none removes the key; text that does not parse reads as none.
    static PreferenceDeclaration<std::optional<QDateTime>, std::optional<QString>>
    autoAppsSelectionLastUpdate();
    static PreferenceDeclaration<double> autoAppsSelectionUpdateInterval();
    // The region's name; none is written as the empty text, which reads as none.
    static PreferenceDeclaration<std::optional<Region>, QString> autoAppsSelectionRegion();
    static PreferenceDeclaration<bool> introCompleted();
    static PreferenceDeclaration<AutoStartIntent, QString> autoStartIntent();
    static PreferenceDeclaration<bool> silentStart();
    static PreferenceDeclaration<int> acceptedDataConsentVersion();

    // "enable_analytics", read and written directly by the error-reporting
    // switch: on unless stored otherwise.
    static PreferencesEntry<bool> enableAnalytics(std::shared_ptr<PreferencesStore> store);

    // An enumeration stored by its name.
    template <NamedEnum E>
    static PreferenceDeclaration<E, QString> enumByName(QString key, E defaultValue) {
        return PreferencesNotifier<E, QString>::create(
            std::move(key), defaultValue,
            {.mapFrom = &PreferenceConverters::enumFromText<E>,
             .mapTo = &PreferenceConverters::enumToText<E>});
    }
};

}  // namespace velqor
