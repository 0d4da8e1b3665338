#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickWindow>
#include <QString>

#include "support/EventLoop.h"

namespace velqor::testing {

// With VELQOR_RENDER_DIR set (a render for people to look at, made under
// xvfb by scripts/render/*.sh): lets `window` settle for `settleMs`, then
// saves what it shows there as `name`. Without it, nothing.
inline void renderForPeople(QQuickWindow& window, const QString& name, int settleMs) {
    const QString dir = qEnvironmentVariable("VELQOR_RENDER_DIR");
    if (dir.isEmpty()) {
        return;
    }
    processEventsFor(settleMs);
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grabWindow().save(QDir(dir).filePath(name)));
}

}  // namespace velqor::testing
