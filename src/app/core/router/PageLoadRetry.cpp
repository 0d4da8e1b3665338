/*
 * Keeps count of a page's failed loads and asks for another attempt after a growing delay.
 * loadFailed() starts the wait, retry() emits the reload request, and loaded() ends the series and
 * resets the count. The failed state lasts through a retry until loaded() is called.
 */
#include "core/router/PageLoadRetry.h"

#include <QQmlEngine>
#include <algorithm>

#include "core/logger/Logger.h"
#include "core/state/ProviderContainer.h"

namespace velqor {

PageLoadRetry::PageLoadRetry(QObject* parent) : QObject(parent) {}

PageLoadRetry::~PageLoadRetry() = default;

// Failures 1 to 4 wait 2, 4, 8 and 16 s; the fifth reaches 32 s and is cut to 30. The loop stops
// there, so a high count cannot overflow the delay.
std::chrono::milliseconds PageLoadRetry::delayAfter(int failures) {
    using namespace std::chrono_literals;
    constexpr std::chrono::milliseconds first = 2s;
    constexpr std::chrono::milliseconds longest = 30s;
    std::chrono::milliseconds delay = first;
    for (int i = 1; i < failures && delay < longest; ++i) {
        delay *= 2;
    }
    return std::min(delay, longest);
}

void PageLoadRetry::setPage(const QString& page) {
    if (page == page_) {
        return;
    }
    page_ = page;
    emit pageChanged();
}

void PageLoadRetry::componentComplete() {
    // A container given through setContainer() takes precedence.
    if (!container_) {
        container_ = ProviderContainer::of(this);
    }
}

void PageLoadRetry::setContainer(ProviderContainer* container) {
    container_ = container;
}

void PageLoadRetry::loadFailed() {
    ++failures_;
    const auto delay = delayAfter(failures_);
    Logger::named(QStringLiteral("AppRouter"))
        .warning(QStringLiteral("page [%1] could not be built; loading it again in %2 ms")
                     .arg(page_)
                     .arg(delay.count()));
    if (!failed_) {
        failed_ = true;
        emit failedChanged();
    }
    if (!container_) {
        return;  // no timers here: the Retry button only
    }
    // The wait may end after this object is gone.
    QPointer<PageLoadRetry> self(this);
    wait_ = container_->scheduler().schedule(delay, [self] {
        if (self) {
            self->retry();
        }
    });
}

void PageLoadRetry::loaded() {
    // A page that loads early, say after the Retry button, must not be reloaded by the pending
    // timer.
    wait_.cancel();
    if (failures_ > 0) {
        Logger::named(QStringLiteral("AppRouter"))
            .info(QStringLiteral("page [%1] built after %2 failed attempts")
                      .arg(page_)
                      .arg(failures_));
    }
    failures_ = 0;
    if (failed_) {
        failed_ = false;
        emit failedChanged();
    }
}

void PageLoadRetry::retry() {
    wait_.cancel();
    if (!failed_) {
        return;
    }
    // The engine keeps what it could not read as failed: without this the
    // page fails again the same way.
    if (auto* engine = qmlEngine(this)) {
        engine->clearComponentCache();
    }
    emit reload();
}

}  // namespace velqor
