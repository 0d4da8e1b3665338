#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

#include "core/db/tables/ProfileEntriesCompanion.h"
#include "features/profile/model/PopulatedHeaders.h"
#include "features/profile/model/ProfileEntity.h"
#include "features/profile/model/ProfileFailure.h"
#include "features/profile/model/SubscriptionInfo.h"

namespace velqor {

// Turns a subscription body (or pasted configuration) and its headers into
// the values of one profile. The rules here are pure except for reading the
// work file; every input is treated as hostile: sizes are bounded, numbers
// that do not fit count as no number, and links reach error texts only
// redacted.
class ProfileParser {
  public:
    // The eight subscription header names the parser keeps.
    static const QStringList& knownHeaderNames();

    // The largest work file the parser reads.
    static constexpr qint64 kMaxBodyBytes = 16LL * 1024 * 1024;

    // The comment-line headers of `content` merged under `remoteHeaders`
    // (the response wins), keeping only the known names with a value whose
    // text form is not empty.
    static tl::expected<PopulatedHeaders, ProfileFailure> populateHeaders(
        const QString& content, const std::optional<PopulatedHeaders>& remoteHeaders = {});

    // Headers from "#name: value" or "//name: value" lines among the first
    // ten lines of the (Base64-unwrapped) content; a later line wins.
    static PopulatedHeaders parseHeadersFromContent(const QString& content);

    // `remoteHeaders` with the comment-line headers filling its gaps, then
    // filtered to the known names with a non-null, non-empty value.
    static PopulatedHeaders mergeAndValidateHeaders(const PopulatedHeaders& contentHeaders,
                                                    PopulatedHeaders remoteHeaders);

    // The "subscription-userinfo" value: none when a key is missing or
    // upload/download has no number; an error when a part holds no "=" or
    // the expiry lies too far from the epoch.
    static tl::expected<std::optional<SubscriptionInfo>, QString> parseSubscriptionInfo(
        const QString& value);

    // The display name of the protocol of the first known link in `content`.
    static QString protocol(const QString& content);

    // How the name of a local profile is found when no header names it.
    enum class LocalNameFallback {
        protocolOfContent,  // a new paste: named after its first link
        keepStoredName,     // an edit of a stored profile: its name stays
    };

    // The profile with name, interval, subscription record and override
    // derived from its headers and user override; the work file is read
    // only to name a local profile.
    static tl::expected<ProfileEntity, ProfileFailure> parse(
        const ProfileEntity& profile, const QString& workFile,
        LocalNameFallback localFallback = LocalNameFallback::protocolOfContent);

    // Re-derives a stored profile from its stored headers and its (possibly
    // changed) user override, without any download; the update values.
    static tl::expected<ProfileEntriesCompanion, ProfileFailure> offlineUpdate(
        const ProfileEntity& profile, const QString& workFile);

    // Merges a profile override text into an options document (see
    // OptionsOverride::apply).
    static tl::expected<void, QString> applyProfileOverride(
        nlohmann::ordered_json& options, const std::optional<QString>& overrideText);

    // `bytes` as UTF-8, or none when they are not well-formed UTF-8.
    static std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);
};

}  // namespace velqor
