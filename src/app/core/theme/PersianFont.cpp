/*
 * Loads the bundled faces and registers the font substitution inside a static initialiser, so the
 * work runs once and later calls return the stored result, even a failed one.
 */
#include "core/theme/PersianFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include "core/logger/Logger.h"
#include "core/theme/AppTheme.h"

namespace velqor {

bool PersianFont::install() {
    static const bool installed = [] {
        // One loaded face is enough for true; a missing one is only logged.
        bool loaded = false;
        for (const auto* face : {"Regular", "Medium", "Bold"}) {
            const auto path = QStringLiteral(":/Velqor/App/assets/fonts/Vazirmatn-%1.ttf")
                                  .arg(QLatin1String(face));
            if (QFontDatabase::addApplicationFont(path) >= 0) {
                loaded = true;
            } else {
                Logger::named(QStringLiteral("PersianFont"))
                    .warning(QStringLiteral("cannot load font [%1]").arg(path));
            }
        }
        // Added even when no face was loaded.
        QFont::insertSubstitution(AppTheme::persianFontFamily, bundledFamily);
        return loaded;
    }();
    return installed;
}

}  // namespace velqor
