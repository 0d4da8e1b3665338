/*
 * Exercises LogRepositoryImpl against real files in a temporary directory and a fake core source.
 * Init prepares the working directory with two empty, private log files; watchLogs forwards the
 * core's buffers as parsed events and its errors as failures; clearLogs is passed on to the core.
 * Some tests also redirect the process-wide logger, to a file or to a recording sink, so the
 * fixture calls LoggerController::preInit after each of its tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/logger/FileLogPrinter.h"
#include "core/logger/LogRoot.h"
#include "core/logger/LoggerController.h"
#include "features/log/data/LogPathResolver.h"
#include "features/log/data/LogRepositoryImpl.h"
#include "support/ErrorValues.h"
#include "support/FakeCoreLogSource.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

namespace velqor {
namespace {

using velqor::testing::readAll;

void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class LogRepositoryImplTest : public ::testing::Test {
  protected:
    // Runs before the members are destroyed, so the logger is switched over while the temporary
    // directory still exists.
    void TearDown() override { LoggerController::preInit(); }

    // Each repository made here shares the fixture's core, which lets a test script the stream and
    // inspect the calls afterwards.
    LogRepositoryImpl repositoryIn(const QString& workingDir) {
        return LogRepositoryImpl(core, LogPathResolver(workingDir));
    }

    QTemporaryDir root;
    // Built from root, so it must stay declared after it. The two nested levels do not exist at
    // first, which makes init create the parent as well.
    QString workingDir = root.filePath(QStringLiteral("share/Velqor"));
    std::shared_ptr<testing::FakeCoreLogSource> core =
        std::make_shared<testing::FakeCoreLogSource>();
};

TEST(LogPathResolver, NamesTheTwoFilesOfTheWorkingDirectory) {
    const LogPathResolver resolver(QStringLiteral("/data/Velqor"));
    EXPECT_EQ(resolver.appFile(), QStringLiteral("/data/Velqor/app.log"));
    EXPECT_EQ(resolver.coreFile(), QStringLiteral("/data/Velqor/box.log"));
}

TEST_F(LogRepositoryImplTest, InitCreatesTheWorkingDirectoryAndTwoEmptyFiles) {
    auto repository = repositoryIn(workingDir);

    const auto result = testing::runTask(repository.init());

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(QDir(workingDir).exists());
    for (const auto& name : {QStringLiteral("app.log"), QStringLiteral("box.log")}) {
        const QFileInfo file(QDir(workingDir).filePath(name));
        EXPECT_TRUE(file.exists()) << name.toStdString();
        EXPECT_EQ(file.size(), 0) << name.toStdString();
        // In Qt's permission bits the last two hex digits belong to group and others, so the mask
        // 0x0077 demands that neither has any access.
        EXPECT_EQ(QFile::permissions(file.filePath()) & 0x0077, 0) << name.toStdString();
    }
}

// 0x6644 gives the owner read and write and everyone else read. Init must both empty the existing
// file and take those extra rights away, not just set them on files it creates.
TEST_F(LogRepositoryImplTest, InitEmptiesFilesFromThePreviousRun) {
    ASSERT_TRUE(QDir().mkpath(workingDir));
    const LogPathResolver paths(workingDir);
    writeText(paths.appFile(), "old app lines\n");
    writeText(paths.coreFile(), "old core lines\n");
    // Left readable by everyone by an older version.
    QFile::setPermissions(paths.coreFile(), QFileDevice::Permissions(0x6644));

    ASSERT_TRUE(testing::runTask(repositoryIn(workingDir).init()).has_value());

    EXPECT_EQ(QFileInfo(paths.appFile()).size(), 0);
    EXPECT_EQ(QFileInfo(paths.coreFile()).size(), 0);
    EXPECT_EQ(QFile::permissions(paths.coreFile()) & 0x0077, 0);
}

// The file logger already writes to app.log when init empties it. A writer that kept its old
// offset would leave a gap of NUL bytes before the next line, which the check for '\0' catches;
// the single newline shows that just the later line is left.
TEST_F(LogRepositoryImplTest, FileLoggerLinesAfterInitStartTheEmptiedFile) {
    const LogPathResolver paths(workingDir);
    ASSERT_TRUE(QDir().mkpath(workingDir));
    LoggerController::init(paths.appFile());
    const auto& bootstrap = Logger::named(QStringLiteral("bootstrap"));
    bootstrap.info(QStringLiteral("initializing [app info]"));
    bootstrap.debug(QStringLiteral("[app info] initialized in 3ms"));
    ASSERT_GT(QFileInfo(paths.appFile()).size(), 0);

    ASSERT_TRUE(testing::runTask(repositoryIn(workingDir).init()).has_value());
    bootstrap.info(QStringLiteral("initializing [logger controller]"));

    const auto content = readAll(paths.appFile());
    EXPECT_FALSE(content.contains('\0'));
    EXPECT_FALSE(content.contains("app info"));
    EXPECT_TRUE(content.endsWith(" - [I] bootstrap: initializing [logger controller]\n"));
    EXPECT_EQ(content.count('\n'), 1);
}

// The parent of the requested directory is a plain file, so creating it fails. The failure's text
// has to name the path, so that the log tells which directory was the problem.
TEST_F(LogRepositoryImplTest, InitFailsAsUnexpectedWhenTheDirectoryCannotBeMade) {
    writeText(root.filePath(QStringLiteral("blocker")), "a file, not a directory");

    const auto result =
        testing::runTask(repositoryIn(root.filePath(QStringLiteral("blocker/Velqor"))).init());

    ASSERT_FALSE(result.has_value());
    const auto& failure = std::get<LogUnexpectedFailure>(result.error());
    ASSERT_TRUE(failure.error.has_value());
    EXPECT_TRUE(failure.error->text.contains(QStringLiteral("blocker/Velqor")));
}

// The core emits two records, an error, an empty buffer and then its end. That must give exactly
// three events in the same order, followed by onDone: an error is an event like the others and
// does not end the stream.
TEST_F(LogRepositoryImplTest, WatchLogsMapsBuffersAndTurnsErrorsIntoFailures) {
    auto sink = std::make_shared<testing::RecordingLogPrinter>();
    LogRoot::configure(LoggerLevel::all, sink);
    auto repository = repositoryIn(workingDir);
    std::vector<LogRepository::LogsEvent> events;
    bool done = false;

    auto subscription = repository.watchLogs(
        {.onEvent = [&events](const LogRepository::LogsEvent& event) { events.push_back(event); },
         .onDone = [&done] { done = true; }});
    core->emitLogs(
        {CoreLogMessage{.level = CoreLogMessage::levelTrace,
                        .message = QStringLiteral("a"),
                        .seconds = 1,
                        .nanos = 1500},
         CoreLogMessage{
             .level = CoreLogMessage::levelWarning, .message = QStringLiteral("b"), .seconds = 2}});
    const auto streamError = testing::errorWithText(QStringLiteral("UNAVAILABLE"), ErrorKind::grpc);
    core->emitError(streamError, QStringLiteral("#0 reader"));
    core->emitLogs({});
    core->finish();

    // The first buffer stays one event with two entities. Its trace record reads as debug, and its
    // 1 s and 1500 ns become 1'000'001 microseconds.
    ASSERT_EQ(events.size(), 3u);
    ASSERT_TRUE(events[0].has_value());
    ASSERT_EQ(events[0]->size(), 2u);
    EXPECT_EQ((*events[0])[0].level, LogLevel::debug);
    EXPECT_EQ((*events[0])[0].time.time_since_epoch().count(), 1'000'001);
    EXPECT_EQ((*events[0])[1].message, QStringLiteral("b"));
    ASSERT_FALSE(events[1].has_value());
    EXPECT_EQ(events[1].error(),
              LogFailure(LogUnexpectedFailure{
                  {.error = streamError, .stackTrace = QStringLiteral("#0 reader")}}));
    EXPECT_TRUE(events[2].has_value() && events[2]->empty());  // the stream went on
    EXPECT_TRUE(done);

    // The sink accepts all levels, so a count of one proves that only the stream error was logged,
    // with its error and stack trace attached.
    ASSERT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->records[0].level, LoggerLevel::warning);
    EXPECT_EQ(sink->records[0].loggerName, QStringLiteral("LogRepositoryImpl"));
    EXPECT_EQ(sink->records[0].message, QStringLiteral("error watching logs"));
    EXPECT_EQ(sink->records[0].error, streamError);
    EXPECT_EQ(sink->records[0].stackTrace, QStringLiteral("#0 reader"));
}

// The end of the core stream reaches onDone directly, without an empty list being sent first.
TEST_F(LogRepositoryImplTest, WatchLogsEndsWithoutEventsWhenTheCoreStreamDoes) {
    auto repository = repositoryIn(workingDir);
    int eventCount = 0;
    bool done = false;
    auto subscription = repository.watchLogs(
        {.onEvent = [&eventCount](const LogRepository::LogsEvent&) { ++eventCount; },
         .onDone = [&done] { done = true; }});
    core->finish();

    EXPECT_TRUE(done);
    EXPECT_EQ(eventCount, 0);
}

TEST_F(LogRepositoryImplTest, DroppingTheSubscriptionStopsTheCoreStream) {
    auto repository = repositoryIn(workingDir);
    {
        // The subscription owns the watch: leaving this scope destroys it, and that alone must
        // stop the core stream. Callers therefore have to keep the returned object for as long as
        // they want events.
        auto subscription = repository.watchLogs(
            {.onEvent = [](const LogRepository::LogsEvent&) {}, .onDone = [] {}});
        EXPECT_TRUE(core->watching);
    }
    EXPECT_FALSE(core->watching);
}

// Clearing asks the core once to drop its records and leaves both files on disk as they are;
// emptying the files is part of init.
TEST_F(LogRepositoryImplTest, ClearLogsEmptiesOnlyTheCoreBuffer) {
    ASSERT_TRUE(QDir().mkpath(workingDir));
    const LogPathResolver paths(workingDir);
    writeText(paths.appFile(), "app\n");
    writeText(paths.coreFile(), "core\n");
    auto repository = repositoryIn(workingDir);

    EXPECT_TRUE(testing::runTask(repository.clearLogs()).has_value());
    EXPECT_EQ(core->clearCount, 1);
    EXPECT_EQ(readAll(paths.appFile()), QByteArray("app\n"));
    EXPECT_EQ(readAll(paths.coreFile()), QByteArray("core\n"));
}

// The core can fail in two ways, by returning an error or by throwing. Both must come back as
// LogUnexpectedFailure, so callers of clearLogs need to handle only the returned result.
TEST_F(LogRepositoryImplTest, ClearLogsReportsFailuresAndThrownErrorsAsUnexpected) {
    auto repository = repositoryIn(workingDir);

    core->clearResult =
        tl::unexpected(testing::errorWithText(QStringLiteral("no core"), ErrorKind::grpc));
    const auto returned = testing::runTask(repository.clearLogs());
    ASSERT_FALSE(returned.has_value());
    EXPECT_EQ(std::get<LogUnexpectedFailure>(returned.error()).error->text,
              QStringLiteral("no core"));

    // clearResult still holds the earlier error, so the different text below shows that the thrown
    // exception was the one converted.
    core->clearThrows = true;
    const auto thrown = testing::runTask(repository.clearLogs());
    ASSERT_FALSE(thrown.has_value());
    EXPECT_EQ(std::get<LogUnexpectedFailure>(thrown.error()).error->text,
              QStringLiteral("core went away"));
}

}  // namespace
}  // namespace velqor
