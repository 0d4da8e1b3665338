#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <vector>

#include "core/async/Subscription.h"
#include "core/async/TimerScheduler.h"
#include "core/notification/Toast.h"

namespace velqor {

class InAppNotificationController;

// The toasts on screen, for the root view's toast overlay: it follows an
// InAppNotificationController (a dismiss request empties it, a toast request
// adds the toast) and removes each toast when its duration has passed.
// Rows, oldest first, with the roles key (unique per shown toast), message,
// type ("info", "error", "success"), accentColor, icon (the icon's name, the
// kind's own when the toast names none), bottomLeft and durationMs.
class ToastOverlayModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root view")

  public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        MessageRole,
        TypeRole,
        AccentColorRole,
        IconRole,
        BottomLeftRole,
        DurationMsRole,
    };

    explicit ToastOverlayModel(TimerScheduler& scheduler = TimerScheduler::system(),
                               QObject* parent = nullptr);
    ~ToastOverlayModel() override;

    // Follows `controller` (none: follows nothing) from now on, first showing
    // the toasts it held while nothing listened.
    void attach(InAppNotificationController* controller);

    void show(const Toast& toast);
    void dismissAll();
    // Removes the toast shown under `key`, if still there.
    Q_INVOKABLE void dismiss(int key);

    // The toasts on screen, oldest first.
    std::vector<Toast> toasts() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  private:
    struct Shown {
        int key;
        Toast toast;
        Subscription expiry;
    };

    TimerScheduler& scheduler_;
    QPointer<InAppNotificationController> controller_;
    QMetaObject::Connection dismissConnection_;
    QMetaObject::Connection toastConnection_;
    std::vector<Shown> shown_;
    int nextKey_ = 1;
};

}  // namespace velqor
