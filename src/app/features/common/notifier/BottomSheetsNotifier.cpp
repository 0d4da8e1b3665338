/*
 * Opens sheets by handing them to the dialog presenter and waiting there for their result. The
 * sheet for adding a profile is also remembered through a weak pointer, so a second request joins
 * the open one instead of stacking another. The free functions at the end serve callers that do
 * not hold the notifier themselves: they keep it alive until the sheet has closed.
 */
#include "features/common/notifier/BottomSheetsNotifier.h"

#include <QCoroSignal>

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

// GCC 12 releases a class temporary made by a conditional expression twice
// when the expression also holds a co_await: the sheets are built in named
// locals, and the strings' shared pointer is taken out before.
std::shared_ptr<const Translations> BottomSheetsNotifier::currentTranslations() {
    auto translations = ref().container().read(translationsProvider).value();
    if (!translations) {
        return nullptr;
    }
    return *translations;
}

QCoro::Task<void> BottomSheetsNotifier::showAddProfile(std::optional<QString> url) {
    const auto open = openAddProfile_.lock();
    // A live pointer does not prove that the sheet is open, since somebody may still hold a
    // finished one.
    if (open && !open->isFinished()) {
        if (url) {
            open->replaceLink(*url);
        }
        // The local shared pointer keeps the signal's sender alive across the wait.
        co_await qCoro(open.get(), &DialogModel::finished);
        co_return;
    }
    auto& container = ref().container();
    auto sheet =
        std::make_shared<AddProfileSheetModel>(container, std::move(url), currentTranslations());
    // Stored before the wait, so that a request arriving while the sheet is open finds it.
    openAddProfile_ = sheet;
    co_await show(std::move(sheet));
}

QCoro::Task<void> BottomSheetsNotifier::showAutoAppsSelection(AppProxyMode mode) {
    auto& container = ref().container();
    auto sheet =
        std::make_shared<AutoAppsSelectionSheetModel>(container, mode, currentTranslations());
    co_await show(std::move(sheet));
}

QCoro::Task<void> showAutoAppsSelectionSheet(QPointer<ProviderContainer> container,
                                             AppProxyMode mode) {
    if (!container) {
        co_return;
    }
    // The subscription stays in the coroutine frame until the sheet closes. Without it the
    // auto-disposed notifier could be released while its own coroutine is still waiting.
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
