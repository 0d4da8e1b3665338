#include "core/async/SystemTimerScheduler.h"

#include <QPointer>
#include <QTimer>

namespace velqor {

Subscription SystemTimerScheduler::schedule(std::chrono::milliseconds delay,
                                            std::function<void()> callback) {
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)]() {
        // Freed on the next turn of the loop: the callback may cancel its own handle.
        timer->deleteLater();
        callback();
    });
    timer->start(delay);
    QPointer<QTimer> guard(timer);
    return Subscription([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

TimerScheduler& TimerScheduler::system() {
    static SystemTimerScheduler scheduler;
    return scheduler;
}

}  // namespace velqor
