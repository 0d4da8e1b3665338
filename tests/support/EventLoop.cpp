/*
 * Runs the Qt event loop in short turns from test code, sleeping a millisecond between them.
 * drainEvents() builds on processEventsUntil(), waiting for a marker it has posted itself.
 */
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <memory>

namespace velqor::testing {

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            // Asks again, as the condition may have come true since the loop tested it.
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() outside a running loop leaves deleteLater() objects undeleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void drainEvents(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        // Shared with the marker, which may still run after the wait has timed out.
        auto reached = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
        processEventsUntil([reached] { return *reached; });
    }
}

void processEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

}  // namespace velqor::testing
