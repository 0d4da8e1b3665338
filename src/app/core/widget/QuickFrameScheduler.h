#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <vector>

#include "core/widget/FrameScheduler.h"

namespace velqor {

// FrameScheduler on a Qt Quick window. While the window is exposed the work
// runs on the GUI thread after the next frame was swapped (a frame is asked
// for). A hidden window renders no frame at all (silent start, offscreen): the
// work then runs on the next turn of the event loop, and work still waiting
// when the window is hidden runs at once.
class QuickFrameScheduler : public QObject, public FrameScheduler {
    Q_OBJECT

  public:
    explicit QuickFrameScheduler(QQuickWindow* window, QObject* parent = nullptr);

    void afterFrame(std::function<void()> work) override;

  private:
    void runPending();

    QPointer<QQuickWindow> window_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace velqor
