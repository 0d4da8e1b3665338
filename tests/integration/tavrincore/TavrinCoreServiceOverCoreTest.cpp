#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <mutex>

#include "core/directories/AppDirectories.h"
#include "core/logger/FileLogPrinter.h"
#include "core/logger/LogRoot.h"
#include "core/state/Holders.h"
#include "hello.grpc.pb.h"
#include "integration/CoreRecord.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"
#include "tavrincore/CoreInterfaceDesktop.h"
#include "tavrincore/TavrinCoreNativeLibrary.h"
#include "tavrincore/TavrinCoreServiceProvider.h"
#include "tvcore.grpc.pb.h"

// The core service over the core library on this run's core port
// (the test main gives each test process a free one). The library's server
// lives until the process ends, so each test expects a process of its own
// (ctest runs them so).

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// Hands every call on to the real library and keeps the secret it was given,
// so the test can look for it.
class SecretSpy : public TavrinCoreLibrary {
  public:
    // The pointer is borrowed, so the byte array has to outlive the spy.
    explicit SecretSpy(QByteArray* seen) : real_(TavrinCoreNativeLibrary::open()), seen_(seen) {}
    // The copy is taken before the real call, so the secret is known even if that call fails.
    QString setup(const SetupArguments& arguments) override {
        *seen_ = arguments.secret;
        return real_->setup(arguments);
    }

  private:
    std::shared_ptr<TavrinCoreLibrary> real_;
    QByteArray* seen_;
};

// A program other than ours answering on a loopback port of its own: the
// greeting, and Stop, which notes the authorization it was sent.
class OutsideCore final : public hello::Hello::Service {
  public:
    // Port 0 asks the system for a free port, and BuildAndStart writes the chosen number to port_.
    // Both services share that port, and the builder keeps plain pointers to them, so they must
    // live as long as the server.
    OutsideCore() {
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
        builder.RegisterService(this);
        builder.RegisterService(&core_);
        server_ = builder.BuildAndStart();
    }
    // Calls still running get two seconds before they are cancelled, and Wait returns once the
    // handlers are done. This happens before the members go, so no handler can touch a destroyed
    // core_.
    ~OutsideCore() override {
        if (server_) {
            server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
            server_->Wait();
        }
    }
    // A failed start shows as a null server and a failed bind as port 0, so both are looked at.
    bool serving() const { return server_ && port_ != 0; }
    int port() const { return port_; }
    std::string authorization() const { return core_.authorization(); }

    grpc::Status SayHello(grpc::ServerContext*, const hello::HelloRequest*,
                          hello::HelloResponse* reply) override {
        reply->set_message("hello from elsewhere");
        return grpc::Status::OK;
    }

  private:
    // Handlers run on gRPC's own threads while the test reads from its main thread, hence the
    // mutex around the stored text.
    class Core final : public tvcore::Core::Service {
      public:
        grpc::Status Stop(grpc::ServerContext* context, const tvcommon::Empty*,
                          tvcore::CoreInfoResponse*) override {
            std::lock_guard lock(mutex_);
            // gRPC delivers metadata keys in lower case, so the lookup has to be in lower case
            // too.
            const auto found = context->client_metadata().find("authorization");
            if (found != context->client_metadata().end()) {
                // The value points into memory of the call and has no terminating zero, so it is
                // copied by pointer and length.
                authorization_.assign(found->second.data(), found->second.size());
            }
            return grpc::Status::OK;
        }
        // Returns a copy made under the lock, so the caller holds nothing that a later Stop could
        // change.
        std::string authorization() const {
            std::lock_guard lock(mutex_);
            return authorization_;
        }

      private:
        mutable std::mutex mutex_;
        std::string authorization_;
    };

    Core core_;
    std::unique_ptr<grpc::Server> server_;
    int port_ = 0;
};

class TavrinCoreServiceOverCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto directories = AppDirectories::load();
        ASSERT_TRUE(directories.has_value());
        directories_ = *directories;
        // The temp path is expected to lie under the home folder, so the search for the secret
        // covers this record too; the first test asserts it.
        record_ = QDir::tempPath() + QStringLiteral("/core-calls.jsonl");
        qputenv(testing::kCoreRecordVariable, record_.toUtf8());
    }

    void TearDown() override {
        // Clears every hook a test may have left behind when an ASSERT ended it early, along with
        // the permission for an outside core.
        for (const char* name :
             {testing::kCoreRecordVariable, "VELQOR_CORE_TEST_SETUP_ERROR",
              "VELQOR_CORE_TEST_SETUP_NO_SERVER", "VELQOR_CORE_TEST_START_FAIL_TYPE",
              "VELQOR_CORE_TEST_START_FAIL_MESSAGE", CoreInterfaceDesktop::externalCoreVariable}) {
            qunsetenv(name);
        }
    }

    // The callbacks write into the fixture through this, so a service built from them must not
    // outlive the test.
    TavrinCoreService::Dependencies dependencies() {
        TavrinCoreService::Dependencies result;
        result.directories = [this]() -> tl::expected<Directories, AnyError> {
            return directories_;
        };
        result.debugMode = [] { return true; };
        // Together with debug mode this makes the logs talkative, which gives the search for the
        // secret more text to cover.
        result.logLevel = [] { return QStringLiteral("trace"); };
        result.showErrorToast = [this](const QString& text) { toasts << text; };
        result.raiseRestartSignal = [this] { ++restarts; };
        return result;
    }

    // The process is a parameter so that a test can use one whose library it supplies; the others
    // pass the shared process.
    std::unique_ptr<TavrinCoreService> serviceWith(std::shared_ptr<TavrinCoreProcess> process) {
        return std::make_unique<TavrinCoreService>(
            std::make_shared<CoreInterfaceDesktop>(std::move(process)), dependencies());
    }

    // A profile of two share links, checked and stored by the core.
    QString storedProfile(TavrinCoreService& service) {
        const QString configs = directories_.workingDir + QStringLiteral("/configs");
        QDir().mkpath(configs);
        const QString work = configs + QStringLiteral("/p.tmp.json");
        QFile file(work);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("trojan://pw@a.example:443#A\nvless://id@b.example:8443#B\n");
        file.close();
        const QString profile = configs + QStringLiteral("/p.json");
        const auto checked = runTask(service.validateConfigByPath(profile, work));
        EXPECT_TRUE(checked.has_value()) << checked.error().toStdString();
        return profile;
    }

    Directories directories_;
    QString record_;
    QStringList toasts;
    int restarts = 0;
};

// The order matters: console and app log are captured before the service exists, the service is
// gone before the log is read, and the global printer is put back before the files are searched.
TEST_F(TavrinCoreServiceOverCoreTest, TheSecretAppearsNowhereTheAppWrites) {
    QByteArray secret;
    testing::LogCapture console;
    const QString appLog = directories_.workingDir + QStringLiteral("/app.log");
    const auto previousPrinter = LogRoot::printer();
    const auto previousThreshold = LogRoot::threshold();
    LogRoot::configure(LoggerLevel::all, std::make_shared<FileLogPrinter>(appLog));
    {
        // A process of its own instead of the shared one, since the factory handed to it is what
        // puts the spy between app and library.
        auto service = serviceWith(
            std::make_shared<TavrinCoreProcess>([&secret]() -> std::shared_ptr<TavrinCoreLibrary> {
                return std::make_shared<SecretSpy>(&secret);
            }));
        runTask(service->init());
        // init returns no result to check; a failed set-up would show as a toast.
        ASSERT_TRUE(toasts.isEmpty()) << toasts.join('\n').toStdString();
        EXPECT_EQ(restarts, 1);

        // Both listeners are attached before the start and held in variables, so they are still in
        // place when the core reports.
        auto statuses = service->watchStatus();
        std::vector<CoreStatus> seen;
        auto statusListener = statuses->listen([&seen](const CoreStatus& s) { seen.push_back(s); });
        auto logs = service->watchLogs();
        std::size_t logCount = 0;
        // Holds the size of the latest buffer, not a running total.
        auto logListener = logs->listen(
            [&logCount](const TavrinCoreService::LogBuffer& buffer) { logCount = buffer.size(); });

        const QString profile = storedProfile(*service);
        ASSERT_TRUE(
            runTask(service->changeOptions(QStringLiteral(R"({"mixed-port":12334})"))).has_value());
        const auto started = runTask(service->start(profile, true));
        ASSERT_TRUE(started.has_value())
            << connectionFailureToString(started.error()).toStdString();
        // The status comes on its own stream and may arrive after start has returned, so it is
        // waited for separately.
        ASSERT_TRUE(processEventsUntil(
            [&] { return !seen.empty() && seen.back() == CoreStatus::started(); }));
        EXPECT_TRUE(processEventsUntil([&] { return logCount > 0; }));
        ASSERT_TRUE(runTask(service->stop()).has_value());

        // A second set-up finds the core this process started and trusts it.
        runTask(service->init());
        EXPECT_TRUE(toasts.isEmpty());
        EXPECT_EQ(restarts, 3);  // init, start, init
    }
    LogRoot::configure(previousThreshold, previousPrinter);

    // Makes sure the spy has seen a real secret before anything is searched for it. With an empty
    // one, contains would be true for every file.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{100}$"))
                    .match(QString::fromLatin1(secret))
                    .hasMatch());
    QFile log(appLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    // The first text comes from the core's start and the second from the later init, so the log is
    // known to span the whole run.
    EXPECT_TRUE(logText.contains("core started"));
    EXPECT_TRUE(logText.contains("core is already started!"));

    // Every file under the process's home, data, config, cache and temp folders.
    int files = 0;
    const QString home = qEnvironmentVariable("HOME");
    // Hidden and system entries are asked for explicitly, because Qt leaves them out by default
    // and data, config and cache folders often start with a dot.
    QDirIterator walk(home, QDir::Files | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        QFile file(walk.next());
        // Files that cannot be opened are skipped and not counted, so the count below tells how
        // many were really searched.
        if (file.open(QIODevice::ReadOnly)) {
            ++files;
            EXPECT_FALSE(file.readAll().contains(secret)) << file.fileName().toStdString();
        }
    }
    EXPECT_GE(files, 3);  // app.log, box.log, the call record at least
    EXPECT_TRUE(QFile::exists(record_));
    EXPECT_TRUE(record_.startsWith(home));
    EXPECT_FALSE(console.text().toUtf8().contains(secret));
}

TEST_F(TavrinCoreServiceOverCoreTest, AnOutsideCoreIsRefusedUnlessAllowed) {
    OutsideCore outside;
    ASSERT_TRUE(outside.serving());
    const auto process = TavrinCoreProcess::shared();
    // The port argument points the app at the outside server instead of this run's core port.
    auto service = std::make_unique<TavrinCoreService>(
        std::make_shared<CoreInterfaceDesktop>(process, outside.port()), dependencies());

    runTask(service->init());
    ASSERT_EQ(toasts.size(), 1);
    // The user is told which address answered, so the toast has to contain the port.
    EXPECT_TRUE(toasts[0].contains(QStringLiteral("127.0.0.1:%1").arg(outside.port())))
        << toasts[0].toStdString();
    EXPECT_FALSE(service->core()->isInitialized());
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(QFile::exists(record_));  // the library was not called

    // Allowed on purpose, the outside core is spoken to like ours: with the
    // secret as the bearer of every call.
    qputenv(CoreInterfaceDesktop::externalCoreVariable, "1");
    // The same service is used again, so the variable must be read at each init. Toasts staying at
    // 1 means this round added none.
    runTask(service->init());
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_TRUE(service->core()->isInitialized());
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(runTask(service->stop()).has_value());
    // The header is compared with the secret the app's process holds, prefixed with the word
    // Bearer.
    EXPECT_EQ(outside.authorization(), "Bearer " + process->secret().toStdString());
}

TEST_F(TavrinCoreServiceOverCoreTest, SetUpErrorsBecomeFailureTexts) {
    auto service = serviceWith(TavrinCoreProcess::shared());

    qputenv("VELQOR_CORE_TEST_SETUP_ERROR", "core refused to start");
    // setup hands its error back as a value, unlike init, which turns it into a toast; the
    // library's text arrives unchanged.
    const auto refused = runTask(service->setup());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "core refused to start");
    qunsetenv("VELQOR_CORE_TEST_SETUP_ERROR");

    qputenv("VELQOR_CORE_TEST_SETUP_NO_SERVER", "1");
    const auto silent = runTask(service->setup());
    ASSERT_FALSE(silent.has_value());
    // Nothing listens after a successful setup: the greeting gives up waiting.
    EXPECT_TRUE(silent.error().startsWith(
        QStringLiteral("gRPC Error (code: 4, codeName: DEADLINE_EXCEEDED")))
        << silent.error().toStdString();
    // A successful return from the library is not enough: without an answered greeting the core
    // does not count as initialized.
    EXPECT_FALSE(service->core()->isInitialized());
    qunsetenv("VELQOR_CORE_TEST_SETUP_NO_SERVER");

    // Set-up can be repeated on the same service after both failures.
    const auto served = runTask(service->setup());
    EXPECT_TRUE(served.has_value()) << served.error().toStdString();
    EXPECT_TRUE(service->core()->isInitialized());
}

TEST_F(TavrinCoreServiceOverCoreTest, StartAnswersFromTheCore) {
    auto service = serviceWith(TavrinCoreProcess::shared());
    ASSERT_TRUE(runTask(service->setup()).has_value());
    const QString profile = storedProfile(*service);

    qputenv("VELQOR_CORE_TEST_START_FAIL_TYPE", "START_SERVICE");
    qputenv("VELQOR_CORE_TEST_START_FAIL_MESSAGE", "open tun: permission denied");
    const auto refused = runTask(service->start(profile, false));
    ASSERT_FALSE(refused.has_value());
    const QString text =
        QStringLiteral("failed to start core START_SERVICE open tun: permission denied");
    // The text joins a fixed beginning, the failure type and the core's message, and this one is
    // reported as a missing VPN permission rather than a general failure.
    EXPECT_EQ(refused.error(), ConnectionFailure(MissingVpnPermission{text}));
    qunsetenv("VELQOR_CORE_TEST_START_FAIL_TYPE");
    qunsetenv("VELQOR_CORE_TEST_START_FAIL_MESSAGE");

    EXPECT_TRUE(runTask(service->start(profile, false)).has_value());
    // Started already: ALREADY_STARTED counts as success.
    EXPECT_TRUE(runTask(service->start(profile, false)).has_value());
    // Each of the three starts raises the signal, the refused one included, while setup raises
    // none.
    EXPECT_EQ(restarts, 3);
    ASSERT_TRUE(runTask(service->stop()).has_value());
}

// Takes the service from its provider, with the real notification controller and signal holder in
// place of the fixture's callbacks, so toasts and restarts stay unused here.
TEST_F(TavrinCoreServiceOverCoreTest, TheHolderShowsSetUpErrorsAsToastsAndRaisesTheSignal) {
    ProviderContainer container;
    // The handle is held to the end of the test, so the signal has a listener during both calls of
    // init.
    auto signal = container.listen(coreRestartSignalProvider, [](const auto&, const auto&) {});
    auto controller = container.read(inAppNotificationControllerProvider);
    std::vector<Toast> shown;
    QObject::connect(controller.get(), &InAppNotificationController::toastRequested,
                     [&shown](const Toast& toast) { shown.push_back(toast); });
    auto service = container.read(tavrinCoreServiceProvider);
    // Two reads give the same instance, so set-up state is shared by everyone who reads the
    // provider.
    EXPECT_EQ(container.read(tavrinCoreServiceProvider), service);

    qputenv("VELQOR_CORE_TEST_SETUP_ERROR", "core refused to start");
    runTask(service->init());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "core refused to start");
    EXPECT_EQ(shown[0].type, NotificationType::error);
    // A failed init shows its toast without raising the signal.
    EXPECT_EQ(container.read(coreRestartSignalProvider), 0);
    qunsetenv("VELQOR_CORE_TEST_SETUP_ERROR");

    runTask(service->init());
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(container.read(coreRestartSignalProvider), 1);
    QFile record(record_);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The record shows the working folder passed to the library, so the provider's own
    // dependencies can be compared with the directories loaded in SetUp.
    EXPECT_TRUE(record.readAll().contains(
        QStringLiteral("\"workingDir\":\"%1\"").arg(directories_.workingDir).toUtf8()));
}

}  // namespace
}  // namespace velqor
