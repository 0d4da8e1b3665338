/*
 * Reads typed values from one JSON object and throws an Error that names the full path of the
 * offending key. The getters look the key up through find, which tolerates absence, or require,
 * which does not, then check the kind before converting. Nested objects and lists yield further
 * readers with a longer path. Readers point into the JSON without copying it, so it must outlive
 * them and everything derived from them.
 */
#include "singbox/model/SingboxJsonReader.h"

#include <cmath>
#include <limits>

namespace velqor {

SingboxJsonReader::SingboxJsonReader(const nlohmann::ordered_json& value, QString path)
    : value_(&value), path_(std::move(path)) {
    if (!value.is_object()) {
        throw Error(QStringLiteral("%1: expected an object but found %2")
                        .arg(path_.isEmpty() ? QStringLiteral("the options") : path_,
                             QString::fromLatin1(value.type_name())));
    }
}

// Gives nullptr only for an absent key; a key holding JSON null gives a pointer to that null, so
// lenient getters test for both.
const nlohmann::ordered_json* SingboxJsonReader::find(const char* key) const {
    const auto found = value_->find(key);
    return found == value_->end() ? nullptr : &*found;
}

// Presence is the only check: a null value passes here and then fails the kind check of the
// calling getter.
const nlohmann::ordered_json& SingboxJsonReader::require(const char* key) const {
    const auto* value = find(key);
    if (!value) {
        throw Error(QStringLiteral("%1 is missing").arg(pathOf(key)));
    }
    return *value;
}

// Joins the path and the key in brackets: "mtu" at the root gives "[mtu]", and "ip" under
// "rules[0]" gives "[rules[0].ip]".
QString SingboxJsonReader::pathOf(const char* key) const {
    const auto name = QString::fromUtf8(key);
    return QStringLiteral("[%1]").arg(path_.isEmpty() ? name : path_ + QLatin1Char('.') + name);
}

void SingboxJsonReader::typeError(const char* key, const char* expected,
                                  const nlohmann::ordered_json* found) const {
    throw Error(
        QStringLiteral("%1: expected %2 but found %3")
            .arg(pathOf(key), QString::fromLatin1(expected),
                 found ? QString::fromLatin1(found->type_name()) : QStringLiteral("nothing")));
}

QString SingboxJsonReader::supportedTexts(const QStringList& texts) {
    QStringList quoted;
    for (const auto& text : texts) {
        quoted << QLatin1Char('"') + text + QLatin1Char('"');
    }
    return quoted.join(QStringLiteral(", "));
}

QString SingboxJsonReader::text(const char* key) const {
    const auto& value = require(key);
    if (!value.is_string()) {
        typeError(key, "string", &value);
    }
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> SingboxJsonReader::optionalText(const char* key) const {
    const auto* value = find(key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        typeError(key, "string", value);
    }
    return QString::fromStdString(value->get<std::string>());
}

bool SingboxJsonReader::boolean(const char* key) const {
    const auto& value = require(key);
    if (!value.is_boolean()) {
        typeError(key, "boolean", &value);
    }
    return value.get<bool>();
}

bool SingboxJsonReader::booleanOr(const char* key, bool fallback) const {
    const auto* value = find(key);
    if (!value || value->is_null()) {
        return fallback;
    }
    if (!value->is_boolean()) {
        typeError(key, "boolean", value);
    }
    return value->get<bool>();
}

int SingboxJsonReader::integer(const char* key) const {
    const auto& value = require(key);
    if (!value.is_number()) {
        typeError(key, "number", &value);
    }
    // Compared as a truncated double: every int is exact in a double, and
    // 64-bit integers beyond the int range stay beyond it.
    const double truncated =
        value.is_number_float()
            ? std::trunc(value.get<double>())
            : (value.is_number_unsigned() ? static_cast<double>(value.get<std::uint64_t>())
                                          : static_cast<double>(value.get<std::int64_t>()));
    // The negated form also rejects NaN, for which both comparisons are false. 1500.9 passes as
    // 1500, while 3000000000 is refused before the cast, which would be undefined for it.
    if (!(truncated >= std::numeric_limits<int>::min() &&
          truncated <= std::numeric_limits<int>::max())) {
        throw Error(QStringLiteral("%1: the number is out of range").arg(pathOf(key)));
    }
    return static_cast<int>(truncated);
}

// Inherits the int limit of integer, so even the largest count, 2147483647 seconds, fits when
// widened to microseconds.
std::chrono::microseconds SingboxJsonReader::seconds(const char* key) const {
    return std::chrono::seconds(integer(key));
}

QStringList SingboxJsonReader::textList(const char* key) const {
    const auto& value = require(key);
    if (!value.is_array()) {
        typeError(key, "array", &value);
    }
    QStringList list;
    for (const auto& element : value) {
        if (!element.is_string()) {
            // The message names the list and the kind found; the first element that is not a
            // string rejects the whole list.
            throw Error(QStringLiteral("%1: expected strings but found %2")
                            .arg(pathOf(key), QString::fromLatin1(element.type_name())));
        }
        list << QString::fromStdString(element.get<std::string>());
    }
    return list;
}

OptionalRange SingboxJsonReader::range(const char* key) const {
    const auto parsed = OptionalRange::parse(text(key), true);
    // The message leaves out the rejected text, unlike the kind of detail given for enumerations.
    if (!parsed) {
        throw Error(QStringLiteral("%1: not a range").arg(pathOf(key)));
    }
    return *parsed;
}

SingboxJsonReader SingboxJsonReader::object(const char* key) const {
    const auto& value = require(key);
    if (!value.is_object()) {
        typeError(key, "object", &value);
    }
    // Strips the brackets that pathOf adds, since the child adds its own: "[warp]" becomes "warp",
    // and a key below it "[warp.key]".
    return SingboxJsonReader(value, pathOf(key).mid(1).chopped(1));
}

std::vector<SingboxJsonReader> SingboxJsonReader::objectList(const char* key) const {
    const auto& value = require(key);
    if (!value.is_array()) {
        typeError(key, "array", &value);
    }
    std::vector<SingboxJsonReader> list;
    const QString base = pathOf(key).mid(1).chopped(1);
    int index = 0;
    for (const auto& element : value) {
        // The constructor does the object check for each element, so a string in third place fails
        // as "rules[2]: expected an object but found string".
        list.emplace_back(element, QStringLiteral("%1[%2]").arg(base).arg(index++));
    }
    return list;
}

}  // namespace velqor
