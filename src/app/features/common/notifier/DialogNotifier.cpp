#include "features/common/notifier/DialogNotifier.h"

#include <QPointer>

#include "core/async/Completer.h"
#include "core/router/RootNavKey.h"
#include "core/state/ProviderContainer.h"
#include "features/common/model/ConfirmationDialogModel.h"
#include "features/common/model/CustomAlertDialogModel.h"
#include "features/common/model/QrCodeDialogModel.h"
#include "features/common/widget/DialogPresenter.h"

namespace velqor {

QCoro::Task<std::optional<std::any>> DialogNotifier::show(std::shared_ptr<DialogModel> model) {
    auto& navKey = ref().container().notifier(rootNavKeyProvider);
    auto* presenter = dynamic_cast<DialogPresenter*>(navKey.currentElement());
    if (!presenter) {
        co_return std::nullopt;
    }
    Completer<std::optional<std::any>> closed;
    DialogModel* raw = model.get();
    QObject::connect(raw, &DialogModel::finished, raw,
                     [closed, raw] { closed.complete(raw->result()); });
    presenter->present(model);
    auto result = co_await closed.future();
    co_return result;
}

QCoro::Task<void> DialogNotifier::showCustomAlertFromErr(PresentedError error) {
    co_await show(CustomAlertDialogModel::fromPresented(error));
}

QCoro::Task<bool> DialogNotifier::showConfirmation(QString message, QString title) {
    auto result = co_await show(
        std::make_shared<ConfirmationDialogModel>(std::move(title), std::move(message)));
    co_return result&& std::any_cast<bool>(*result);
}

QCoro::Task<void> DialogNotifier::showQrCode(QString data, QString message) {
    co_await show(std::make_shared<QrCodeDialogModel>(std::move(data), std::move(message)));
}

QCoro::Task<bool> DialogNotifier::showWarpLicense() {
    co_return false;
}

}  // namespace velqor
