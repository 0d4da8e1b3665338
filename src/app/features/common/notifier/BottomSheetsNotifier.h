#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <any>
#include <memory>
#include <optional>

#include "core/model/AppProxyMode.h"
#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"
#include "features/common/widget/BottomSheetModel.h"

namespace velqor {

class AddProfileSheetModel;
class ProviderContainer;
class Translations;

// Opens every bottom sheet on the root navigator (through the current
// element of the root navigator key, like the dialog presenter) and hands
// back its result. While there is no window content, every operation
// returns at once and shows nothing.
class BottomSheetsNotifier : public Notifier<int> {
    Q_OBJECT

  public:
    // Shows the sheet and waits until it closes: its result, or none.
    QCoro::Task<std::optional<std::any>> show(std::shared_ptr<BottomSheetModel> sheet);

    // The add-profile sheet, given a profile link to add when there is one.
    // At most one is open: while it is, a link replaces what it shows (see
    // AddProfileSheetModel::replaceLink) and this waits until it closes;
    // without a link the open sheet stays as it is.
    QCoro::Task<void> showAddProfile(std::optional<QString> url = std::nullopt);
    // The automatic app-selection sheet of one per-application list.
    QCoro::Task<void> showAutoAppsSelection(AppProxyMode mode);

  protected:
    int build() override { return 0; }

  private:
    // The app's strings as they are now; none before they load.
    std::shared_ptr<const Translations> currentTranslations();

    std::weak_ptr<AddProfileSheetModel> openAddProfile_;
};

// Made on demand, released when nobody holds it.
inline const NotifierProvider<BottomSheetsNotifier> bottomSheetsNotifierProvider{
    "bottomSheetsNotifierProvider", {.autoDispose = true}};

// Holds the presenter while the sheet is open (for callers outside a build,
// such as the per-app proxy page and the router).
QCoro::Task<void> showAutoAppsSelectionSheet(QPointer<ProviderContainer> container,
                                             AppProxyMode mode);
QCoro::Task<void> showAddProfileSheet(QPointer<ProviderContainer> container,
                                      std::optional<QString> url);

}  // namespace velqor
