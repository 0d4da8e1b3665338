/*
 * Turns a QLocale into an ICU locale with fixed digits and calendar, and reads the decimal
 * separator from that same locale. Separators are cached by language tag, behind a mutex.
 */
#include "utils/LatinDigitLocale.h"

#include <unicode/dcfmtsym.h>

#include <QHash>
#include <QMutex>

namespace velqor {

icu::Locale LatinDigitLocale::icu(const QLocale& locale) {
    const QString tag =
        locale.language() == QLocale::C ? QStringLiteral("en-US") : locale.bcp47Name();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status) || result.isBogus()) {
        result = icu::Locale::getUS();
    }
    // ICU calls return at once when the status they are given already holds a failure, so it is
    // reset before each one; otherwise a failed step would suppress the next.
    status = U_ZERO_ERROR;
    result.setKeywordValue("calendar", "gregorian", status);
    status = U_ZERO_ERROR;
    result.setKeywordValue("numbers", "latn", status);
    return result;
}

QString LatinDigitLocale::decimalSeparator(const QLocale& locale) {
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    const QString key = locale.bcp47Name();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu(locale), status);
    // Stays "." when ICU cannot load the symbols or has an empty one; that fallback is cached as
    // well.
    QString separator = QStringLiteral(".");
    if (U_SUCCESS(status)) {
        const icu::UnicodeString& symbol =
            symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
        if (!symbol.isEmpty()) {
            separator =
                QString(reinterpret_cast<const QChar*>(symbol.getBuffer()), symbol.length());
        }
    }
    cache.insert(key, separator);
    return separator;
}

}  // namespace velqor
