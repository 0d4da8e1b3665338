/*
 * Converts the per-profile user settings to and from JSON, and gives them a display text and a
 * hash. Reading text goes through `fromStr`, which parses, checks the version and overwrites it
 * with 1, then leaves the fields to `fromJson`. Failures are returned as messages, and the first
 * bad field ends the reading, so a partly filled value never reaches the caller. Writing goes the
 * other way, `toStr` dumping what `toJson` builds.
 */
#include "features/profile/model/UserOverride.h"

#include <QHash>
#include <cmath>
#include <limits>

#include "core/db/tables/RowText.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

// Writes an absent value as an explicit null, which the readers below treat the same as a missing
// key.
template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

QString wrongType(const char* key, const Json& value) {
    return QStringLiteral("user override: \"%1\" holds a %2")
        .arg(QString::fromLatin1(key), platform::BoundedJson::typeName(value));
}

// A JSON number truncated toward zero; nothing for a missing key or null.
tl::expected<std::optional<qint64>, QString> readTruncated(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        // This is a success that holds nothing, not an error; the caller decides which default
        // applies.
        return std::nullopt;
    }
    // `is_number_integer` is also true for unsigned numbers, hence the second test. The parser
    // stores non-negative literals as unsigned, so -3 is read here and 24 in the next branch.
    if (it->is_number_integer() && !it->is_number_unsigned()) {
        return it->get<qint64>();
    }
    if (it->is_number_unsigned()) {
        const auto value = it->get<quint64>();
        // Checked before the cast, which would otherwise turn 9223372036854775808 into a negative
        // number.
        if (value > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return tl::make_unexpected(wrongType(key, *it));
        }
        return static_cast<qint64>(value);
    }
    // Fractions are dropped toward zero, so 2.9 gives 2 and -2.9 gives -2. The range test is
    // written as a negation so that a NaN, which fails both comparisons, is rejected as well.
    if (it->is_number_float()) {
        const double truncated = std::trunc(it->get<double>());
        // Converting a real outside the 64-bit range is undefined: such a
        // value counts as one of the wrong type. 2^63 itself is outside.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) {
            return tl::make_unexpected(
                QStringLiteral("user override: \"%1\" is out of range").arg(QLatin1String(key)));
        }
        return static_cast<qint64>(truncated);
    }
    return tl::make_unexpected(wrongType(key, *it));
}

// Strict about type: 0, 1 or "true" is an error, not a flag. Missing and null stay distinct from
// false, which the optional switches need.
tl::expected<std::optional<bool>, QString> readBool(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_boolean()) {
        return tl::make_unexpected(wrongType(key, *it));
    }
    return it->get<bool>();
}

}  // namespace

Json UserOverride::toJson() const {
    Json json = Json::object();
    json["version"] = version;
    // The name is converted to a UTF-8 `std::string` first, while `orNull` passes its value to
    // Json unchanged.
    json["name"] = name ? Json(name->toStdString()) : Json(nullptr);
    json["isAutoUpdateDisable"] = isAutoUpdateDisable;
    json["updateInterval"] = orNull(updateInterval);
    json["enableWarp"] = orNull(enableWarp);
    json["enableFragment"] = orNull(enableFragment);
    return json;
}

tl::expected<UserOverride, QString> UserOverride::fromJson(const Json& json) {
    if (!json.is_object()) {
        return tl::make_unexpected(QStringLiteral("user override: not a JSON object"));
    }
    UserOverride out;
    auto version = readTruncated(json, "version");
    if (!version) {
        return tl::make_unexpected(version.error());
    }
    out.version = version->value_or(1);
    if (const auto it = json.find("name"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) {
            return tl::make_unexpected(wrongType("name", *it));
        }
        out.name = QString::fromStdString(it->get<std::string>());
    }
    auto disabled = readBool(json, "isAutoUpdateDisable");
    if (!disabled) {
        return tl::make_unexpected(disabled.error());
    }
    // Absence collapses to false here, so a later `toJson` writes false where the key was missing.
    // The interval and the two switches below keep their absence and are written back as null.
    out.isAutoUpdateDisable = disabled->value_or(false);
    auto interval = readTruncated(json, "updateInterval");
    if (!interval) {
        return tl::make_unexpected(interval.error());
    }
    out.updateInterval = *interval;
    auto warp = readBool(json, "enableWarp");
    if (!warp) {
        return tl::make_unexpected(warp.error());
    }
    out.enableWarp = *warp;
    auto fragment = readBool(json, "enableFragment");
    if (!fragment) {
        return tl::make_unexpected(fragment.error());
    }
    out.enableFragment = *fragment;
    return out;
}

QString UserOverride::toStr() const {
    return QString::fromStdString(toJson().dump());
}

tl::expected<std::optional<UserOverride>, QString> UserOverride::fromStr(
    const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    // Kept in a named variable because the `string_view` passed to the parser only points into
    // these bytes.
    const QByteArray utf8 = text->toUtf8();
    auto json =
        platform::BoundedJson::parseOrdered(std::string_view(utf8.constData(), utf8.size()));
    if (!json) {
        return tl::make_unexpected(QStringLiteral("user override: ") + json.error());
    }
    // Must come before the version is written below: `operator[]` turns a JSON null into an
    // object, so the text "null" would otherwise read as an override full of defaults.
    if (!json->is_object()) {
        return tl::make_unexpected(QStringLiteral("user override: not a JSON object"));
    }
    // Migration of older forms: the version must be an integer when given;
    // every form reads as version 1.
    if (const auto it = json->find("version");
        it != json->end() && !it->is_null() && !it->is_number_integer()) {
        // A float fails here, even 1.0, although `fromJson` alone would truncate it.
        return tl::make_unexpected(wrongType("version", *it));
    }
    (*json)["version"] = 1;
    // The version is already 1 by now, so a stored 3 reads as 1, and an integer too large for
    // `qint64` cannot fail in `readTruncated`.
    auto value = fromJson(*json);
    if (!value) {
        return tl::make_unexpected(value.error());
    }
    return std::optional<UserOverride>(std::move(*value));
}

QString UserOverride::toString() const {
    using rowtext::of;
    return rowtext::record("UserOverride", {{"version", of(version)},
                                            {"name", of(name)},
                                            {"isAutoUpdateDisable", of(isAutoUpdateDisable)},
                                            {"updateInterval", of(updateInterval)},
                                            {"enableWarp", of(enableWarp)},
                                            {"enableFragment", of(enableFragment)}});
}

size_t qHash(const UserOverride& value, size_t seed) {
    // The added 1 keeps a present value whose hash is 0 apart from an absent one, which counts as
    // 0.
    auto opt = [](const auto& v) { return v ? ::qHash(*v) + 1 : size_t(0); };
    return qHashMulti(seed, value.version, opt(value.name), value.isAutoUpdateDisable,
                      opt(value.updateInterval), opt(value.enableWarp), opt(value.enableFragment));
}

}  // namespace velqor
