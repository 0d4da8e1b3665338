#pragma once

#include <functional>

#include "features/common/widget/DialogModel.h"
#include "features/window/model/ActionsAtClosing.h"

namespace velqor {

// "Hide or exit the application?": a "Remember my choice" flag (off at every
// opening), "Close" and "Hide". With the flag on, the choice becomes the
// stored close action first (the write is not awaited). "Close" quits
// without closing the dialog; "Hide" closes the dialog, then hides the
// window. Escape or a click outside only closes it.
class WindowClosingDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(bool remember READ remember NOTIFY rememberChanged)

  public:
    struct Actions {
        // Stores the close action; not awaited.
        std::function<void(ActionsAtClosing)> storeChoice;
        // The quit sequence; not awaited.
        std::function<void()> quit;
        // Hides the window; not awaited.
        std::function<void()> hide;
    };

    explicit WindowClosingDialogModel(Actions actions) : actions_(std::move(actions)) {}

    bool remember() const { return remember_; }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/WindowClosingDialog.qml"));
    }

    // A tap on the row or on its check box.
    Q_INVOKABLE void toggleRemember() {
        remember_ = !remember_;
        emit rememberChanged();
    }

    Q_INVOKABLE void close() {
        if (isFinished()) {
            return;
        }
        if (remember_ && actions_.storeChoice) {
            actions_.storeChoice(ActionsAtClosing::exit);
        }
        // The quit may take the window, and this dialog with it, away.
        const auto quit = actions_.quit;
        if (quit) {
            quit();
        }
    }

    Q_INVOKABLE void hide() {
        if (isFinished()) {
            return;
        }
        if (remember_ && actions_.storeChoice) {
            actions_.storeChoice(ActionsAtClosing::hide);
        }
        // Closing may release this model: keep what runs after it.
        const auto hideWindow = actions_.hide;
        finish(std::nullopt);
        if (hideWindow) {
            hideWindow();
        }
    }

  signals:
    void rememberChanged();

  private:
    Actions actions_;
    bool remember_ = false;
};

}  // namespace velqor
