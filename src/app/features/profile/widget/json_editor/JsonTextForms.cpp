/*
 * Writes JSON values in the editor's several text forms and reads typed numbers back. The
 * recursive helpers writeStringified() and writePlain() append to one output string, and both
 * leave scalars to shared functions, so a number looks the same in every form.
 */
#include "features/profile/widget/json_editor/JsonTextForms.h"

#include <QRegularExpression>
#include <cmath>

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

// Compact and with non-ASCII characters kept as they are. The replace handler matters: by default
// the library throws on invalid UTF-8.
std::string scalarText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes the comma after the value unless `last` is set; the line break is left to the caller.
// {"a": [1]} gives the lines `{`, `  "a":   [`, `    1`, `  ]` and `}`, since a nested container
// writes its own indentation even after a key.
void writeStringified(const Json& value, int depth, bool last, std::string& out) {
    const std::string indentation(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string inner = indentation + "  ";
    if (value.is_object()) {
        out += indentation + "{\n";
        std::size_t index = 0;
        for (const auto& [key, member] : value.items()) {
            out += inner + JsonTextForms::literal(key) + ": ";
            writeStringified(member, depth + 1, ++index == value.size(), out);
            out += '\n';
        }
        out += indentation + "}";
    } else if (value.is_array()) {
        out += indentation + "[\n";
        for (std::size_t i = 0; i < value.size(); ++i) {
            const auto& element = value[i];
            // Containers indent themselves, so only scalars need it here.
            if (!element.is_structured()) {
                out += inner;
            }
            writeStringified(element, depth + 1, i + 1 == value.size(), out);
            out += '\n';
        }
        out += indentation + "]";
    } else {
        out += scalarText(value);
    }
    if (!last) {
        out += ',';
    }
}

// Returns false once the limit is passed, which stops every outer level too and leaves the
// brackets open. With limit 5, {"ab": 1, "c": 2} stops as "{ab: 1": the check comes after writing,
// so the result may be longer than the limit.
bool writePlain(const Json& value, qsizetype limit, QString& out) {
    const auto full = [&] { return limit > 0 && out.size() > limit; };
    if (value.is_object()) {
        out += QLatin1Char('{');
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) {
                out += QStringLiteral(", ");
            }
            first = false;
            out += QString::fromStdString(key) + QStringLiteral(": ");
            if (full() || !writePlain(member, limit, out)) {
                return false;
            }
        }
        out += QLatin1Char('}');
    } else if (value.is_array()) {
        out += QLatin1Char('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out += QStringLiteral(", ");
            }
            first = false;
            if (full() || !writePlain(element, limit, out)) {
                return false;
            }
        }
        out += QLatin1Char(']');
    } else {
        out += JsonTextForms::shown(value);
    }
    return !full();
}

}  // namespace

std::string JsonTextForms::literal(const std::string& text) {
    // Wrapping the text in a JSON value lets the library add the quotation marks and escapes.
    return scalarText(Json(text));
}

std::string JsonTextForms::stringify(const Json& value, int depth, bool last) {
    std::string out;
    writeStringified(value, depth, last, out);
    return out;
}

std::string JsonTextForms::copyForm(const Json& value) {
    return value.dump(1, ' ', false, Json::error_handler_t::replace);
}

QString JsonTextForms::plain(const Json& value, qsizetype limit) {
    QString out;
    // The returned flag is not needed: a text cut short is the wanted result as well.
    writePlain(value, limit, out);
    return out;
}

QString JsonTextForms::shown(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
    return QString::fromStdString(scalarText(value));
}

std::optional<Json> JsonTextForms::number(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
    static const QRegularExpression real(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    bool ok = false;
    if (decimal.match(text).hasMatch()) {
        const auto integer = text.toLongLong(&ok);
        // 9223372036854775808 is one too large for a signed 64-bit integer, so it falls through
        // and is kept as a real.
        if (ok) {
            return Json(integer);
        }
        // Too large for an integer: read as a real below.
    } else if (const auto match = hex.match(text); match.hasMatch()) {
        // The sign is captured apart from the digits: "-0x1F" reads 1F as 31 and returns -31. A
        // hexadecimal number that does not fit is refused, with no fallback to a real.
        const auto magnitude = match.captured(2).toLongLong(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        return Json(match.captured(1) == QStringLiteral("-") ? -magnitude : magnitude);
    }
    // At least one digit is required: "1." and ".5" pass, "." does not.
    if (!real.match(text).hasMatch()) {
        return std::nullopt;
    }
    const double value = text.toDouble(&ok);
    // The pattern accepts "1e999", but it exceeds the range of a double and is refused here, as
    // JSON has no infinity.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return Json(value);
}

}  // namespace velqor
