/*
 * Drives CoreInterfaceDesktop::setup() against a scripted core, a port that refuses connections
 * and a fake library. Setup greets the port first. If nothing answers, it starts the library and
 * greets again, and only then assigns the clients. If a core answers, it is accepted when this
 * process has set one up before or when the environment variable allows an outside core. Calls
 * that should remember each other therefore go through the same process object.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <memory>

#include "app/tavrincore/client/ScriptedCore.h"
#include "support/FakeTavrinCoreLibrary.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"
#include "tavrincore/CoreInterfaceDesktop.h"
#include "tavrincore/CoreLibraryError.h"
#include "tavrincore/GrpcErrorException.h"
#include "tavrincore/TavrinCoreNativeLibrary.h"
#include "tavrincore/UnsetCoreClientError.h"

namespace velqor {
namespace {

using velqor::testing::RefusingPort;

using testing::FakeTavrinCoreLibrary;
using testing::runTask;
using testing::ScriptedCore;

const Directories kDirectories{QStringLiteral("/base"), QStringLiteral("/temp"),
                               QStringLiteral("/work")};

class CoreInterfaceDesktopTest : public ::testing::Test {
  protected:
    // The variable belongs to the whole test program; left set, it would let later tests accept a
    // core they expect to be refused.
    void TearDown() override { qunsetenv(CoreInterfaceDesktop::externalCoreVariable); }

    // A process whose library binding is `library_` (made `libraryMade_` times).
    std::shared_ptr<TavrinCoreProcess> process() {
        // The factory runs when the library is needed, not when the process is built, so
        // libraryMade_ shows whether a set-up touched the library. It captures the fixture, which
        // therefore has to outlive the process.
        return std::make_shared<TavrinCoreProcess>([this]() -> std::shared_ptr<TavrinCoreLibrary> {
            // Counted before the throw, so failed openings are included.
            ++libraryMade_;
            if (libraryFails_) {
                throw CoreLibraryError("libtavrin-core.so: cannot open shared object file");
            }
            return library_;
        });
    }

    std::shared_ptr<FakeTavrinCoreLibrary> library_ = std::make_shared<FakeTavrinCoreLibrary>();
    int libraryMade_ = 0;
    bool libraryFails_ = false;
};

TEST_F(CoreInterfaceDesktopTest, StartsTheLibraryWhenNothingAnswersAndTrustsItAfterwards) {
    // The port is held from the start; the core answers once set up.
    ScriptedCore core;
    core.greets = false;
    const int port = core.port();
    // Runs inside the library's set-up call, that is, between the two greetings: the first finds
    // no answer, the second succeeds.
    library_->onSetup = [&](const auto& arguments) {
        core.greets = true;
        EXPECT_EQ(arguments.listenAddress, QStringLiteral("127.0.0.1:%1").arg(port));
    };
    auto shared = process();
    CoreInterfaceDesktop desktop(shared, port);
    EXPECT_FALSE(desktop.isInitialized());
    // Before a successful set-up, asking for a client throws instead of giving back an empty one.
    EXPECT_THROW(desktop.bgClient(), UnsetCoreClientError);

    EXPECT_EQ(runTask(desktop.setup(kDirectories, true)), QString());

    ASSERT_EQ(library_->calls.size(), 1u);
    const auto& call = library_->calls[0];
    EXPECT_EQ(call.baseDir, "/base");
    EXPECT_EQ(call.workingDir, "/work");
    EXPECT_EQ(call.tempDir, "/temp");
    EXPECT_EQ(call.mode, 3);
    EXPECT_EQ(call.reserved, 0);
    EXPECT_TRUE(call.debug);
    EXPECT_EQ(call.secret.size(), 100);
    EXPECT_TRUE(desktop.isInitialized());
    const auto first = desktop.bgClient();
    EXPECT_EQ(first, desktop.fgClient());
    EXPECT_TRUE(shared->hasSetUpCore());
    // Every call of the client carries the secret the core was set up with.
    EXPECT_TRUE(runTask(first->stop()).has_value());
    EXPECT_EQ(core.stopAuthorization(), "Bearer " + call.secret.toStdString());

    // The core answers now: the library is left alone and a new client serves both names.
    EXPECT_EQ(runTask(desktop.setup(kDirectories, false)), QString());
    EXPECT_EQ(library_->calls.size(), 1u);
    EXPECT_NE(desktop.bgClient(), first);
    EXPECT_EQ(desktop.bgClient(), desktop.fgClient());
}

TEST_F(CoreInterfaceDesktopTest, AnOutsideCoreIsRefusedUnlessAllowed) {
    ScriptedCore outside;
    const int port = outside.port();
    CoreInterfaceDesktop desktop(process(), port);

    // This core answers although the process never set one up, so it counts as an outside one. The
    // refusal names both the address and the setting that would allow it.
    const QString refused = runTask(desktop.setup(kDirectories, false));
    EXPECT_TRUE(refused.contains(QStringLiteral("127.0.0.1:%1").arg(port)))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("VELQOR_EXTERNAL_CORE=1")));
    EXPECT_FALSE(desktop.isInitialized());
    // The refusal comes before the library is made, and the allowed case below does not need it
    // either.
    EXPECT_EQ(libraryMade_, 0);

    qputenv(CoreInterfaceDesktop::externalCoreVariable, "1");
    EXPECT_EQ(runTask(desktop.setup(kDirectories, false)), QString());
    EXPECT_TRUE(desktop.isInitialized());
    EXPECT_EQ(libraryMade_, 0);
}

TEST_F(CoreInterfaceDesktopTest, SetupErrorTextIsTheResultAndTheSecretStaysTheSame) {
    // A text from the library is a failure, and setup() returns it unchanged; an empty result
    // means success.
    library_->result = QStringLiteral("core refused to start");
    RefusingPort nothing;
    CoreInterfaceDesktop desktop(process(), nothing.port());

    EXPECT_EQ(runTask(desktop.setup(kDirectories, false)), "core refused to start");
    EXPECT_EQ(runTask(desktop.setup(kDirectories, false)), "core refused to start");

    EXPECT_FALSE(desktop.isInitialized());
    EXPECT_THROW(desktop.fgClient(), UnsetCoreClientError);
    ASSERT_EQ(library_->calls.size(), 2u);
    // The library binding survives a failed set-up: two set-up calls, but one run of the factory.
    EXPECT_EQ(libraryMade_, 1);
    EXPECT_EQ(library_->calls[0].secret, library_->calls[1].secret);
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    for (const char c : library_->calls[0].secret) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    }
}

TEST_F(CoreInterfaceDesktopTest, ASecondGreetingThatFailsIsThrown) {
    auto shared = process();
    RefusingPort nothing;
    CoreInterfaceDesktop desktop(shared, nothing.port());

    // The library reports success but nothing ever listens: the greeting gives
    // up waiting for the connection.
    try {
        // Unlike an error text from the library, a failed second greeting leaves setup() as an
        // exception.
        runTask(desktop.setup(kDirectories, false));
        FAIL() << "expected the greeting's error";
    } catch (const GrpcErrorException& e) {
        EXPECT_EQ(e.error().code, GrpcStatusCode::deadlineExceeded)
            << e.error().toString().toStdString();
    }
    EXPECT_FALSE(desktop.isInitialized());
    // A success reported by the library is not enough: without an answered greeting the process
    // does not count the core as set up.
    EXPECT_FALSE(shared->hasSetUpCore());
}

TEST_F(CoreInterfaceDesktopTest, ALibraryThatCannotBeOpenedIsTriedAgainNextTime) {
    libraryFails_ = true;
    RefusingPort nothing;
    CoreInterfaceDesktop desktop(process(), nothing.port());
    EXPECT_THROW(runTask(desktop.setup(kDirectories, false)), CoreLibraryError);

    libraryFails_ = false;
    // The error text is enough to prove that the library was reached this time; no core has to
    // listen.
    library_->result = QStringLiteral("second try");
    EXPECT_EQ(runTask(desktop.setup(kDirectories, false)), "second try");
    // One failed opening and one that worked: the failure was not kept.
    EXPECT_EQ(libraryMade_, 2);
}

TEST(CoreInterfaceDesktopDefaults, PortLibraryNameAndStop) {
    CoreInterfaceDesktop desktop;
    EXPECT_EQ(desktop.port(), LoopbackPorts::core());  // 17078 outside tests
    // Without any set-up before it, stop() gives false rather than throwing, and setupBackground()
    // still reports a started core.
    EXPECT_FALSE(runTask(desktop.stop()));
    EXPECT_EQ(runTask(desktop.setupBackground()), CoreStatus::started());
    EXPECT_EQ(TavrinCoreNativeLibrary::fileName(), "libtavrin-core.so");
    EXPECT_NE(dynamic_cast<CoreInterfaceDesktop*>(getCoreInterface().get()), nullptr);
}

}  // namespace
}  // namespace velqor
