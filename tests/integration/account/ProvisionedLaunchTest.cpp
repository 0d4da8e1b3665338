#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "bootstrap/FeatureBindings.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/db/DbConnection.h"
#include "core/db/tables/ProfileEntriesCompanion.h"
#include "core/state/Holders.h"
#include "features/account/data/AccountTokenStore.h"
#include "features/account/data/WorkerApi.h"
#include "features/account/notifier/AccountSessionProvider.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "support/AccountServiceOverride.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeSecureStore.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"
#include "support/StandInAccountService.h"

// The built application started as its own process, offscreen, signed in
// through the in-memory secret store's seed, against the account service's
// stand-in (its own process on a free port) and the core on this
// test process's core port: what it asks the service, the profile that
// provisioning leaves in the database and in configs/, what a restart keeps,
// and what a rejected token does.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;
using testing::StandInAccountService;

constexpr int kLaunchLimitMs = 30000;

struct ProfileRow {
    QString id;
    QString type;
    bool active = false;
    QString name;
    std::optional<QString> url;
};

class ProvisionedLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            QDir().mkpath(dir.filePath(QString::fromLatin1(name)));
        }
        QDir().mkpath(workingDir());
        ASSERT_TRUE(service.start()) << service.errorOutput().toStdString();
    }

    void TearDown() override { endApp(); }

    QString workingDir() const { return dir.filePath(QStringLiteral("XDG_DATA_HOME/Velqor")); }
    QString configFile(const QString& id) const {
        return workingDir() + QStringLiteral("/configs/%1.json").arg(id);
    }
    QString appLog() const { return readText(workingDir() + QStringLiteral("/app.log")); }
    QString recordPath() const { return dir.filePath(QStringLiteral("requests.jsonl")); }

    static QString readText(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Hooks: every request recorded, plus `extra`.
    void hooks(nlohmann::json extra = nlohmann::json::object()) {
        extra["record"] = recordPath().toStdString();
        ASSERT_TRUE(service.writeHooks(QByteArray::fromStdString(extra.dump())));
    }

    // The requests the service recorded, in order.
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> lines;
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return lines;
        }
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty()) {
                lines.push_back(nlohmann::json::parse(line.toStdString()));
            }
        }
        return lines;
    }
    std::vector<nlohmann::json> requestsTo(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const auto& request : requests()) {
            if (request["path"] == path) {
                found.push_back(request);
            }
        }
        return found;
    }

    // A token the stand-in issued for `email`, through the e-mailed code.
    QString issuedToken(const QString& email) {
        auto tokens =
            std::make_shared<AccountTokenStore>(std::make_shared<testing::FakeSecureStore>());
        WorkerApi api(tokens, service.baseAddress());
        runTask(api.requestEmailOtp(email));
        const auto code = service.takeCode(email);
        if (!code) {
            ADD_FAILURE() << "no sign-in code on the stand-in's console";
            return {};
        }
        return runTask(api.verifyEmailOtp(email, *code)).jwt;
    }

    // Profile rows and their stored configurations from an earlier run.
    void seedProfiles(const QStringList& ids) {
        DbConnection db(workingDir() + QStringLiteral("/db.sqlite"), QDir::tempPath());
        ASSERT_TRUE(db.ensureOpen().has_value());
        QDir().mkpath(workingDir() + QStringLiteral("/configs"));
        bool active = true;
        for (const QString& id : ids) {
            const auto inserted = db.insert(ProfileEntriesCompanion::insert(
                id, ProfileType::local, std::exchange(active, false),
                QStringLiteral("Seeded ") + id, QDateTime::currentDateTimeUtc()));
            ASSERT_TRUE(inserted.has_value()) << inserted.error().toString().toStdString();
            QFile file(configFile(id));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"outbounds":[]})");
        }
    }

    std::vector<ProfileRow> profileRows() const {
        std::vector<ProfileRow> rows;
        DbConnection db(workingDir() + QStringLiteral("/db.sqlite"), QDir::tempPath());
        if (!db.ensureOpen()) {
            return rows;
        }
        const auto selected = db.select(QStringLiteral("SELECT * FROM profile_entries"));
        if (!selected) {
            return rows;
        }
        for (const auto& row : *selected) {
            ProfileRow entry;
            entry.id = row.text(QStringLiteral("id")).value_or(QString());
            entry.type = row.text(QStringLiteral("type")).value_or(QString());
            entry.active = row.boolean(QStringLiteral("active")).value_or(false);
            entry.name = row.text(QStringLiteral("name")).value_or(QString());
            entry.url = row.optionalText(QStringLiteral("url")).value_or(std::nullopt);
            rows.push_back(entry);
        }
        return rows;
    }

    // Starts the app signed in as `token` / `email` (none: signed out).
    void startApp(const QString& token, const QString& email) {
        endApp();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELQOR_SECURE_STORE", "memory");
        environment.insert("VELQOR_ELEVATION", "none");
        environment.insert("VELQOR_ACCOUNT_SERVICE_URL", service.baseAddress().toString());
        environment.insert("QT_LOGGING_RULES", "velqor.providers.debug=true");
        if (!token.isEmpty()) {
            environment.insert("VELQOR_SECURE_STORE_SEED",
                               QString::fromUtf8(QJsonDocument(QJsonObject{{"jwt_token", token},
                                                                           {"user_email", email}})
                                                     .toJson(QJsonDocument::Compact)));
        }
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            environment.insert(QString::fromLatin1(name), dir.filePath(QString::fromLatin1(name)));
        }
        runStart = console.size();
        app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment);
        app->setProgram(QDir(qEnvironmentVariable("VELQOR_BUILD_DIR")).filePath("velqor"));
        app->setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(app.get(), &QProcess::readyRead,
                         [this] { console += QString::fromUtf8(app->readAll()); });
        app->start();
        ASSERT_TRUE(app->waitForStarted(5000));
    }

    // Ends the app as a session end does.
    void endApp() {
        if (!app) {
            return;
        }
        if (app->state() != QProcess::NotRunning) {
            app->terminate();
            if (!app->waitForFinished(10000)) {
                app->kill();
                app->waitForFinished(5000);
            }
        }
        console += QString::fromUtf8(app->readAll());
        app.reset();
    }

    // Waits until this run of the app has provisioned (the session holder
    // took the service's answer, which comes after the profile is in
    // place); then its one profile row, when it is active, has its stored
    // configuration and is none of `seeded`.
    std::optional<ProfileRow> provisionedRow(const QStringList& seeded = {}) {
        const bool done = processEventsUntil(
            [&] {
                return console.mid(runStart).contains(
                           "didUpdateProvider : accountSessionProvider") ||
                       app->state() == QProcess::NotRunning;
            },
            kLaunchLimitMs);
        const auto rows = profileRows();
        if (!done || rows.size() != 1 || !rows[0].active || seeded.contains(rows[0].id) ||
            !QFile::exists(configFile(rows[0].id))) {
            return std::nullopt;
        }
        return rows[0];
    }

    QTemporaryDir dir;
    StandInAccountService service{dir.filePath("service"), dir.filePath("hooks.json")};
    std::unique_ptr<QProcess> app;
    // Both runs' console output, and where the current run's starts.
    QString console;
    qsizetype runStart = 0;
};

// Signed in at start, the app starts the session with the stored token and
// an empty body, installs the served subscription as the only, active
// profile (the seeded ones and their files gone) and keeps its id across a
// restart. No secret reaches the log, and the holder log names the session
// without its subscription address.
TEST_F(ProvisionedLaunch, ServedSubscriptionBecomesTheOnlyProfileAndKeepsItsIdAcrossRestarts) {
    const QString email = QStringLiteral("u@example.com");
    const QString token = issuedToken(email);
    ASSERT_FALSE(token.isEmpty());
    hooks();
    const QStringList seeded = {QStringLiteral("seeded-one"), QStringLiteral("seeded-two")};
    seedProfiles(seeded);

    startApp(token, email);
    const auto first = provisionedRow(seeded);
    ASSERT_TRUE(first) << appLog().toStdString() << console.toStdString();

    const auto starts = requestsTo("/session/start");
    ASSERT_FALSE(starts.empty());
    // A second start may come from the first foreground re-check.
    EXPECT_LE(starts.size(), 2u);
    for (const auto& start : starts) {
        EXPECT_EQ(start["method"], "POST");
        EXPECT_EQ(start["body"], "");
        int authorizations = 0;
        for (const auto& header : start["headers"]) {
            if (QString::fromStdString(header[0]).compare("Authorization", Qt::CaseInsensitive) ==
                0) {
                ++authorizations;
                EXPECT_EQ(header[1], ("Bearer " + token).toStdString());
            }
        }
        EXPECT_EQ(authorizations, 1);
    }
    const auto subscriptions = requests();
    std::string subscriptionPath;
    for (const auto& request : subscriptions) {
        if (QString::fromStdString(request["path"]).startsWith("/sub/")) {
            subscriptionPath = request["path"];
        }
    }
    ASSERT_FALSE(subscriptionPath.empty());
    const QString subscriptionUrl =
        service.baseAddress().toString() + QString::fromStdString(subscriptionPath);
    EXPECT_EQ(first->type, "remote");
    EXPECT_EQ(first->url, subscriptionUrl);
    EXPECT_EQ(first->name, "Velqor local servers");
    for (const auto& id : seeded) {
        EXPECT_FALSE(QFile::exists(configFile(id))) << id.toStdString();
    }
    // The service's settings are in the preference file.
    const QString preferences =
        readText(dir.filePath(QStringLiteral("XDG_CONFIG_HOME/Velqor/preferences.json")));
    EXPECT_TRUE(preferences.contains("example.com;example.net")) << preferences.toStdString();

    endApp();
    startApp(token, email);
    const auto second = provisionedRow();
    ASSERT_TRUE(second) << appLog().toStdString();
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(second->url, subscriptionUrl);
    EXPECT_GT(requestsTo("/session/start").size(), starts.size());
    endApp();

    const QString log = appLog();
    EXPECT_FALSE(log.contains(token)) << log.toStdString();
    EXPECT_FALSE(console.contains(token));
    EXPECT_FALSE(log.contains("account session failed")) << log.toStdString();
    const QStringList holderLines =
        console.split('\n').filter(QStringLiteral("accountSessionProvider"));
    EXPECT_FALSE(holderLines.isEmpty()) << console.toStdString();
    for (const QString& line : console.split('\n')) {
        EXPECT_FALSE(line.contains("/sub/")) << line.toStdString();
    }
}

// A session answered with a share link in place of a subscription installs
// one local profile, new at every start.
TEST_F(ProvisionedLaunch, ShareLinkSessionInstallsALocalProfileAnewAtEveryStart) {
    const QString email = QStringLiteral("v@example.com");
    const QString token = issuedToken(email);
    ASSERT_FALSE(token.isEmpty());
    hooks({{"sessionVless", true}});

    startApp(token, email);
    const auto first = provisionedRow();
    ASSERT_TRUE(first) << appLog().toStdString() << console.toStdString();
    EXPECT_EQ(first->type, "local");
    EXPECT_FALSE(first->url.has_value());

    endApp();
    startApp(token, email);
    const auto second = provisionedRow({first->id});
    ASSERT_TRUE(second) << appLog().toStdString();
    EXPECT_EQ(second->type, "local");
    EXPECT_NE(second->id, first->id);
    EXPECT_FALSE(QFile::exists(configFile(first->id)));
}

// A token the service does not know signs the user out: the warning, then
// no retry; the profiles stay. (That no retry comes later either, the
// session in this process shows on a fake clock: ProvisionedSession below.)
TEST_F(ProvisionedLaunch, RejectedTokenSignsOutWithoutRetrying) {
    hooks();
    seedProfiles({QStringLiteral("kept")});
    startApp(QStringLiteral("not-a-token-of-the-service"), QStringLiteral("u@example.com"));
    // A retry is logged when it is planned, before the session holder takes
    // the sign-out that follows the warning.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto warned = console.indexOf(
                QStringLiteral("worker rejected the session token, signing out"), runStart);
            return warned >= 0 && console.indexOf(QStringLiteral("didUpdateProvider : "
                                                                 "accountSessionProvider"),
                                                  warned) >= 0;
        },
        kLaunchLimitMs))
        << appLog().toStdString() << console.toStdString();
    EXPECT_TRUE(appLog().contains("worker rejected the session token, signing out"));
    EXPECT_FALSE(console.contains("retrying in")) << console.toStdString();
    // Besides the start, only the first foreground re-check may have asked,
    // racing the answer.
    const auto starts = requestsTo("/session/start").size();
    EXPECT_GE(starts, 1u);
    EXPECT_LE(starts, 2u);
    endApp();
    const QString log = appLog();
    EXPECT_FALSE(log.contains("retrying in")) << log.toStdString();
    EXPECT_FALSE(log.contains("not-a-token-of-the-service"));
    const auto rows = profileRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "kept");
}

// The account session of the application's holders in this process, on the
// fake clock their container takes its time from, against the same
// stand-in: after a token the service does not know has signed the user
// out, no retry comes however long the clock runs (the first would come 2 s
// after the failure).
class ProvisionedSession : public ProvisionedLaunch {
  protected:
    void TearDown() override {
        session.cancel();
        holders.reset();
        ProvisionedLaunch::TearDown();
    }

    testing::ScopedLogRecorder log;
    testing::FakePlatformRegistry platform;
    testing::FakeTimerScheduler clock;
    std::unique_ptr<testing::AccountServiceOverride> address;
    std::unique_ptr<ProviderContainer> holders;
    Subscription session;
};

TEST_F(ProvisionedSession, RejectedTokenIsNeverRetried) {
    hooks();
    address = std::make_unique<testing::AccountServiceOverride>(service.baseAddress());
    platform.secure->values.insert(QStringLiteral("jwt_token"),
                                   QStringLiteral("not-a-token-of-the-service"));
    platform.secure->values.insert(QStringLiteral("user_email"), QStringLiteral("u@example.com"));
    std::vector<Override> overrides = featureBindings();
    overrides.push_back(platform.override());
    overrides.push_back(environmentProvider.overrideWithValue(Environment::prod));
    holders = std::make_unique<ProviderContainer>(std::move(overrides),
                                                  std::vector<ProviderObserver*>{}, &clock);
    session = holders->subscribe(accountSessionProvider);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto auth = holders->read(authNotifierProvider);
            return !requestsTo("/session/start").empty() && auth.value() && !auth.value()->signedIn;
        },
        kLaunchLimitMs));
    testing::drainEvents();
    clock.advance(std::chrono::hours(1));
    testing::drainEvents();
    // A retry is counted (and logged) when it is planned.
    EXPECT_EQ(holders->notifier(accountSessionProvider).retryAttempts(), 0);
    EXPECT_EQ(requestsTo("/session/start").size(), 1u);
    EXPECT_TRUE(log.find(QStringLiteral("AuthNotifier"),
                         QStringLiteral("worker rejected the session token, signing out")));
    EXPECT_TRUE(log.messages(QStringLiteral("AccountSessionNotifier"))
                    .filter(QStringLiteral("retrying"))
                    .isEmpty());
    EXPECT_TRUE(platform.secure->values.isEmpty());
}

}  // namespace
}  // namespace velqor
