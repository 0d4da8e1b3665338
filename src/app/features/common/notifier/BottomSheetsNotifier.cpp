#include "features/common/notifier/BottomSheetsNotifier.h"

#include "core/async/Subscription.h"
#include "core/localization/TranslationsProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/common/widget/AddProfileSheetModel.h"
#include "features/common/widget/AutoAppsSelectionSheetModel.h"

namespace velqor {

QCoro::Task<std::optional<std::any>> BottomSheetsNotifier::show(
    std::shared_ptr<BottomSheetModel> sheet) {
    // Sheets are popups of the same window content as dialogs.
    auto& dialogs = ref().container().notifier(dialogNotifierProvider);
    auto result = co_await dialogs.show(std::move(sheet));
    co_return result;
}

QCoro::Task<void> BottomSheetsNotifier::showAddProfile(std::optional<QString> url) {
    auto& container = ref().container();
    auto translations = container.read(translationsProvider).value();
    co_await show(std::make_shared<AddProfileSheetModel>(container, std::move(url),
                                                         translations ? *translations : nullptr));
}

QCoro::Task<void> BottomSheetsNotifier::showAutoAppsSelection(AppProxyMode mode) {
    auto& container = ref().container();
    auto translations = container.read(translationsProvider).value();
    co_await show(std::make_shared<AutoAppsSelectionSheetModel>(
        container, mode, translations ? *translations : nullptr));
}

QCoro::Task<void> showAutoAppsSelectionSheet(QPointer<ProviderContainer> container,
                                             AppProxyMode mode) {
    if (!container) {
        co_return;
    }
    Subscription keep = container->subscribe(bottomSheetsNotifierProvider);
    co_await container->notifier(bottomSheetsNotifierProvider).showAutoAppsSelection(mode);
}

QCoro::Task<void> showAddProfileSheet(QPointer<ProviderContainer> container,
                                      std::optional<QString> url) {
    if (!container) {
        co_return;
    }
    Subscription keep = container->subscribe(bottomSheetsNotifierProvider);
    co_await container->notifier(bottomSheetsNotifierProvider).showAddProfile(std::move(url));
}

}  // namespace velqor
