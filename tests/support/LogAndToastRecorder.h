#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/logger/LogRoot.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/Holders.h"
#include "support/RecordingLogPrinter.h"

namespace velqor::testing {

// What a holders test watches come out: every log record (all levels) while
// this object lives, and, once `watchToasts` is called, the text of every
// toast the holders raise. On destruction it puts back the logging it found.
// Declared before the holders, it outlives them and records their teardown
// too. Header-only: for the tests that link the application.
class LogAndToastRecorder {
  public:
    LogAndToastRecorder()
        : previousThreshold_(LogRoot::threshold()), previousPrinter_(LogRoot::printer()) {
        LogRoot::configure(LoggerLevel::all, printer);
    }
    ~LogAndToastRecorder() {
        QObject::disconnect(toastConnection_);
        LogRoot::configure(previousThreshold_, previousPrinter_);
    }
    LogAndToastRecorder(const LogAndToastRecorder&) = delete;
    LogAndToastRecorder& operator=(const LogAndToastRecorder&) = delete;

    // Watches the toasts of `holders`, and no longer those of the holders it
    // watched before.
    void watchToasts(ProviderContainer& holders) {
        QObject::disconnect(toastConnection_);
        toastConnection_ =
            QObject::connect(holders.read(inAppNotificationControllerProvider).get(),
                             &InAppNotificationController::toastRequested,
                             [this](const Toast& toast) { toasts << toast.message; });
    }

    // The messages logged on `logger` (at `level` when given), oldest first.
    QStringList lines(const QString& logger,
                      std::optional<LoggerLevel> level = std::nullopt) const {
        QStringList result;
        for (const auto& record : printer->records) {
            if (record.loggerName == logger && (!level || record.level == *level)) {
                result << record.message;
            }
        }
        return result;
    }

    std::shared_ptr<RecordingLogPrinter> printer = std::make_shared<RecordingLogPrinter>();
    QStringList toasts;

  private:
    LoggerLevel previousThreshold_;
    std::shared_ptr<LogPrinter> previousPrinter_;
    QMetaObject::Connection toastConnection_;
};

}  // namespace velqor::testing
