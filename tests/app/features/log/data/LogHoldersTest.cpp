/*
 * Runs the log feature's providers in a real ProviderContainer over a temporary directory. The
 * tests override the application directories, await that provider, and only then read the path or
 * repository providers that depend on it. They show that the repository's future completes only
 * after its init has touched the disk, and that a failing init surfaces as the provider's error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/state/Holders.h"
#include "features/log/data/CoreLogSourceProvider.h"
#include "features/log/data/LogPathResolverProvider.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "support/EventLoop.h"
#include "support/FakeCoreLogSource.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::FakeCoreLogSource;
using velqor::testing::runTask;

namespace {

class LogHoldersTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Only names the directory and does not create it, so a test that needs files there before
    // init has to call mkpath itself.
    Override directories() {
        return appDirectoriesProvider.overrideWithValue(
            Directories{workingDir(), QDir::tempPath(), workingDir()});
    }
    QString workingDir() const { return root.filePath("work/Velqor"); }

    static void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir root;
};

TEST_F(LogHoldersTest, PathsFollowTheWorkingDirectory) {
    ProviderContainer container({directories()});
    runTask(container.future(appDirectoriesProvider));
    const auto paths = container.read(logPathResolverProvider);
    EXPECT_EQ(paths.appFile(), workingDir() + "/app.log");
    EXPECT_EQ(paths.coreFile(), workingDir() + "/box.log");
}

// The 15 bytes in box.log must be gone and app.log must exist once the future completes, which
// proves that init ran first.
TEST_F(LogHoldersTest, RepositoryIsInitialisedBeforeItIsHandedOut) {
    ASSERT_TRUE(QDir().mkpath(workingDir()));
    write(workingDir() + "/box.log", "old core lines\n");
    auto core = std::make_shared<FakeCoreLogSource>();
    ProviderContainer container({directories(), coreLogSourceProvider.overrideWithValue(core)});
    runTask(container.future(appDirectoriesProvider));

    const auto repository = runTask(container.future(logRepositoryProvider));
    ASSERT_TRUE(repository);
    EXPECT_EQ(QFile(workingDir() + "/box.log").size(), 0);
    EXPECT_TRUE(QFile::exists(workingDir() + "/app.log"));

    auto watch = repository->watchLogs({[](const auto&) {}, [] {}});
    EXPECT_TRUE(core->watching);  // reads the overriding source
}

TEST_F(LogHoldersTest, AFailedInitFailsTheHolder) {
    // A plain file at "work" makes it impossible to create "work/Velqor" beneath it, so init has
    // to fail.
    write(root.filePath("work"), "a file where the directory should be");
    ProviderContainer container({directories()});
    runTask(container.future(appDirectoriesProvider));
    EXPECT_THROW(runTask(container.future(logRepositoryProvider)), std::exception);
    EXPECT_TRUE(container.read(logRepositoryProvider).hasError());
}

// Until the core bridge provides its log, the repository sees no records:
// the stream ends after watchLogs returned, and clearing succeeds.
TEST_F(LogHoldersTest, WithoutACoreTheLogIsEmpty) {
    ProviderContainer container({directories()});
    runTask(container.future(appDirectoriesProvider));
    const auto repository = runTask(container.future(logRepositoryProvider));

    int events = 0;
    bool done = false;
    auto watch = repository->watchLogs({[&](const auto&) { ++events; }, [&] { done = true; }});
    // onDone must not fire inside watchLogs, because the caller does not hold the subscription
    // yet; it arrives through the event loop.
    EXPECT_FALSE(done);
    EXPECT_TRUE(velqor::testing::processEventsUntil([&] { return done; }, 1000));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(runTask(repository->clearLogs()).has_value());
}

}  // namespace
