#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

#include "core/async/CancellationToken.h"
#include "core/async/Result.h"
#include "core/async/TimerScheduler.h"
#include "core/db/tables/ProfileEntriesCompanion.h"
#include "core/logger/InfraLogger.h"
#include "features/profile/data/ProfileParserLimits.h"
#include "features/profile/model/PopulatedHeaders.h"
#include "features/profile/model/ProfileEntity.h"
#include "features/profile/model/ProfileFailure.h"
#include "features/profile/model/SubscriptionInfo.h"
#include "features/profile/model/UserOverride.h"

namespace velqor {

class AppHttpClient;

// Turns a subscription body (or pasted configuration) and its headers into
// the values of one profile. The class rules are pure except for reading the
// work file; the instance downloads a subscription into the work file and
// replaces its link lines by what they point to. Every input is treated as
// hostile: sizes, times and line counts are bounded, numbers that do not fit
// count as no number, and links reach log lines and error texts only
// redacted.
//
// Everything runs on the calling (UI) thread's event loop; the parser must
// outlive the operations it started (profileParserProvider keeps it for the
// whole run). Operations never throw: a failure is a ProfileFailure.
class ProfileParser : private InfraLogger<ProfileParser> {
  public:
    using Limits = ProfileParserLimits;

    // Link lines fetched at the same time.
    static constexpr int expansionWorkers = 4;

    // `useXrayCoreWhenPossible` reads the core option of that name at each
    // download; `scheduler` runs the expansion's time limit and must outlive
    // the parser.
    ProfileParser(std::shared_ptr<AppHttpClient> httpClient,
                  std::function<bool()> useXrayCoreWhenPossible, Limits limits = {},
                  TimerScheduler& scheduler = TimerScheduler::system());
    ~ProfileParser();
    ProfileParser(const ProfileParser&) = delete;
    ProfileParser& operator=(const ProfileParser&) = delete;

    const Limits& limits() const { return limits_; }

    // Downloads `url` into `workFile`, expands its link lines and gives the
    // insert values of a new remote profile named by its headers.
    QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>> addRemote(
        std::optional<CancellationToken> cancelToken, QString id, QString workFile, QString url,
        std::optional<UserOverride> userOverride = std::nullopt);

    // Downloads the stored profile's link again into `workFile` and gives
    // its update values (only the headers are taken anew before parsing).
    QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>> updateRemote(
        std::optional<CancellationToken> cancelToken, RemoteProfileEntity profile,
        QString workFile);

    // Expands the link lines of pasted `content`, already written to
    // `workFile`, and gives the insert values of a new local profile.
    QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>> addLocal(QString content,
                                                                          QString id,
                                                                          QString workFile);

    // A downloaded work file: the response headers by lower-cased name (one
    // value as a text, several as a list), and the file's content when the
    // expansion read it and left it as it was (see expandRemoteLinesInParallel).
    struct Downloaded {
        PopulatedHeaders headers;
        std::optional<QByteArray> content;
    };
    // Downloads `url` into `workFile` and expands its link lines.
    QCoro::Task<Result<Downloaded, ProfileFailure>> downloadProfile(
        QString url, QString workFile, std::optional<CancellationToken> cancelToken);
    // Downloads `url` into `workFile` and gives its headers merged with the
    // comment-line headers of the body (see populateHeaders).
    QCoro::Task<Result<PopulatedHeaders, ProfileFailure>> downloadHeaders(
        QString url, QString workFile, std::optional<CancellationToken> cancelToken);

    // Replaces every line of `workFile` that starts with "http://" or
    // "https://" by the trimmed body behind it, four at a time, one level
    // deep; other lines are trimmed. A cancel or the time limit stops it
    // early (see the source); fails only when the file cannot be read or
    // written or the expanded body would pass the size limit. Gives the
    // file's content (well-formed UTF-8 without a byte order mark) when it
    // has nothing to expand or trim and stays as it is, so that a body of
    // megabytes is not read a second time; otherwise none.
    QCoro::Task<Result<std::optional<QByteArray>, ProfileFailure>> expandRemoteLinesInParallel(
        CancellationToken cancelToken, QString workFile);

    // The user agent for subscription downloads: the client's with "Velqor"
    // made "VelqorX" while the option is on, else none (the client's own).
    std::optional<QString> downloadUserAgent() const;
    // The eight subscription header names the parser keeps.
    static const QStringList& knownHeaderNames();

    // The largest work file the class rules read.
    static constexpr qint64 kMaxBodyBytes = 16LL * 1024 * 1024;

    // The comment-line headers of `content` merged under `remoteHeaders`
    // (the response wins), keeping only the known names with a value whose
    // text form is not empty.
    static tl::expected<PopulatedHeaders, ProfileFailure> populateHeaders(
        const QString& content, const std::optional<PopulatedHeaders>& remoteHeaders = {});

    // Headers from "#name: value" or "//name: value" lines among the first
    // ten lines of the (Base64-unwrapped) content; a later line wins.
    static PopulatedHeaders parseHeadersFromContent(const QString& content);
    // The same for content given as its UTF-8 bytes (well-formed, without a
    // byte order mark), making text of no more than the header lines.
    static PopulatedHeaders parseHeadersFromUtf8(const QByteArray& content);

    // `remoteHeaders` with the comment-line headers filling its gaps, then
    // filtered to the known names with a non-null, non-empty value.
    static PopulatedHeaders mergeAndValidateHeaders(const PopulatedHeaders& contentHeaders,
                                                    PopulatedHeaders remoteHeaders);

    // The "subscription-userinfo" value: none when a key is missing or
    // upload/download has no number or is negative; a total of 0 or less
    // means no limit, an expiry outside the years 1970 to 9999 none; an
    // error when a part holds no "=".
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
    // changed) user override, without any download; the update values. Also
    // reached through the instance (parser->offlineUpdate(...)).
    static tl::expected<ProfileEntriesCompanion, ProfileFailure> offlineUpdate(
        const ProfileEntity& profile, const QString& workFile);

    // Merges a profile override text into an options document (see
    // OptionsOverride::apply).
    static tl::expected<void, QString> applyProfileOverride(
        nlohmann::ordered_json& options, const std::optional<QString>& overrideText);

    // `bytes` as UTF-8, or none when they are not well-formed UTF-8.
    static std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

  private:
    // What the workers of one expansion share (defined in the source).
    struct Expansion;

    // One worker of an expansion: takes the next line until none is left or
    // the expansion stops.
    QCoro::Task<void> expandLines(std::shared_ptr<Expansion> expansion, QString workFile);

    std::shared_ptr<AppHttpClient> httpClient_;
    std::function<bool()> useXrayCoreWhenPossible_;
    Limits limits_;
    TimerScheduler* scheduler_;
};

}  // namespace velqor
