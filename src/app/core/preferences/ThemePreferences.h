#pragma once

#include <QObject>
#include <memory>

#include "core/preferences/PreferencesEntry.h"
#include "core/theme/AppThemeMode.h"

namespace velqor {

// The theme mode, stored by its name under "theme_mode". Its state is read at
// build; a missing key, or text that names no mode, gives `system` (the
// latter with the entry's warning).
class ThemePreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeName NOTIFY changed)

  public:
    explicit ThemePreferences(std::shared_ptr<PreferencesStore> store, QObject* parent = nullptr);

    AppThemeMode state() const { return state_; }
    QString modeName() const { return enumName(state_); }

    // Takes the mode at once, then stores it; the state keeps the new mode
    // even when storing fails (which the entry logs).
    QCoro::Task<void> changeThemeMode(AppThemeMode mode);

  signals:
    void changed();

  private:
    PreferencesEntry<AppThemeMode, QString> entry_;
    AppThemeMode state_;
};

}  // namespace velqor
