#pragma once

#include <QList>
#include <QLocale>

namespace velqor {

// The locales the interface supports, for the root view.
class AppLocaleUtils {
  public:
    // The platform locales of all AppLocale values, in order (en, ar, es, fa,
    // fr, id, pt_BR, ru, tr, zh_CN, zh_TW).
    static QList<QLocale> supportedLocales();
};

}  // namespace velqor
