#pragma once

#include <QObject>
#include <optional>

#include "core/preferences/PreferencesEntry.h"
#include "core/state/Notifier.h"
#include "core/theme/AppThemeMode.h"

namespace velqor {

// The theme mode, stored by its name under "theme_mode". Its state is read at
// build; a missing key, or text that names no mode, gives `system` (the
// latter with the entry's warning). It watches the preference store and
// rebuilds with it. Holder: themePreferencesProvider.
class ThemePreferences : public Notifier<AppThemeMode> {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeName NOTIFY stateChanged)

  public:
    QString modeName() const;

    // Takes the mode at once, then stores it; the state keeps the new mode
    // even when storing fails (which the entry logs).
    QCoro::Task<void> changeThemeMode(AppThemeMode mode);

  protected:
    AppThemeMode build() override;

  private:
    std::optional<PreferencesEntry<AppThemeMode, QString>> entry_;
};

}  // namespace velqor
