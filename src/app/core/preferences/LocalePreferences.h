#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/preferences/PreferencesEntry.h"

namespace velqor {

// The interface language, stored by the locale's name under "locale". The
// state is the stored locale read back at build, so the language chosen at
// the first run holds at later starts; an absent or unknown name gives
// English ("en").
class LocalePreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ localeName NOTIFY changed)

  public:
    // The locale as its name until the locale type of the string tables is
    // wired in; `localeName` and `localeFromName` are the only mapping.
    using Locale = QString;

    static QString localeName(const Locale& locale) { return locale; }
    static std::optional<Locale> localeFromName(const QString& name);
    static Locale defaultLocale() { return QStringLiteral("en"); }
    // The locale names, in the fixed order of the string tables.
    static const QStringList& localeNames();

    explicit LocalePreferences(std::shared_ptr<PreferencesStore> store, QObject* parent = nullptr);

    const Locale& state() const { return state_; }
    QString localeName() const { return localeName(state_); }

    // Takes the locale at once, then stores its name; the state keeps the
    // new locale even when storing fails (which the entry logs).
    QCoro::Task<void> changeLocale(Locale locale);

  signals:
    void changed();

  private:
    PreferencesEntry<Locale, QString> entry_;
    Locale state_;
};

}  // namespace velqor
