#include "core/analytics/InteractionRecorder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <chrono>

namespace velqor {

namespace {

// The deepest visible, enabled item at `point` (scene coordinates) that
// takes pointer input, or else the deepest item there at all.
QQuickItem* interactiveItemAt(QQuickItem* root, const QPointF& point) {
    QQuickItem* found = nullptr;
    QQuickItem* item = root;
    while (item) {
        const QPointF local = item->mapFromScene(point);
        QQuickItem* child = item->childAt(local.x(), local.y());
        if (!child) {
            break;
        }
        item = child;
        if (item->acceptedMouseButtons() != Qt::NoButton || item->acceptTouchEvents() || !found) {
            found = item;
        }
    }
    return found;
}

// The nearest item from `item` upwards that is worth naming: one with an
// object name or a control.
const QQuickItem* namedTarget(const QQuickItem* item) {
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->objectName().isEmpty() || at->inherits("QQuickControl")) {
            return at;
        }
    }
    return item;
}

QString keyName(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("Enter");
        case Qt::Key_Escape:
            return QStringLiteral("Escape");
        case Qt::Key_Tab:
            return QStringLiteral("Tab");
        case Qt::Key_Backtab:
            return QStringLiteral("Backtab");
        case Qt::Key_Back:
            return QStringLiteral("Back");
        default:
            return {};
    }
}

}  // namespace

InteractionRecorder::InteractionRecorder(QQuickWindow& window, Sink sink, QObject* parent)
    : QObject(parent), window_(&window), sink_(std::move(sink)) {
    window.installEventFilter(this);
}

InteractionRecorder::~InteractionRecorder() {
    if (window_) {
        window_->removeEventFilter(this);
    }
}

QString InteractionRecorder::typeName(const QObject* item) {
    if (!item) {
        return {};
    }
    static const QRegularExpression suffix(QStringLiteral("_QML(TYPE)?_[0-9]+$"));
    QString name = QString::fromLatin1(item->metaObject()->className());
    name.remove(suffix);
    if (name.startsWith(QLatin1String("QQuick"))) {
        name.remove(0, 6);
    }
    return name;
}

bool InteractionRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_.data() || !sink_) {
        return false;
    }
    // None while the window is being destroyed.
    auto* const window = qobject_cast<QQuickWindow*>(watched);
    if (!window) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (QQuickItem* hit =
                    interactiveItemAt(window->contentItem(), mouse->scenePosition())) {
                record(QStringLiteral("ui.click"), typeName(namedTarget(hit)), namedTarget(hit));
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString name = keyName(key->key());
        if (!name.isEmpty() && !key->isAutoRepeat()) {
            record(QStringLiteral("ui.key"), name, window->activeFocusItem());
        }
    }
    return false;
}

void InteractionRecorder::record(const QString& category, const QString& message,
                                 const QQuickItem* item) {
    ReportBreadcrumb crumb;
    crumb.category = category;
    crumb.type = QStringLiteral("user");
    crumb.message = message;
    crumb.timestamp =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    if (item) {
        crumb.data["view.class"] = typeName(item).toStdString();
        if (!item->objectName().isEmpty()) {
            crumb.data["view.id"] = item->objectName().toStdString();
        }
    }
    sink_(crumb);
}

}  // namespace velqor
