/*
 * Wraps Qt's event dispatch so that an event whose handler throws counts as not handled (false)
 * and the event loop goes on.
 */
#include "host/VelqorApplication.h"

#include "platform/errors/ErrorHook.h"

namespace velqor::host {

VelqorApplication::VelqorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelqorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        platform::ErrorHook::report(std::current_exception(), "event handler");
        return false;
    }
}

}  // namespace velqor::host
