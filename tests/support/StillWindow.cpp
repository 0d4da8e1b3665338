#include "support/StillWindow.h"

#include <QQuickItem>
#include <QSet>
#include <functional>

#include "support/EventLoop.h"

namespace velqor::testing {

namespace {

// QML's Animation.Infinite.
constexpr int kEndless = -1;

QString describe(const QObject* object) {
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty()) {
        text += QLatin1Char(' ') + object->objectName();
    }
    if (const QObject* parent = object->parent()) {
        text += QStringLiteral(" of ") + QString::fromLatin1(parent->metaObject()->className());
    }
    return text;
}

// Every object below `from`, through both trees: QObject children (popups,
// transitions and animations live there) and child items (delegates and
// popup items have no QObject parent in the scene).
void visit(QObject* from, QSet<QObject*>& seen, const std::function<void(QObject*)>& check) {
    if (from == nullptr || seen.contains(from)) {
        return;
    }
    seen.insert(from);
    check(from);
    for (QObject* child : from->children()) {
        visit(child, seen, check);
    }
    if (auto* item = qobject_cast<QQuickItem*>(from)) {
        for (QQuickItem* child : item->childItems()) {
            visit(child, seen, check);
        }
    }
}

}  // namespace

QStringList movingIn(QQuickWindow& window) {
    QStringList moving;
    QSet<QObject*> seen;
    const auto check = [&moving](QObject* object) {
        if (object->inherits("QQuickTransition")) {
            if (object->property("running").toBool()) {
                moving << describe(object);
            }
        } else if (object->inherits("QQuickAbstractAnimation")) {
            // Only a top-level animation says it runs; the parts of a group
            // or of a transition do not.
            if (object->property("running").toBool() && !object->property("paused").toBool() &&
                object->property("loops").toInt() != kEndless) {
                moving << describe(object);
            }
        } else if (object->inherits("QQuickStackView")) {
            if (object->property("busy").toBool()) {
                moving << describe(object);
            }
        }
    };
    visit(window.contentItem(), seen, check);
    for (QObject* child : window.children()) {
        visit(child, seen, check);
    }
    return moving;
}

bool settleWindow(QQuickWindow& window, int limitMs) {
    drainEvents();
    const bool still = processEventsUntil([&] { return movingIn(window).isEmpty(); }, limitMs);
    drainEvents();
    return still;
}

}  // namespace velqor::testing
