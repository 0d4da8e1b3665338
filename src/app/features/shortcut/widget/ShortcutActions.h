#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

class QQuickItem;

namespace velqor {

class ProviderContainer;

// What the window's keyboard shortcuts do (ShortcutWrapper.qml binds the
// keys): hide the window, paste a profile link from the clipboard into the
// add-profile sheet, press the focused control, and take the settings
// combination without doing anything. Finds the holders through the QML
// engine's container, or through attach().
class ShortcutActions : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

  public:
    explicit ShortcutActions(QObject* parent = nullptr);

    void attach(ProviderContainer& container);

    // Hides the window, whatever the close action says.
    Q_INVOKABLE void closeWindow();
    // Taken, so that the combination does nothing.
    Q_INVOKABLE void openSettings() {}
    // Opens the add-profile sheet with the clipboard's text ("" when it holds
    // none), not waiting for it; nothing while no content is on screen.
    Q_INVOKABLE void paste();
    // The shown page's way back (AppRouterNotifier::back).
    Q_INVOKABLE void back();
    // Presses `focused` when it is a button (a button, switch, check box or
    // menu row), as its own activation key would.
    Q_INVOKABLE void activate(QQuickItem* focused);

    void classBegin() override {}
    void componentComplete() override;

  private:
    QPointer<ProviderContainer> container_;
};

}  // namespace velqor
