/*
 * Starts the notification permission request after launch and writes out only its failure.
 */
#include "host/AppDelegate.h"

#include <QTextStream>

#include "host/NotificationAuthorizer.h"

namespace velqor::host {

void AppDelegate::applicationDidFinishLaunching(NotificationAuthorizer& authorizer,
                                                QTextStream& out) {
    // The completion holds out by reference, so the stream must stay alive until the authorizer
    // has called it.
    authorizer.requestAuthorization(
        [&out](std::optional<QString> error) { onAuthorizationResult(error, out); });
}

void AppDelegate::onAuthorizationResult(const std::optional<QString>& error, QTextStream& out) {
    if (!error) {
        return;
    }
    out << "Error requesting notification authorization: " << *error << Qt::endl;
}

}  // namespace velqor::host
