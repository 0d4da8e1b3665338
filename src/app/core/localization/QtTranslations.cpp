/*
 * Keeps at most one Qt translation catalogue installed in the application and swaps it when the
 * locale changes. The object owns the installed translator, so replacing, clearing and destruction
 * all go through remove.
 */
#include "core/localization/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velqor {

QtTranslations::QtTranslations(QString directory)
    : directory_(directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                     : std::move(directory)) {}

QtTranslations::~QtTranslations() {
    remove();
}

void QtTranslations::remove() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
}

bool QtTranslations::apply(AppLocale locale) {
    if (locale == AppLocale::en) {
        remove();
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    // Loading happens before the application is touched. When no catalogue is found, the previous
    // language's one is still removed, so its texts do not linger.
    if (!translator->load(locale.platformLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                          directory_)) {
        remove();
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // Must run before the assignment below, since it acts on translator_, which still holds the
    // previous catalogue.
    remove();
    translator_ = std::move(translator);
    return true;
}

}  // namespace velqor
