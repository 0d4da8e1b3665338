/*
 * Queues work until the window has swapped its next frame, and falls back to the event loop when
 * the window is missing or not exposed.
 */
#include "core/widget/QuickFrameScheduler.h"

#include <QTimer>

namespace velqor {

QuickFrameScheduler::QuickFrameScheduler(QQuickWindow* window, QObject* parent)
    : QObject(parent), window_(window) {
    if (window != nullptr) {
        // frameSwapped comes from the render thread with the threaded loop.
        connect(window, &QQuickWindow::frameSwapped, this, &QuickFrameScheduler::runPending,
                Qt::QueuedConnection);
        // A hidden window may swap no further frames, so work still waiting is run when it hides.
        connect(
            window, &QWindow::visibleChanged, this,
            [this](bool visible) {
                if (!visible) {
                    runPending();
                }
            },
            Qt::QueuedConnection);
    }
}

void QuickFrameScheduler::afterFrame(std::function<void()> work) {
    if (!window_ || !window_->isExposed()) {
        QTimer::singleShot(0, this, std::move(work));
        return;
    }
    pending_.push_back(std::move(work));
    // Requests a frame, since an idle window might not swap one.
    window_->update();
}

void QuickFrameScheduler::runPending() {
    // The list is emptied before anything runs, so work that calls afterFrame again joins the next
    // batch instead of changing the list being iterated.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& work : pending) {
        work();
    }
}

}  // namespace velqor
