#pragma once

#include <QObject>
#include <optional>

#include "core/localization/AppLocale.h"
#include "core/preferences/PreferencesEntry.h"
#include "core/state/Notifier.h"

namespace velqor {

// The interface language, stored by the locale's name under "locale". The
// state is the stored locale read back at build, so the language chosen at
// the first run holds at later starts; an absent or unknown name gives
// English. It watches the preference store and rebuilds with it. Holder:
// localePreferencesProvider.
class LocalePreferences : public Notifier<AppLocale> {
    Q_OBJECT
    Q_PROPERTY(QString locale READ localeName NOTIFY stateChanged)

  public:
    // The current locale's name ("ptBr").
    QString localeName() const;

    // Takes the locale at once, then stores its name; the state keeps the
    // new locale even when storing fails (which the entry logs).
    QCoro::Task<void> changeLocale(AppLocale locale);

  protected:
    AppLocale build() override;

  private:
    std::optional<PreferencesEntry<AppLocale, QString>> entry_;
};

}  // namespace velqor
