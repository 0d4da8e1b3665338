/*
 * Holds what tests of the core service share: a log of everything a stream hands out, and a
 * fixture that builds the service over a scripted core. SetUp() only constructs the service, so a
 * test can still change the error, log level or scripted core before it calls setUpCore(). The
 * wait helpers run the event loop until their condition holds or the time is up, and their result
 * tells which of the two happened.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "app/tavrincore/client/ScriptedCore.h"
#include "core/async/Stream.h"
#include "core/logger/LogRoot.h"
#include "support/EventLoop.h"
#include "support/FakeCoreInterface.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreService.h"

namespace velqor::testing {

// Everything a stream of the core service hands out, in order.
template <class T>
struct StreamLog {
    // The callbacks capture this, so the log has to stay where it was built; those of a copy would
    // still write to the first object. Subscribing in the body means the lists already exist if an
    // item arrives at once.
    explicit StreamLog(const StreamPtr<T>& stream) : source(stream) {
        subscription = stream->listen([this](const T& item) { items.push_back(item); },
                                      [this](const AnyError& error) { errors.push_back(error); },
                                      [this] { done = true; });
    }
    // More items than asked for also satisfy the wait, so a test that needs an exact number has to
    // check the size as well.
    bool waitForItems(std::size_t count, int timeoutMs = 5000) {
        return processEventsUntil([&] { return items.size() >= count; }, timeoutMs);
    }
    bool waitForDone(int timeoutMs = 5000) {
        return processEventsUntil([&] { return done; }, timeoutMs);
    }

    StreamPtr<T> source;
    std::vector<T> items;
    std::vector<AnyError> errors;
    bool done = false;
    Subscription subscription;
};

// A core service over a scripted core: its set-up assigns a client on the
// scripted core; the toast, restart signal and log lines are recorded.
class TavrinCoreServiceFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read before configure() replaces them, because the log settings are shared by the whole
        // test program.
        previousThreshold_ = LogRoot::threshold();
        previousPrinter_ = LogRoot::printer();
        LogRoot::configure(LoggerLevel::all, printer);
        core->target = scripted.target();
        service = std::make_unique<TavrinCoreService>(core, dependencies());
    }

    void TearDown() override {
        // The service goes first, while the recording printer and the members its callbacks use
        // still exist.
        service.reset();
        LogRoot::configure(previousThreshold_, previousPrinter_);
    }

    TavrinCoreService::Dependencies dependencies() {
        TavrinCoreService::Dependencies result;
        // These callbacks look at the fixture's members when they are called, so a value changed
        // after SetUp() still takes effect.
        result.directories = [this]() -> tl::expected<Directories, AnyError> {
            if (directoriesError) {
                return tl::unexpected(*directoriesError);
            }
            return Directories{QStringLiteral("/base"), QStringLiteral("/temp"),
                               QStringLiteral("/work")};
        };
        result.debugMode = [] { return false; };
        result.logLevel = [this] { return logLevel; };
        result.showErrorToast = [this](const QString& text) { toasts << text; };
        result.raiseRestartSignal = [this] { ++restarts; };
        return result;
    }

    // A failed ASSERT leaves only this function; the calling test runs on unless it checks
    // HasFatalFailure().
    void setUpCore() {
        const auto result = runTask(service->setup());
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    }

    // The facade's log lines at `level`, oldest first.
    QStringList lines(LoggerLevel level) const {
        QStringList result;
        for (const auto& record : printer->records) {
            // The printer records other loggers too, so lines are picked by logger name and exact
            // level.
            if (record.loggerName == QLatin1String("TavrinCoreService") && record.level == level) {
                result << record.message;
            }
        }
        return result;
    }
    // The text must equal a whole message, since the list compares entire entries and not parts of
    // them.
    bool waitForLine(LoggerLevel level, const QString& text, int timeoutMs = 5000) const {
        return processEventsUntil([&] { return lines(level).contains(text); }, timeoutMs);
    }

    static tvcore::LogMessage logRecord(const std::string& message,
                                        tvcore::LogLevel level = tvcore::INFO) {
        tvcore::LogMessage record;
        record.set_level(level);
        record.set_message(message);
        return record;
    }

    ScriptedCore scripted;
    std::shared_ptr<FakeCoreInterface> core = std::make_shared<FakeCoreInterface>();
    std::shared_ptr<RecordingLogPrinter> printer = std::make_shared<RecordingLogPrinter>();
    std::optional<AnyError> directoriesError;
    QString logLevel = QStringLiteral("warn");
    QStringList toasts;
    int restarts = 0;
    std::unique_ptr<TavrinCoreService> service;

  private:
    LoggerLevel previousThreshold_ = LoggerLevel::all;
    std::shared_ptr<LogPrinter> previousPrinter_;
};

}  // namespace velqor::testing
