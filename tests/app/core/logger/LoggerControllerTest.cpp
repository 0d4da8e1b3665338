/*
 * Drives the logger through its stages and looks at where records end up. preInit leaves a console
 * printer at the root, init brings in the controller with a file printer named app, and postInit
 * raises the threshold so that debug is dropped before it reaches a printer. The root is shared by
 * the whole process, so the fixture resets it around its tests. Some tests skip the controller and
 * configure LogRoot directly, and the last one checks that a name leads to a single logger.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/logger/AppLogger.h"
#include "core/logger/ConsolePrinter.h"
#include "core/logger/FileLogPrinter.h"
#include "core/logger/InfraLogger.h"
#include "core/logger/LogRoot.h"
#include "core/logger/Logger.h"
#include "core/logger/LoggerController.h"
#include "core/logger/PresLogger.h"
#include "support/ErrorValues.h"
#include "support/RecordingLogPrinter.h"
#include "support/TestFiles.h"

namespace velqor {

// The logger base is inherited privately, so the tests could not call logger(); the using line
// makes it public.
class SampleRepository : private InfraLogger<SampleRepository> {
  public:
    using InfraLogger::logger;
};

class SampleView : private PresLogger<SampleView> {
  public:
    using PresLogger::logger;
};

// Here the base depends on T, so the using line has to write its name out in full.
template <typename T>
class SampleHolder : private AppLogger<SampleHolder<T>> {
  public:
    using AppLogger<SampleHolder<T>>::logger;
};

namespace {

using velqor::testing::readAll;

// Each test starts from the console-only stage and returns to it.
class LoggerControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { LoggerController::preInit(); }
    void TearDown() override { LoggerController::preInit(); }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("app.log"));
    const Logger& log = Logger::named(QStringLiteral("stages"));
};

TEST_F(LoggerControllerTest, PreInitPrintsEveryLevelToTheConsoleOnly) {
    LoggerController::preInit();
    EXPECT_EQ(LogRoot::threshold(), LoggerLevel::all);
    EXPECT_NE(std::dynamic_pointer_cast<ConsolePrinter>(LogRoot::printer()), nullptr);
}

TEST_F(LoggerControllerTest, DebugReachesTheFileUntilPostInitAndNothingAfterIt) {
    LoggerController::init(path);
    auto sink = std::make_shared<testing::RecordingLogPrinter>();
    LoggerController::instance()->addPrinter(sink);
    // Adding a printer is itself logged at debug level; clearing keeps such a record out of the
    // count below.
    sink->records.clear();

    log.debug(QStringLiteral("early debug"));
    LoggerController::postInit();
    log.debug(QStringLiteral("late debug"));
    log.info(QStringLiteral("late info"));

    const auto content = readAll(path);
    EXPECT_TRUE(content.contains("[D] stages: early debug"));
    EXPECT_FALSE(content.contains("late debug"));
    EXPECT_TRUE(content.contains("[I] stages: late info"));
    ASSERT_EQ(sink->records.size(), 2u);  // the late debug reached no printer
    EXPECT_EQ(sink->records[0].message, QStringLiteral("early debug"));
    EXPECT_EQ(sink->records[1].message, QStringLiteral("late info"));
    // The controller itself is the root's printer and hands records on to the file and the sink.
    EXPECT_EQ(LogRoot::printer().get(), LoggerController::instance());
}

TEST_F(LoggerControllerTest, ErrorAndStackTraceGiveThreeEntriesInTheFile) {
    LoggerController::init(path);
    log.error(QStringLiteral("step failed"),
              testing::errorWithText(QStringLiteral("Exception: boom")), QStringLiteral("#0 step"));

    const auto lines = readAll(path).split('\n');
    // The count also shows that init wrote no line of its own to the file.
    ASSERT_EQ(lines.size(), 4);  // three lines and the empty rest after the last line end
    EXPECT_TRUE(lines[0].endsWith(" - [E] stages: step failed"));
    EXPECT_EQ(lines[1], QByteArray("Exception: boom"));
    EXPECT_EQ(lines[2], QByteArray("#0 step"));
}

TEST_F(LoggerControllerTest, AnalyticsPrinterIsAddedOnceAndRemovedQuietlyWhenAbsent) {
    LoggerController::init(path);
    auto* controller = LoggerController::instance();
    auto first = std::make_shared<testing::RecordingLogPrinter>();
    auto second = std::make_shared<testing::RecordingLogPrinter>();

    // Both recorders go by the name analytics, so the second is not added and the first stays. The
    // request is logged either way, which is why two adding and two removing lines are expected
    // although only one of each had an effect.
    controller->addPrinter(first);
    controller->addPrinter(second);
    EXPECT_EQ(controller->printerNames(),
              (std::vector<QString>{QStringLiteral("app"), QStringLiteral("analytics")}));
    EXPECT_EQ(controller->printerNamed(QStringLiteral("analytics")), first);

    controller->removePrinter(QStringLiteral("analytics"));
    controller->removePrinter(QStringLiteral("analytics"));
    EXPECT_EQ(controller->printerNames(), (std::vector<QString>{QStringLiteral("app")}));

    const auto content = readAll(path);
    EXPECT_EQ(content.count("[D] LoggerController: adding [analytics] printer"), 2);
    EXPECT_EQ(content.count("[D] LoggerController: removing [analytics] printer"), 2);
}

TEST_F(LoggerControllerTest, RemovingTheFilePrinterClosesTheFile) {
    LoggerController::init(path);
    log.info(QStringLiteral("written"));
    LoggerController::instance()->removePrinter(QStringLiteral("app"));
    log.info(QStringLiteral("not written"));

    const auto content = readAll(path);
    // This text is also part of "not written", so the next check is what proves that the match
    // comes from the first record.
    EXPECT_TRUE(content.contains("written"));
    EXPECT_FALSE(content.contains("not written"));
}

TEST_F(LoggerControllerTest, RecordsCarrySequenceNumbersInTheOrderTheyWereMade) {
    auto sink = std::make_shared<testing::RecordingLogPrinter>();
    // The recorder sits straight at the root with info as the threshold. The dropped debug record
    // takes no number, so one, two and three are numbered without a gap.
    LogRoot::configure(LoggerLevel::info, sink);

    log.info(QStringLiteral("one"));
    log.debug(QStringLiteral("dropped"));
    log.warning(QStringLiteral("two"));
    log.error(QStringLiteral("three"));

    ASSERT_EQ(sink->records.size(), 3u);
    EXPECT_EQ(sink->records[1].sequenceNumber, sink->records[0].sequenceNumber + 1);
    EXPECT_EQ(sink->records[2].sequenceNumber, sink->records[1].sequenceNumber + 1);
    EXPECT_EQ(sink->records[2].level, LoggerLevel::error);
    EXPECT_EQ(sink->records[2].loggerName, QStringLiteral("stages"));
    EXPECT_FALSE(sink->records[0].error.has_value());
    EXPECT_FALSE(sink->records[0].stackTrace.has_value());
}

TEST_F(LoggerControllerTest, ConfiguringTheRootDetachesThePreviousPrinter) {
    auto before = std::make_shared<testing::RecordingLogPrinter>();
    auto after = std::make_shared<testing::RecordingLogPrinter>();
    LogRoot::configure(LoggerLevel::all, before);
    log.info(QStringLiteral("to before"));
    // configure replaces the printer and does not add one, so each recorder ends with just the
    // record made while it was in place.
    LogRoot::configure(LoggerLevel::all, after);
    log.info(QStringLiteral("to after"));

    EXPECT_EQ(before->records.size(), 1u);
    EXPECT_EQ(after->records.size(), 1u);
}

TEST(Logger, OneLoggerPerNameWhateverFamilyAskedForIt) {
    EXPECT_EQ(&Logger::named(QStringLiteral("SampleRepository")), &SampleRepository::logger());
    EXPECT_EQ(&Logger::named(QStringLiteral("same")), &Logger::named(QStringLiteral("same")));
    EXPECT_EQ(SampleView::logger().name(), QStringLiteral("SampleView"));
    // Template arguments are not part of the name, so the int and double forms of SampleHolder
    // share one logger. Namespaces are left out too, which lets the plain class name find the same
    // object.
    EXPECT_EQ(SampleHolder<int>::logger().name(), QStringLiteral("SampleHolder"));
    EXPECT_EQ(&SampleHolder<int>::logger(), &SampleHolder<double>::logger());
    EXPECT_EQ(LoggerController::logger().name(), QStringLiteral("LoggerController"));
}

}  // namespace
}  // namespace velqor
