#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "core/model/PresentedError.h"
#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"
#include "features/app_update/model/RemoteVersionEntity.h"
#include "features/common/model/LinkOpener.h"
#include "features/common/model/SettingInputRules.h"
#include "features/common/widget/DialogModel.h"
#include "features/common/widget/SettingInputDialogModel.h"
#include "features/common/widget/SettingPickerDialogModel.h"
#include "features/window/model/ActionsAtClosing.h"

namespace tvcore {
class OutboundInfo;
}

namespace velqor {

class CustomAlertDialogModel;
class Translations;

// Opens every dialog of the application on the root navigator (through the
// current element of the root navigator key) and hands back its result.
// While there is no window content yet, every operation returns at once
// with no result (false for a confirmation) and shows nothing. Several
// dialogs may be open at once; each call waits for its own.
class DialogNotifier : public Notifier<int> {
    Q_OBJECT

  public:
    // Shows `model`'s dialog and waits until it closes: its result, or none
    // when it was dismissed or there is no window content.
    QCoro::Task<std::optional<std::any>> show(std::shared_ptr<DialogModel> model);

    // An alert from a presented error (with a detail: titled by the type).
    // It takes the place of an open alert of the same kind (the same title,
    // or for untitled ones the same text), which closes: repeated failures
    // leave one alert to dismiss, not a pile.
    virtual QCoro::Task<void> showCustomAlertFromErr(PresentedError error);
    // True for OK; false for Cancel, a dismissal or no window content.
    QCoro::Task<bool> showConfirmation(QString message, QString title);
    QCoro::Task<void> showQrCode(QString data, QString message);
    // The WARP terms of service; true only when the user agreed.
    virtual QCoro::Task<bool> showWarpLicense();
    // The details of one outbound; completes when closed.
    QCoro::Task<void> showProxyInfo(const tvcore::OutboundInfo& outbound);
    QCoro::Task<void> showNoActiveProfile();
    // The profile order, changed in place; completes when closed.
    QCoro::Task<void> showSortProfiles();
    // Whether a connect goes on: no option is experimental, so always true.
    QCoro::Task<bool> showExperimentalFeatureNotice();
    // Offers the release's web page; never downloads or runs anything.
    QCoro::Task<void> showNewVersion(QString currentVersion, RemoteVersionEntity newVersion);
    // The chosen close action, or none.
    QCoro::Task<std::optional<ActionsAtClosing>> showActionAtClosing(ActionsAtClosing current);
    // "Hide or exit the application?"; completes when the dialog is closed
    // (never, when the user quits).
    QCoro::Task<void> showWindowClosing();

    // The new value, or none (Cancel, Reset, dismissed, rejected text).
    template <class T>
    QCoro::Task<std::optional<T>> showSettingInput(SettingInputOptions<T> options) {
        auto result = co_await show(std::make_shared<SettingInputDialogModel>(std::move(options)));
        if (!result) {
            co_return std::nullopt;
        }
        co_return std::any_cast<T>(*result);
    }

    // The picked option, or none (Cancel, Reset, dismissed).
    template <class T>
    QCoro::Task<std::optional<T>> showSettingPicker(QString title, T selected, QList<T> options,
                                                    std::function<QString(const T&)> optionToText,
                                                    std::function<void()> onReset = {}) {
        QStringList labels;
        int selectedIndex = -1;
        for (int i = 0; i < options.size(); ++i) {
            labels << optionToText(options[i]);
            if (selectedIndex < 0 && options[i] == selected) {
                selectedIndex = i;
            }
        }
        auto result = co_await show(std::make_shared<SettingPickerDialogModel>(
            std::move(title), std::move(labels), selectedIndex, std::move(onReset)));
        if (!result) {
            co_return std::nullopt;
        }
        co_return options.at(std::any_cast<int>(*result));
    }

  protected:
    int build() override { return 0; }

  private:
    // The alerts open now, by kind.
    QList<QPointer<CustomAlertDialogModel>> openAlerts_;
    // Opens a page in the external browser (UriUtils.tryLaunch).
    LinkOpener linkOpener();
    // The current string tree, or none before it is built (English then).
    std::shared_ptr<const Translations> currentTranslations();
};

inline const NotifierProvider<DialogNotifier> dialogNotifierProvider{"dialogNotifierProvider"};

}  // namespace velqor
