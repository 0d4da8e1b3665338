/*
 * Converts preference values to text and back without throwing for text that does not parse. Sizes
 * and points share one path: both writers format each number through realText, and both readers go
 * through pairFromText and only wrap its result. Failures travel as the error side of
 * tl::expected, and an error that quotes the input takes its first 64 characters at most.
 */
#include "core/preferences/PreferenceConverters.h"

#include <QLocale>
#include <cmath>

namespace velqor {

QString PreferenceConverters::realText(double value) {
    // Non-finite values leave early, because the suffix step below would otherwise turn "inf" into
    // "inf.0".
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    auto text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 868.0 formats as "868" and gains ".0", while "0.1" and "1e+21" already show they are reals
    // and stay unchanged.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString PreferenceConverters::joinList(const QStringList& list) {
    return list.join(QLatin1Char(';'));
}

QStringList PreferenceConverters::splitList(const QString& text) {
    // Splitting an empty text would give a list holding one empty string, not an empty list.
    if (text.isEmpty()) {
        return {};
    }
    return text.split(QLatin1Char(';'));
}

tl::expected<std::pair<double, double>, QString> PreferenceConverters::pairFromText(
    const QString& text) {
    const auto pieces = text.split(QLatin1Char(','));
    // Must come before the indexing below: "868.0" yields a single piece, so pieces[1] would be
    // out of bounds.
    if (pieces.size() < 2) {
        return tl::unexpected(QStringLiteral("expected two numbers separated by \",\""));
    }
    bool firstOk = false;
    bool secondOk = false;
    const double first = pieces[0].toDouble(&firstOk);
    const double second = pieces[1].toDouble(&secondOk);
    if (!firstOk || !secondOk) {
        return tl::unexpected(QStringLiteral("[%1] is not a pair of numbers").arg(text.left(64)));
    }
    return std::pair{first, second};
}

QString PreferenceConverters::sizeToText(const QSizeF& size) {
    return realText(size.width()) + QLatin1Char(',') + realText(size.height());
}

tl::expected<QSizeF, QString> PreferenceConverters::sizeFromText(const QString& text) {
    // The lambda runs only on success; an error from pairFromText passes through unchanged.
    return pairFromText(text).map([](auto pair) { return QSizeF(pair.first, pair.second); });
}

QString PreferenceConverters::pointToText(const QPointF& point) {
    return realText(point.x()) + QLatin1Char(',') + realText(point.y());
}

tl::expected<QPointF, QString> PreferenceConverters::pointFromText(const QString& text) {
    return pairFromText(text).map([](auto pair) { return QPointF(pair.first, pair.second); });
}

QString PreferenceConverters::dateTimeToText(const QDateTime& value) {
    return value.toString(Qt::ISODateWithMs);
}

tl::expected<QDateTime, QString> PreferenceConverters::dateTimeFromText(const QString& text) {
    const auto value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) {
        return tl::unexpected(
            QStringLiteral("[%1] is not an ISO-8601 date and time").arg(text.left(64)));
    }
    return value;
}

}  // namespace velqor
