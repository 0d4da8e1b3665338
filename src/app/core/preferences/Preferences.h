#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <optional>

#include "core/model/ActionsAtClosing.h"
#include "core/model/AutoStartIntent.h"
#include "core/model/PerAppProxyMode.h"
#include "core/model/Region.h"
#include "core/preferences/PreferenceDeclaration.h"
#include "core/preferences/PreferenceHolder.h"
#include "core/preferences/PreferencesNotifier.h"

namespace velqor {

// The application's own settings, each a kept-alive preference holder whose
// state is the current value (registered under "Preferences.<name>"):
//
//   ref.watch(Preferences::silentStart)                  // bool
//   co_await container.notifier(Preferences::windowSize).update(size);
class Preferences {
  public:
    // "window_position": none, or "<x>,<y>" with real numbers; none removes the key.
    static const PreferenceHolder<std::optional<QPointF>, std::optional<QString>> windowPosition;
    // "window_size": "<width>,<height>", 868.0 x 668.0 by default.
    static const PreferenceHolder<QSizeF, QString> windowSize;
    static const PreferenceHolder<bool> windowMaximized;
    static const PreferenceHolder<bool> disableMemoryLimit;
    static const PreferenceHolder<ActionsAtClosing, QString> actionAtClose;
    static const PreferenceHolder<PerAppProxyMode, QString> perAppProxyMode;
    // ISO-8601 text; none removes the key; text that does not parse reads as none.
    static const PreferenceHolder<std::optional<QDateTime>, std::optional<QString>>
        autoAppsSelectionLastUpdate;
    static const PreferenceHolder<double> autoAppsSelectionUpdateInterval;
    // The region's name; none is written as the empty text, which reads as none.
    static const PreferenceHolder<std::optional<Region>, QString> autoAppsSelectionRegion;
    static const PreferenceHolder<bool> introCompleted;
    static const PreferenceHolder<AutoStartIntent, QString> autoStartIntent;
    static const PreferenceHolder<bool> silentStart;
    static const PreferenceHolder<int> acceptedDataConsentVersion;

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
