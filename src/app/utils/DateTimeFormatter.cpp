#include "utils/DateTimeFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QHash>
#include <QMutex>
#include <memory>

#include "utils/LatinDigitLocale.h"

namespace velqor {

namespace {

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// One locale's date and time formatters, built once and kept.
struct Formatters {
    std::unique_ptr<icu::SimpleDateFormat> date;
    std::unique_ptr<icu::SimpleDateFormat> time;
};

std::unique_ptr<icu::SimpleDateFormat> formatterFor(icu::DateTimePatternGenerator& generator,
                                                    const char* skeleton,
                                                    const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern =
        generator.getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // The fields are given as wall-clock values in UTC; no zone shifts them.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    return formatter;
}

Formatters buildFormatters(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) {
        return {};
    }
    return {formatterFor(*generator, "yMMMd", locale), formatterFor(*generator, "Hm", locale)};
}

QString formatWith(icu::SimpleDateFormat* formatter, UDate date) {
    if (formatter == nullptr) {
        return {};
    }
    icu::UnicodeString out;
    formatter->format(date, out);
    return toQString(out);
}

}  // namespace

QString DateTimeFormatter::format(const QDateTime& dateTime, const QLocale& locale) {
    if (!dateTime.isValid()) {
        return {};
    }
    // The wall-clock fields of `dateTime`, as if they were UTC.
    const QDateTime fields(dateTime.date(), dateTime.time(), Qt::UTC);
    const auto when = static_cast<UDate>(fields.toMSecsSinceEpoch());

    static QMutex mutex;
    static QHash<QString, std::shared_ptr<Formatters>> cache;
    // Formatters are built once per locale; ICU formatters are not safe to use
    // from two threads at once, so formatting happens under the lock as well.
    QMutexLocker lock(&mutex);
    auto& formatters = cache[locale.name() + QLatin1Char('|') + locale.bcp47Name()];
    if (!formatters) {
        formatters = std::make_shared<Formatters>(buildFormatters(LatinDigitLocale::icu(locale)));
    }
    return formatWith(formatters->date.get(), when) + QLatin1Char(' ') +
           formatWith(formatters->time.get(), when);
}

}  // namespace velqor
