/*
 * Keeps the toasts on screen as list rows and removes each one when its timer ends. `attach`
 * connects the controller's signals to `show` and `dismissAll`, and timers and views both remove a
 * single toast through `dismiss`. Rows are found by a key from `nextKey_`, since row numbers
 * shift. Each change to `shown_` sits between the matching begin and end calls, which keeps
 * attached views in step.
 */
#include "core/notification/ToastOverlayModel.h"

#include <algorithm>

#include "core/notification/InAppNotificationController.h"

namespace velqor {

ToastOverlayModel::ToastOverlayModel(TimerScheduler& scheduler, QObject* parent)
    : QAbstractListModel(parent), scheduler_(scheduler) {}

ToastOverlayModel::~ToastOverlayModel() {
    // The expiry handles must not fire into a half-destroyed model.
    for (auto& shown : shown_) {
        shown.expiry.cancel();
    }
}

void ToastOverlayModel::attach(InAppNotificationController* controller) {
    // Drops the earlier connections first; otherwise attaching the same controller twice would
    // show each toast twice. On the first call the handles are empty and this does nothing.
    disconnect(dismissConnection_);
    disconnect(toastConnection_);
    controller_ = controller;
    if (controller == nullptr) {
        return;
    }
    dismissConnection_ = connect(controller, &InAppNotificationController::dismissAllRequested,
                                 this, &ToastOverlayModel::dismissAll);
    toastConnection_ = connect(controller, &InAppNotificationController::toastRequested, this,
                               &ToastOverlayModel::show);
    // Runs after connecting, so from here on the controller emits new toasts and the held list
    // cannot gain entries that nobody collects.
    for (const auto& toast : controller->takeHeld()) {
        show(toast);
    }
}

void ToastOverlayModel::show(const Toast& toast) {
    // A fresh key rather than `toast.id`, so the same toast shown twice makes two rows that can be
    // dismissed separately.
    const int key = nextKey_++;
    const int row = static_cast<int>(shown_.size());
    beginInsertRows({}, row, row);
    shown_.push_back(Shown{key, toast, {}});
    endInsertRows();
    // The callback captures the key, not the row: with keys 1, 2 and 3 on screen, removing key 1
    // moves key 3 from row 2 to row 1.
    shown_.back().expiry = scheduler_.schedule(toast.duration, [this, key] { dismiss(key); });
}

void ToastOverlayModel::dismissAll() {
    if (shown_.empty()) {
        return;
    }
    beginResetModel();
    // The entries outlive the reset, so their timers are cancelled once views already see an empty
    // model.
    auto removed = std::move(shown_);
    shown_.clear();
    endResetModel();
    for (auto& shown : removed) {
        shown.expiry.cancel();
    }
}

void ToastOverlayModel::dismiss(int key) {
    const auto it =
        std::find_if(shown_.begin(), shown_.end(), [key](const Shown& s) { return s.key == key; });
    // Normal when a toast was already removed another way, for example by `dismissAll`.
    if (it == shown_.end()) {
        return;
    }
    const int row = static_cast<int>(it - shown_.begin());
    beginRemoveRows({}, row, row);
    // Moved out before the erase so that the expiry handle is cancelled after the row removal is
    // complete, not in the middle of it.
    Shown removed = std::move(*it);
    shown_.erase(it);
    endRemoveRows();
    removed.expiry.cancel();
}

std::vector<Toast> ToastOverlayModel::toasts() const {
    std::vector<Toast> out;
    out.reserve(shown_.size());
    for (const auto& shown : shown_) {
        out.push_back(shown.toast);
    }
    return out;
}

int ToastOverlayModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant ToastOverlayModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(shown_.size())) {
        return {};
    }
    const auto& shown = shown_[static_cast<std::size_t>(index.row())];
    const Toast& toast = shown.toast;
    switch (role) {
        case KeyRole:
            return shown.key;
        case MessageRole:
            return toast.message;
        case TypeRole:
            return toast.typeName();
        case AccentColorRole:
            return toast.accentColor();
        case IconRole:
            // Falls back to the kind's name, so an error toast without an icon of its own reports
            // "error".
            return toast.icon.isEmpty() ? toast.typeName() : toast.icon;
        case BottomLeftRole:
            return toast.bottomLeft();
        case DurationMsRole:
            return toast.durationMs();
        default:
            return {};
    }
}

QHash<int, QByteArray> ToastOverlayModel::roleNames() const {
    return {{KeyRole, "key"},
            {MessageRole, "message"},
            {TypeRole, "type"},
            {AccentColorRole, "accentColor"},
            {IconRole, "icon"},
            {BottomLeftRole, "bottomLeft"},
            {DurationMsRole, "durationMs"}};
}

}  // namespace velqor
