#pragma once

#include <QDateTime>
#include <QString>
#include <tl/expected.hpp>

namespace velqor {

// Date-times as text in the database.
//
// Writing: a UTC date-time gives its ISO-8601 text ending in "Z"
// ("2024-03-01T10:20:30.000Z"); any other is converted to local time and
// gives its ISO-8601 text without zone, a blank and the local offset
// ("2024-03-01T13:50:30.000 +03:30"). Milliseconds are always written.
//
// Reading: a text ending in an offset (an optional blank, "+" or "-", two
// digits, then optionally an optional ":" and two digits) is read with that
// offset and converted to local time; any other text is read as UTC (a final
// "Z" is added when missing).
class DateTimeTextConverter {
  public:
    static QString toSql(const QDateTime& value);
    static tl::expected<QDateTime, QString> fromSql(const QString& text);

    // The ISO-8601 parse used by fromSql: date, optional time with fraction,
    // optional zone ("Z" or an offset). With a zone the result is UTC,
    // without one it is local time. Fields out of range carry over
    // (month 13 is January of the next year).
    static tl::expected<QDateTime, QString> parseIso8601(const QString& text);
};

}  // namespace velqor
