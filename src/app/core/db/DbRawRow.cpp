/*
 * Reads the current row of a stepped SQLite statement, either converted into values or encoded as
 * bytes for comparison. Each read asks SQLite for the column's storage class first and then uses
 * the matching accessor, so no value is coerced to another kind. The two encoders, one over the
 * live row and one over converted values, share the append helpers and must stay in step, or equal
 * rows would stop giving equal bytes.
 */
#include "core/db/DbRawRow.h"

#include <sqlite3.h>

#include <cstring>

namespace velqor {

namespace {

// Kind markers of the encoding; a length or a fixed-size number follows.
enum : char { kNull = 'n', kInteger = 'i', kReal = 'r', kText = 't', kBlob = 'b' };

// Copies the number's memory as it stands, in the machine's own byte order, so the result suits
// comparison within one machine rather than exchange between machines.
template <typename N>
void appendNumber(QByteArray& out, N number) {
    char bytes[sizeof(N)];
    std::memcpy(bytes, &number, sizeof(N));
    out.append(bytes, static_cast<qsizetype>(sizeof(N)));
}

// The length keeps neighbouring values apart: without it "ab", "c" and "a", "bc" would run
// together alike. Taking it as qint64 gives both encoders the same eight-byte field, so "ab" takes
// 1 + 8 + 2 = 11 bytes.
void appendBytes(QByteArray& out, char kind, const char* data, qint64 size) {
    out.append(kind);
    appendNumber(out, size);
    out.append(data, static_cast<qsizetype>(size));
}

}  // namespace

DbRawRow::DbRawRow(sqlite3_stmt* statement, std::shared_ptr<const QStringList> columns)
    : statement_(statement), columns_(std::move(columns)) {}

bool DbRawRow::isText(int index) const {
    return sqlite3_column_type(statement_, index) == SQLITE_TEXT;
}

QByteArrayView DbRawRow::utf8(int index) const {
    // Checked first because sqlite3_column_text would convert a number or blob to text instead of
    // refusing it.
    if (!isText(index)) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    // The view points into SQLite's own buffer, so it must be used before the statement is
    // stepped, reset or finalized.
    return QByteArrayView(text, sqlite3_column_bytes(statement_, index));
}

SqlValue DbRawRow::value(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_INTEGER:
            return SqlValue(static_cast<qint64>(sqlite3_column_int64(statement_, index)));
        case SQLITE_FLOAT:
            return SqlValue(sqlite3_column_double(statement_, index));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
            return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(statement_, index)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, index));
            return SqlValue(QByteArray(data, sqlite3_column_bytes(statement_, index)));
        }
        default:
            return SqlValue();
    }
}

DbRow DbRawRow::toRow() const {
    std::vector<SqlValue> values;
    values.reserve(static_cast<size_t>(size()));
    for (int i = 0; i < size(); ++i) {
        values.push_back(value(i));
    }
    // The column names are shared rather than copied, so rows made from one statement point at the
    // same list.
    return DbRow(columns_, std::move(values));
}

void DbRawRow::appendEncoded(QByteArray& out) const {
    for (int i = 0; i < size(); ++i) {
        switch (sqlite3_column_type(statement_, i)) {
            case SQLITE_INTEGER:
                out.append(kInteger);
                appendNumber(out, static_cast<qint64>(sqlite3_column_int64(statement_, i)));
                break;
            case SQLITE_FLOAT:
                out.append(kReal);
                appendNumber(out, sqlite3_column_double(statement_, i));
                break;
            case SQLITE_TEXT: {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
                appendBytes(out, kText, text, sqlite3_column_bytes(statement_, i));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, i));
                // SQLite answers a null pointer for an empty blob; the marker and zero length
                // still tell it from NULL, which is a marker alone.
                appendBytes(out, kBlob, data, sqlite3_column_bytes(statement_, i));
                break;
            }
            default:
                out.append(kNull);
                break;
        }
    }
}

void DbRawRow::appendEncoded(const std::vector<SqlValue>& values, QByteArray& out) {
    for (const auto& value : values) {
        const auto& storage = value.storage();
        if (const auto* n = std::get_if<qint64>(&storage)) {
            out.append(kInteger);
            appendNumber(out, *n);
        } else if (const auto* r = std::get_if<double>(&storage)) {
            out.append(kReal);
            appendNumber(out, *r);
        } else if (const auto* t = std::get_if<QString>(&storage)) {
            // Converted before measuring, since the length must count UTF-8 bytes as SQLite does,
            // not UTF-16 units: "é" is one unit but two bytes.
            const QByteArray utf8 = t->toUtf8();
            appendBytes(out, kText, utf8.constData(), utf8.size());
        } else if (const auto* b = std::get_if<QByteArray>(&storage)) {
            appendBytes(out, kBlob, b->constData(), b->size());
        } else {
            out.append(kNull);
        }
    }
}

}  // namespace velqor
