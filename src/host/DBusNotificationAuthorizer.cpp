/*
 * Answers a permission request by checking for a session bus connection, and calls the completion
 * before returning.
 */
#include "host/DBusNotificationAuthorizer.h"

#include <QDBusConnection>
#include <QDBusError>

namespace velqor::host {

void DBusNotificationAuthorizer::requestAuthorization(
    std::function<void(std::optional<QString> error)> completion) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        auto message = bus.lastError().message();
        // The error text can be empty, and the completion needs a description to pass on.
        if (message.isEmpty()) {
            message = QStringLiteral("no D-Bus session bus is available");
        }
        completion(message);
        return;
    }
    completion(std::nullopt);
}

}  // namespace velqor::host
