/*
 * Rebuilds a profile from a stored row, checking the two JSON texts first and then branching on
 * the type. The first failure ends the mapping and comes back as an error value, so no half-filled
 * profile gets out. Missing options or subscription figures are not failures; they leave that part
 * of a remote profile empty.
 */
#include "features/profile/data/ProfileEntryMapper.h"

#include <chrono>

#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

AnyError rowError(const QString& text) {
    return AnyError::of(ErrorKind::other, QStringLiteral("profile row: ") + text);
}

// The outer layer tells failure, the inner one absence: a NULL column succeeds with no headers,
// while the text "null" parses but fails the object check.
tl::expected<std::optional<PopulatedHeaders>, AnyError> decodeHeaders(
    const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    // Kept in a variable because the parser gets only a view, whose bytes must outlive the call.
    const QByteArray utf8 = text->toUtf8();
    auto json =
        platform::BoundedJson::parseOrdered(std::string_view(utf8.constData(), utf8.size()));
    if (!json) {
        return tl::make_unexpected(rowError(QStringLiteral("populated_headers: ") + json.error()));
    }
    if (!json->is_object()) {
        return tl::make_unexpected(rowError(QStringLiteral("populated_headers holds a ") +
                                            platform::BoundedJson::typeName(*json) +
                                            QStringLiteral(", not an object")));
    }
    return std::optional<PopulatedHeaders>(std::move(*json));
}

}  // namespace

tl::expected<ProfileEntity, AnyError> ProfileEntryMapper::toEntity(const ProfileEntry& entry) {
    // Decoded before the type is looked at, so broken header text fails a local row too.
    auto headers = decodeHeaders(entry.populatedHeaders);
    if (!headers) {
        return tl::make_unexpected(headers.error());
    }
    auto userOverride = UserOverride::fromStr(entry.userOverride);
    if (!userOverride) {
        return tl::make_unexpected(rowError(userOverride.error()));
    }
    if (entry.type == ProfileType::local) {
        return ProfileEntity(LocalProfileEntity{
            .id = entry.id,
            .active = entry.active,
            .name = entry.name,
            .lastUpdate = entry.lastUpdate,
            .populatedHeaders = std::move(*headers),
            .profileOverride = entry.profileOverride,
            .userOverride = std::move(*userOverride),
        });
    }
    if (!entry.url) {
        return tl::make_unexpected(rowError(QStringLiteral("a remote profile without url")));
    }
    std::optional<ProfileOptions> options;
    if (entry.updateInterval) {
        // The cast cuts fractions of a second: 1,500,000 microseconds become 1 s.
        options =
            ProfileOptions{std::chrono::duration_cast<std::chrono::seconds>(*entry.updateInterval)};
    }
    std::optional<SubscriptionInfo> subInfo;
    // Tests presence, not value: an upload of 0 counts, but one NULL among the four drops the
    // record and both links with it.
    if (entry.upload && entry.download && entry.total && entry.expire) {
        // Filled by position, so the order must match the struct's fields; swapped upload and
        // download would still compile.
        subInfo = SubscriptionInfo{*entry.upload, *entry.download,  *entry.total,
                                   *entry.expire, entry.webPageUrl, entry.supportUrl};
    }
    return ProfileEntity(RemoteProfileEntity{
        .id = entry.id,
        .active = entry.active,
        .name = entry.name,
        .url = *entry.url,
        .lastUpdate = entry.lastUpdate,
        .options = options,
        .subInfo = std::move(subInfo),
        .populatedHeaders = std::move(*headers),
        .profileOverride = entry.profileOverride,
        .userOverride = std::move(*userOverride),
    });
}

}  // namespace velqor
