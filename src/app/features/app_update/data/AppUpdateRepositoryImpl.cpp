/*
 * Turns one GET of the release list into either a release or a failure value. getLatestVersion
 * takes the address from releasesUrl, awaits the client, checks status and body, and hands the
 * parsed elements one at a time to GithubReleaseParser. Steps that break inside it throw, and its
 * single catch block converts them through unexpectedUpdateFailure, so the caller has one failure
 * type to handle.
 */
#include "features/app_update/data/AppUpdateRepositoryImpl.h"

#include <stdexcept>

#include "features/app_update/data/GithubReleaseParser.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {
AppUpdateFailure unexpectedUpdateFailure(AnyError error) {
    // Copied before the call: error is moved in the same argument list, whose evaluation order is
    // not fixed, so reading error.stackTrace there could find it already emptied.
    const QString stackTrace = error.stackTrace;
    return AppUpdateUnexpectedFailure{UnexpectedFailure::caught(std::move(error), stackTrace)};
}

// Path segments of the feed address: letters, digits and ".-_" only, so an
// owner or name cannot reach another path or another host.
bool isPlainSegment(const QString& segment) {
    // "." and ".." consist of allowed characters but would change the path, so the loop below
    // would not stop them.
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : segment) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') &&
            c != QLatin1Char('_') && c != QLatin1Char('.')) {
            return false;
        }
    }
    return true;
}
}  // namespace

AppUpdateRepositoryImpl::AppUpdateRepositoryImpl(std::shared_ptr<AppHttpClient> client,
                                                 QUrl apiBase, QString owner, QString name)
    : client_(std::move(client)),
      apiBase_(std::move(apiBase)),
      owner_(std::move(owner)),
      name_(std::move(name)) {}

QUrl AppUpdateRepositoryImpl::releasesUrl() const {
    if (!apiBase_.isValid() || apiBase_.isEmpty() || !isPlainSegment(owner_) ||
        !isPlainSegment(name_)) {
        return {};
    }
    // Trailing slashes go first so that the join has exactly one: a base path "/api/" with owner
    // "acme" and name "tool" gives "/api/repos/acme/tool/releases".
    QUrl url = apiBase_;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/repos/%1/%2/releases").arg(owner_, name_));
    return url;
}

QCoro::Task<tl::expected<RemoteVersionEntity, AppUpdateFailure>>
AppUpdateRepositoryImpl::getLatestVersion() {
    using Result = tl::expected<RemoteVersionEntity, AppUpdateFailure>;
    try {
        const QUrl url = releasesUrl();
        if (url.isEmpty()) {
            throw std::runtime_error("the release feed is not configured");
        }
        // Keeps the client for the whole request, also when it is replaced.
        const auto client = client_;
        const auto answer = co_await client->get(url);
        if (!answer) {
            co_return Result(tl::unexpected(unexpectedUpdateFailure(answer.error().toAnyError())));
        }
        // This failure holds no error, unlike the others here; the log line is its only trace.
        if (answer->statusCode != 200 || answer->body.isEmpty()) {
            logger().warning(QStringLiteral("failed to fetch latest version info"));
            co_return Result(tl::unexpected(AppUpdateFailure(AppUpdateUnexpectedFailure{})));
        }
        const auto body = platform::BoundedJson::parse(
            std::string_view(answer->body.constData(), size_t(answer->body.size())));
        if (!body) {
            throw std::runtime_error("release list is not JSON: " + body.error().toStdString());
        }
        if (!body->is_array()) {
            throw std::runtime_error("release list is not an array");
        }
        // An element that does not parse throws and ends the whole lookup, even if a usable
        // release follows it. An empty array falls through to the throw below.
        for (const auto& element : *body) {
            auto release = GithubReleaseParser::parse(element);
            if (!release.preRelease) {
                co_return Result(std::move(release));
            }
        }
        throw std::runtime_error("no release that is not a pre-release");
    } catch (...) {
        co_return Result(tl::unexpected(unexpectedUpdateFailure(AnyError::fromCurrentException())));
    }
}

}  // namespace velqor
