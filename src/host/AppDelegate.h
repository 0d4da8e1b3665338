#pragma once

#include <QString>
#include <optional>

class QTextStream;

namespace velqor::host {

class NotificationAuthorizer;

// The application's delegate: keeps the process alive when its last window
// closes and asks for notification permission once launching has finished.
class AppDelegate {
  public:
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    static bool applicationSupportsSecureRestorableState() { return true; }

    // Requests notification permission; an error is written as one line to `out`.
    static void applicationDidFinishLaunching(NotificationAuthorizer& authorizer, QTextStream& out);
    // The completion of that request.
    static void onAuthorizationResult(const std::optional<QString>& error, QTextStream& out);
};

}  // namespace velqor::host
