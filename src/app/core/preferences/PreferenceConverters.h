#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <tl/expected.hpp>

#include "core/utils/EnumNames.h"

namespace velqor {

// The stored forms shared by the preference declarations. Parsers answer an
// error text (never the whole input) when the text does not convert.
class PreferenceConverters {
  public:
    // The text form of a real: the shortest form that reads back the same,
    // always with a fraction or an exponent ("868.0", "0.1", "1e+21").
    static QString realText(double value);

    // A list of texts as one text joined with ";" (no escaping), and back:
    // the empty text is the empty list; otherwise the parts split on ";".
    static QString joinList(const QStringList& list);
    static QStringList splitList(const QString& text);

    // A size as "<width>,<height>" and a point as "<x>,<y>", each number in
    // real form. Reading splits at "," and parses the first two pieces; a
    // missing or unparsable piece fails.
    static QString sizeToText(const QSizeF& size);
    static tl::expected<QSizeF, QString> sizeFromText(const QString& text);
    static QString pointToText(const QPointF& point);
    static tl::expected<QPointF, QString> pointFromText(const QString& text);

    // ISO-8601 text with milliseconds; reading accepts any ISO-8601 date and time.
    static QString dateTimeToText(const QDateTime& value);
    static tl::expected<QDateTime, QString> dateTimeFromText(const QString& text);

    // Enumerations by their names.
    template <NamedEnum E>
    static QString enumToText(E value) {
        return enumName(value);
    }
    template <NamedEnum E>
    static tl::expected<E, QString> enumFromText(const QString& text) {
        if (auto value = enumFromName<E>(text)) {
            return *value;
        }
        return tl::unexpected(
            QStringLiteral("no value of %1 is named [%2]").arg(enumTypeName<E>(), text.left(64)));
    }

  private:
    static tl::expected<std::pair<double, double>, QString> pairFromText(const QString& text);
};

}  // namespace velqor
