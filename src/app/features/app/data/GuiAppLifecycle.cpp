/*
 * Translates Qt's application state into the app's own and signals real changes only. Without a
 * QGuiApplication the state stays empty and no signal follows.
 */
#include "features/app/data/GuiAppLifecycle.h"

#include <QGuiApplication>

namespace velqor {

GuiAppLifecycle::GuiAppLifecycle(QObject* parent) : AppLifecycle(parent) {
    if (qGuiApp != nullptr) {
        state_ = appLifecycleStateOf(QGuiApplication::applicationState());
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    const auto next = appLifecycleStateOf(state);
                    if (state_ != next) {
                        // Stored before the signal, so a slot that calls state() reads the new
                        // value.
                        state_ = next;
                        emit stateChanged(next);
                    }
                });
    }
}

}  // namespace velqor
