#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

namespace velqor {

// The user's own settings for one profile.
// Every member has a default ({} at the least): a designated initializer may
// leave any of them out (g++ warns of one left out that has none).
struct UserOverride {
    // Form version; always 1 after reading.
    qint64 version = 1;
    // The name the user chose; when not empty it wins over header names.
    std::optional<QString> name{};
    // The profile is not refreshed automatically.
    bool isAutoUpdateDisable = false;
    // Refresh interval in whole hours.
    std::optional<qint64> updateInterval{};
    std::optional<bool> enableWarp{};
    std::optional<bool> enableFragment{};

    // The JSON object with all six keys, in this order, absent values as null.
    nlohmann::ordered_json toJson() const;
    // Reads the fields of a JSON object (after the version migration): numbers
    // truncated toward zero, null or a missing key giving the default. A value
    // of another type, or a number outside the 64-bit range, fails.
    static tl::expected<UserOverride, QString> fromJson(const nlohmann::ordered_json& json);

    // The compact JSON text of toJson().
    QString toStr() const;
    // Absent text gives an absent override. Otherwise the text must be a JSON
    // object (nested no deeper than outside JSON may be) whose "version" is an
    // integer, null or missing; it is read as version 1.
    static tl::expected<std::optional<UserOverride>, QString> fromStr(
        const std::optional<QString>& text);

    // "UserOverride(version: 1, name: A, isAutoUpdateDisable: false, ...)"
    QString toString() const;

    friend bool operator==(const UserOverride&, const UserOverride&) = default;
};

size_t qHash(const UserOverride& value, size_t seed = 0);

}  // namespace velqor
