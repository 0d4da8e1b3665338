#include "features/common/widget/SortProfilesDialogModel.h"

#include "core/state/ProviderContainer.h"
#include "features/profile/notifier/ProfilesSortNotifier.h"

namespace velqor {

SortProfilesDialogModel::SortProfilesDialogModel(ProviderContainer& container)
    : container_(&container) {
    subscription_ = container.listen(
        profilesSortNotifierProvider,
        [this](const auto&, const ProfilesSortOrder& next) {
            order_ = next;
            emit orderChanged();
        },
        true);
    // The holder is kept while the dialog is open; let it go when it closes.
    connect(this, &DialogModel::finished, this, [this] { subscription_.cancel(); });
}

void SortProfilesDialogModel::tapRow(int index) {
    if (!container_ || isFinished() || index < 0 || index > static_cast<int>(ProfilesSort::name)) {
        return;
    }
    auto& sort = container_->notifier(profilesSortNotifierProvider);
    const auto key = static_cast<ProfilesSort>(index);
    if (key == order_.by) {
        sort.toggleMode();
    } else {
        sort.changeSort(key);
    }
    // A choice made: the list shows it at once behind the closing dialog.
    dismiss();
}

void SortProfilesDialogModel::tapArrow() {
    if (!container_ || isFinished()) {
        return;
    }
    container_->notifier(profilesSortNotifierProvider).toggleMode();
}

}  // namespace velqor
