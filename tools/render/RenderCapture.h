#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QQuickWindow>
#include <QString>
#include <QTimer>

namespace velqor {

// Runs the event loop until `delayMs` have passed, then writes the window's
// picture to `out` and quits. Answers the process status: 0, or 1 when the
// picture could not be taken or written.
inline int captureAfter(QQuickWindow& view, const QString& out, int delayMs) {
    int status = 0;
    QTimer::singleShot(delayMs, [&] {
        const QImage image = view.grabWindow();
        if (image.isNull() || !image.save(out)) {
            qCritical("cannot write %s", qPrintable(out));
            status = 1;
        }
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    return status;
}

}  // namespace velqor
