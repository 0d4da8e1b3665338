#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <vector>

#include "core/notification/Toast.h"

namespace velqor {

struct CustomToast;

// Shows toasts: short messages that need no decision. One toast is on screen
// at a time: each show first asks the view to dismiss every toast on screen,
// then to show the new one at the window's bottom start corner for its
// duration. The toast overlay of the root view listens to the two signals.
// Toasts shown while nothing listens yet (during start-up, before the root
// view is there) are held, by the same rules, until the overlay takes them.
class InAppNotificationController : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds infoDuration{3000};
    static constexpr std::chrono::milliseconds errorDuration{5000};
    static constexpr std::chrono::milliseconds successDuration{3000};

    explicit InAppNotificationController(QObject* parent = nullptr);

    Toast showInfoToast(const QString& message, std::chrono::milliseconds duration = infoDuration);
    Toast showErrorToast(const QString& message);
    Toast showSuccessToast(const QString& message);
    // Shows `toast` at the bottom left corner without dismissing the toasts
    // on screen.
    Toast showCustomToast(const CustomToast& toast);

    // The toasts shown while nothing listened, oldest first; empties the list.
    std::vector<Toast> takeHeld();

  signals:
    // Every toast on screen is to disappear now.
    void dismissAllRequested();
    // `toast` is to be shown; it disappears by itself after its duration.
    void toastRequested(const velqor::Toast& toast);

  private:
    Toast show(const QString& message, NotificationType type, std::chrono::milliseconds duration);
    bool anyoneListening() const;

    quint64 nextId_ = 1;
    std::vector<Toast> held_;
};

}  // namespace velqor
