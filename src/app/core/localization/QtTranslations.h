#pragma once

#include <QString>
#include <memory>

#include "core/localization/AppLocale.h"

class QTranslator;

namespace velqor {

// Qt's own texts (standard buttons, input context menus, dialogs) in the
// interface language: installs Qt's translation catalogue of the locale
// ("qt_<locale>.qm") in the application and removes the previous one.
class QtTranslations {
  public:
    // `directory` defaults to Qt's translations directory.
    explicit QtTranslations(QString directory = {});
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // True when a catalogue for the locale is now installed; English needs
    // none, and a locale without a catalogue leaves Qt's texts in English.
    bool apply(AppLocale locale);

    bool isInstalled() const { return translator_ != nullptr; }

  private:
    void remove();

    QString directory_;
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace velqor
