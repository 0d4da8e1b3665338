/*
 * Tests the update check from the HTTP request to the published state: the client and the
 * repository are real, and a loopback server gives the canned reply each test picks.
 * AppUpdateCheck wires server, platform, app info and container together and loads the
 * asynchronous providers first; its check() then runs one check. releaseJson and list build the
 * response bodies. The test of unconfigured repositories goes without the fixture and calls the
 * repository directly.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/logger/LogRoot.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/app_update/data/AppUpdateRepositoryProvider.h"
#include "features/app_update/notifier/AppUpdateNotifierProvider.h"
#include "support/FakePlatformRegistry.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::LoopbackHttpServer;
using velqor::testing::runTask;

namespace {
// Builds one release entry. The tag fills both tag_name and the end of html_url, and the flag is
// written as a bare JSON true or false. Both arguments are replaced in one pass, so a percent sign
// in a tag would not be taken for a placeholder.
QByteArray releaseJson(const char* tag, bool preRelease) {
    return QStringLiteral(
               R"({"tag_name":"%1","prerelease":%2,"published_at":"2025-01-01T00:00:00Z",)"
               R"("html_url":"https://r.example/%1","assets":[]})")
        .arg(QString::fromUtf8(tag), preRelease ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

QByteArray list(std::initializer_list<QByteArray> items) {
    QByteArray body = "[";
    for (const auto& item : items) {
        // A size of 1 means that only the opening bracket is there, so the first item gets no
        // comma. Without items the result is an empty array.
        if (body.size() > 1) {
            body += ',';
        }
        body += item;
    }
    return body + ']';
}

// One installation of the application with its own server, preferences and log. The server,
// platform and client are declared before the container and so outlive it.
class AppUpdateCheck {
  public:
    // The reply is copied into the server's handler, which gives it for every request whatever the
    // path. A test therefore has to check the request target itself.
    explicit AppUpdateCheck(LoopbackHttpServer::Reply reply, QString running = "2.1.0",
                            Release release = Release::general,
                            std::optional<QString> ignored = std::nullopt)
        : server([reply](const LoopbackHttpServer::Request&) { return reply; }) {
        recorder = std::make_shared<velqor::testing::RecordingLogPrinter>();
        LogRoot::configure(LoggerLevel::all, recorder);
        info.name = QStringLiteral("Velqor");
        info.version = std::move(running);
        info.operatingSystem = QStringLiteral("linux");
        info.release = release;
        // Has to be in the platform's values before the store is loaded further down. Without a
        // version the key stays absent.
        if (ignored) {
            platform.plain->values.insert(QStringLiteral("ignored_release_version"), *ignored);
        }
        // Created once info is filled in, because the client receives its user agent string from
        // there.
        client = std::make_shared<AppHttpClient>(std::chrono::seconds(5), info.userAgent());
        const QUrl api = server.url(QStringLiteral("/"));
        // The repository factory holds copies of the client and the address instead of a pointer
        // to this fixture. The running version and the release channel reach the notifier through
        // the overridden app info.
        container = std::make_unique<ProviderContainer>(std::initializer_list<Override>{
            platform.override(), appInfoProvider.overrideWithValue(info),
            appUpdateRepositoryProvider.overrideWith(
                [client = client, api](Ref) -> std::shared_ptr<AppUpdateRepository> {
                    return std::make_shared<AppUpdateRepositoryImpl>(
                        client, api, QStringLiteral("velqor-dev"), QStringLiteral("velqor"));
                })});
        // Both providers load asynchronously. Waiting here means that check() starts with the
        // preferences and the app info ready.
        runTask(container->future(preferencesStoreProvider));
        runTask(container->future(appInfoProvider));
    }

    // Runs one check and also verifies that the returned state is the one the provider now holds.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    AppUpdateState check() {
        auto& notifier = container->notifier(appUpdateNotifierProvider);
        const auto state = runTask(notifier.check());
        EXPECT_EQ(container->read(appUpdateNotifierProvider), state);
        return state;
    }

    // All three fields have to match exactly. How often and in which order the lines were written
    // is not looked at.
    bool logged(LoggerLevel level, const QString& logger, const QString& message) const {
        for (const auto& record : recorder->records) {
            if (record.level == level && record.loggerName == logger && record.message == message) {
                return true;
            }
        }
        return false;
    }

    LoopbackHttpServer server;
    FakePlatformRegistry platform;
    AppInfoEntity info;
    std::shared_ptr<AppHttpClient> client;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<velqor::testing::RecordingLogPrinter> recorder;
};
}  // namespace

TEST(AppUpdateNotifierTest, FindsTheFirstReleaseThatIsNotAPreRelease) {
    // The newer-looking beta is passed over because of its flag, and v9.0.0 is the answer. The
    // third entry has a number as its tag and would fail to parse, so success shows that parsing
    // stops at the first match.
    AppUpdateCheck fixture(LoopbackHttpServer::Reply::ok(
        list({releaseJson("v9.0.0-beta", true), releaseJson("v9.0.0", false),
              // Never read: it comes after the answer.
              QByteArray(R"({"tag_name":7})")})));
    EXPECT_EQ(fixture.container->read(appUpdateNotifierProvider),
              AppUpdateState(AppUpdateState::Initial{}));

    auto& notifier = fixture.container->notifier(appUpdateNotifierProvider);
    // Attached after the initial state was read, so it counts only the changes made by this check.
    QSignalSpy changes(&notifier, &AppUpdateNotifier::stateChanged);
    const auto state = fixture.check();

    const auto* available = state.as<AppUpdateState::Available>();
    ASSERT_TRUE(available) << state.toString().toStdString();
    // The version drops the leading v of the tag, while releaseTag keeps it.
    EXPECT_EQ(available->versionInfo.version, QStringLiteral("9.0.0"));
    EXPECT_EQ(available->versionInfo.releaseTag, QStringLiteral("v9.0.0"));
    EXPECT_EQ(available->versionInfo.url, QStringLiteral("https://r.example/v9.0.0"));
    EXPECT_EQ(changes.count(), 2);  // checking, then available

    // One check sends one request. The path is built from the owner and the name given to the
    // repository in the fixture.
    ASSERT_EQ(fixture.server.requests.size(), 1);
    const auto& request = fixture.server.requests.front();
    EXPECT_EQ(request.method, QByteArrayLiteral("GET"));
    EXPECT_EQ(request.target, QByteArrayLiteral("/repos/velqor-dev/velqor/releases"));
    EXPECT_EQ(request.header("User-Agent"), fixture.info.userAgent().toUtf8());
    EXPECT_TRUE(fixture.logged(LoggerLevel::debug, "AppUpdateNotifier", "checking for update"));
}

TEST(AppUpdateNotifierTest, ComparesRemoteAndRunningVersions) {
    struct Case {
        const char* running;
        const char* expected;  // variant name
    };
    // The remote version is 2.3.1 in every row. Parts compare as numbers, so 2.10.0 is newer
    // because 10 is above 3, though it would sort lower as text. A beta comes before its final
    // version, and the +99 suffix does not count, leaving the versions equal. A bare 3 is accepted
    // as a version, but a leading v or an empty running version cannot be parsed.
    const Case cases[] = {
        {"2.3.1", "notAvailable"},    {"2.3.0", "available"},
        {"2.10.0", "notAvailable"},   {"2.3.1-beta", "available"},
        {"2.3.1+99", "notAvailable"}, {"3", "notAvailable"},
        {"v2.3.0", "error"},          {"", "error"},
    };
    for (const auto& c : cases) {
        AppUpdateCheck fixture(LoopbackHttpServer::Reply::ok(list({releaseJson("v2.3.1", false)})),
                               QString::fromUtf8(c.running));
        const auto state = fixture.check();
        // Only the start is compared, because the text may go on with the state's contents.
        EXPECT_TRUE(state.toString().startsWith(QStringLiteral("AppUpdateState.") + c.expected))
            << c.running << ": " << state.toString().toStdString();
        // The two blocks tie the state to its log line: unreadable versions give a warning, while
        // an up-to-date application logs both versions at info level.
        if (state.is<AppUpdateState::Error>()) {
            EXPECT_TRUE(fixture.logged(LoggerLevel::warning, "AppUpdateNotifier",
                                       "error parsing versions"));
        }
        if (state.is<AppUpdateState::NotAvailable>()) {
            EXPECT_TRUE(
                fixture.logged(LoggerLevel::info, "AppUpdateNotifier",
                               QStringLiteral("already using latest version[%1], remote: [2.3.1]")
                                   .arg(c.running)));
        }
    }
}

TEST(AppUpdateNotifierTest, UnusableAnswersEndInError) {
    // Each row ends in the same kind of error, whether the transfer, the JSON, its shape or the
    // choice of a release fails. The malformed release is valid JSON but has nothing besides its
    // tag.
    const std::pair<const char*, LoopbackHttpServer::Reply> cases[] = {
        {"empty list", LoopbackHttpServer::Reply::ok("[]")},
        {"pre-releases only",
         LoopbackHttpServer::Reply::ok(
             list({releaseJson("v9.0.0-rc.1", true), releaseJson("v9.0.0-beta", true)}))},
        {"not an array", LoopbackHttpServer::Reply::ok(R"({"message":"Not Found"})")},
        {"not JSON", LoopbackHttpServer::Reply::ok("<html>")},
        {"element not an object", LoopbackHttpServer::Reply::ok("[1]")},
        {"first release malformed", LoopbackHttpServer::Reply::ok(R"([{"tag_name":"v9.0.0"}])")},
        {"not found", LoopbackHttpServer::Reply::withStatus(404)},
    };
    for (const auto& [name, reply] : cases) {
        AppUpdateCheck fixture(reply);
        const auto state = fixture.check();
        const auto* error = state.as<AppUpdateState::Error>();
        ASSERT_TRUE(error) << name << ": " << state.toString().toStdString();
        const auto* unexpected = error->error.unexpected();
        ASSERT_TRUE(unexpected) << name;
        // The failure carries its cause in all these cases, unlike the reply without a body in the
        // next test.
        EXPECT_TRUE(unexpected->error.has_value()) << name;
        EXPECT_TRUE(fixture.logged(LoggerLevel::warning, "AppUpdateNotifier",
                                   "failed to get latest version"))
            << name;
    }
}

TEST(AppUpdateNotifierTest, ASuccessWithoutBodyIsWarnedAbout) {
    // 204 is a success status, but there is no body to read a release from.
    AppUpdateCheck fixture(LoopbackHttpServer::Reply::withStatus(204));
    const auto state = fixture.check();
    // Equal to a failure built without a cause: no exception or error lies behind it. The
    // repository, not the notifier, logs the warning.
    EXPECT_EQ(state, AppUpdateState(AppUpdateState::Error{AppUpdateUnexpectedFailure{}}));
    EXPECT_TRUE(fixture.logged(LoggerLevel::warning, "AppUpdateRepositoryImpl",
                               "failed to fetch latest version info"));
    EXPECT_EQ(fixture.server.requests.size(), 1);
}

TEST(AppUpdateNotifierTest, TheIgnoredVersionIsReportedAsIgnored) {
    // The same body serves both halves of the test, so only the ignored version makes the
    // difference.
    const auto body = list({releaseJson("v9.0.0", false)});
    // The stored value is compared with the version without its v, so 9.0.0 matches the tag
    // v9.0.0.
    AppUpdateCheck ignored(LoopbackHttpServer::Reply::ok(body), "2.1.0", Release::general,
                           QStringLiteral("9.0.0"));
    const auto state = ignored.check();
    ASSERT_TRUE(state.is<AppUpdateState::Ignored>()) << state.toString().toStdString();
    EXPECT_TRUE(ignored.logged(LoggerLevel::debug, "AppUpdateNotifier", "ignored release [9.0.0]"));

    // Ignoring 8.0.0 does not hide 9.0.0. Building this fixture points the process-wide log at its
    // own recorder, so the log of the first one is checked before this line.
    AppUpdateCheck other(LoopbackHttpServer::Reply::ok(body), "2.1.0", Release::general,
                         QStringLiteral("8.0.0"));
    EXPECT_TRUE(other.check().is<AppUpdateState::Available>());
}

TEST(AppUpdateNotifierTest, OtherChannelsAreDisabledWithoutRequest) {
    // The server offers a newer release, so the disabled state can come only from the googlePlay
    // channel.
    AppUpdateCheck fixture(LoopbackHttpServer::Reply::ok(list({releaseJson("v9.0.0", false)})),
                           "2.1.0", Release::googlePlay);
    EXPECT_TRUE(fixture.check().is<AppUpdateState::Disabled>());
    // Counts connections, not just requests: the channel is checked before the network is touched
    // at all.
    EXPECT_EQ(fixture.server.connections, 0);
    EXPECT_TRUE(fixture.logged(LoggerLevel::debug, "AppUpdateNotifier",
                               "custom update checkers are not allowed for [googlePlay] release"));
}

TEST(AppUpdateNotifierTest, AnUnconfiguredFeedSendsNothing) {
    // Would answer with a usable release, so a missing version below cannot be blamed on the
    // reply.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply::ok(list({releaseJson("v9.0.0", false)}));
    });
    auto client = std::make_shared<AppHttpClient>(std::chrono::seconds(5), QStringLiteral("t"));
    // Either half may be empty, and neither may change the shape of the address: ".." steps up a
    // path level, "a/b" adds one, and "c?x=1" begins a query. Each pair gives an empty
    // releasesUrl, and getLatestVersion then fails without connecting.
    const std::pair<QString, QString> repositories[] = {
        {"", "velqor"}, {"velqor-dev", ""}, {"..", "x"}, {"a/b", "c"}, {"a", "c?x=1"}};
    for (const auto& [owner, name] : repositories) {
        AppUpdateRepositoryImpl repository(client, server.url(QStringLiteral("/")), owner, name);
        EXPECT_TRUE(repository.releasesUrl().isEmpty()) << owner.toStdString();
        const auto latest = runTask(repository.getLatestVersion());
        EXPECT_FALSE(latest) << owner.toStdString() << "/" << name.toStdString();
    }
    // Checked once after the loop, so it covers all the pairs together.
    EXPECT_EQ(server.connections, 0);
    // The build's own settings name no repository: no build asks the internet.
    AppUpdateRepositoryImpl built(client, QUrl(BuildAddresses::releaseApi()),
                                  BuildAddresses::releaseRepositoryOwner(),
                                  BuildAddresses::releaseRepositoryName());
    EXPECT_TRUE(built.releasesUrl().isEmpty());
}
