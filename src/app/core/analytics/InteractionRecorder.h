#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "core/analytics/ReportBreadcrumb.h"

class QQuickItem;
class QQuickWindow;

namespace velqor {

// Records the user's interactions with the root view as breadcrumbs for
// error reports: a click (category "ui.click") names the control under the
// pointer, a press of Enter, Escape, Tab or Back (category "ui.key") the key
// and the focused control. A control is named by its type and object name
// only: no text the user typed, no label and no address ever enters a
// breadcrumb, and character keys are not recorded at all.
class InteractionRecorder : public QObject {
    Q_OBJECT

  public:
    using Sink = std::function<void(const ReportBreadcrumb&)>;

    InteractionRecorder(QQuickWindow& window, Sink sink, QObject* parent = nullptr);
    ~InteractionRecorder() override;

    // The QML type of `item` without the engine's suffixes ("Button",
    // "ItemDelegate", "Rectangle").
    static QString typeName(const QObject* item);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void record(const QString& category, const QString& message, const QQuickItem* item);

    // As a plain object: the window's events still come while it is being
    // destroyed, when it is no longer a QQuickWindow.
    QPointer<QObject> window_;
    Sink sink_;
};

}  // namespace velqor
