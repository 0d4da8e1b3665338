#pragma once

#include <QString>

namespace velqor {

// The Persian interface asks for the "Shabnam" family, which Debian does not
// package. The bundled Vazirmatn (SIL Open Font License 1.1, see
// assets/fonts/) stands in for it: install() loads it from the resources and
// makes "Shabnam" resolve to it, so the theme keeps the family name.
class PersianFont {
  public:
    static inline const QString bundledFamily = QStringLiteral("Vazirmatn");

    // Loads the bundled faces and adds the substitution; later calls do
    // nothing. False when no face could be loaded.
    static bool install();
};

}  // namespace velqor
