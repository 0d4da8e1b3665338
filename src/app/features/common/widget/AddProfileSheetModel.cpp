/*
 * Drives the sheet that adds a profile. Listeners copy the state of several providers into plain
 * fields and emit stateChanged, while the user's actions go the other way, to the notifiers. A
 * link and the clipboard's text both end in addText, and the success of an add comes back through
 * the first listener, which closes the sheet. A link given at opening waits for viewReady and a
 * short timer. Finishing the sheet cancels that timer and the subscriptions.
 */
#include "features/common/widget/AddProfileSheetModel.h"

#include <QTimer>
#include <chrono>
#include <cmath>

#include "core/async/FireAndForget.h"
#include "core/localization/Translations.h"
#include "core/platform/PlatformClipboard.h"
#include "core/router/BreakpointProviders.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/profile/model/IntervalText.h"
#include "features/profile/model/ManualProfileForm.h"
#include "features/profile/notifier/AddProfileNotifierProvider.h"
#include "features/profile/notifier/AddProfilePageNotifier.h"
#include "features/profile/notifier/FreeProfilesFilteredByRegionProvider.h"
#include "features/profile/notifier/FreeSwitchNotifier.h"
#include "platform/plugins/PluginRegistry.h"

namespace velqor {

namespace addprofilesheet {

// How long the sheet waits after its first frame before it adds its link.
constexpr std::chrono::milliseconds kSelfAddDelay{200};

// A free coroutine that takes the pointer by value: its frame refers to nothing in the sheet, so
// the sheet may go away while the help dialog is open.
QCoro::Task<void> showNoActiveProfileDialog(QPointer<ProviderContainer> container) {
    if (!container) {
        co_return;
    }
    co_await container->notifier(dialogNotifierProvider).showNoActiveProfile();
}

}  // namespace addprofilesheet

using namespace addprofilesheet;

// A null translations is replaced by a default one, so the methods below can dereference
// translations_ without a test.
AddProfileSheetModel::AddProfileSheetModel(ProviderContainer& container, std::optional<QString> url,
                                           std::shared_ptr<const Translations> translations)
    : BottomSheetModel(true),
      container_(&container),
      url_(std::move(url)),
      translations_(translations ? std::move(translations)
                                 : std::make_shared<const Translations>()) {
    // Only a success that comes while the sheet is open closes it, not the
    // one an earlier add left behind.
    addSubscription_ = container.listen(
        addProfileNotifierProvider,
        [this](const auto&, const AsyncValue<std::optional<std::monostate>>& next) {
            adding_ = next.isLoading();
            emit stateChanged();
            // Data alone is not a success: the inner optional has to be set as well, otherwise the
            // sheet stays open.
            if (next.isData() && next.value() && *next.value()) {
                // Closes after the frame in which the add succeeded.
                QTimer::singleShot(0, this, [this] { close(); });
            }
        });
    // The listener above reports later changes only, so the present state is read once here. It
    // matters for viewReady, which holds the link back while an add is running.
    adding_ = container.read(addProfileNotifierProvider).isLoading();
    pageSubscription_ = container.listen(
        addProfilePageNotifierProvider,
        [this](const auto&, const AddProfilePages& next) {
            manual_ = next == AddProfilePages::manual;
            emit stateChanged();
        },
        true);
    freeSwitchSubscription_ = container.listen(
        freeSwitchNotifierProvider,
        [this](const auto&, const bool& next) {
            freeOn_ = next;
            followFreeList(next);
            emit stateChanged();
        },
        true);
    breakpointSubscription_ = container.listen(
        isMobileBreakpointProvider,
        [this](const auto&, const std::optional<bool>& next) {
            mobile_ = next.value_or(false);
            emit stateChanged();
        },
        true);
    // The holders are the sheet's only while it is open; the add holder then
    // stays on by its own delay.
    connect(this, &DialogModel::finished, this, [this] {
        // Done at the finish and not left to the destructor, because a closed sheet lives on for
        // as long as somebody holds its shared pointer.
        selfAdd_.cancel();
        freeListSubscription_.cancel();
        breakpointSubscription_.cancel();
        freeSwitchSubscription_.cancel();
        pageSubscription_.cancel();
        addSubscription_.cancel();
    });
}

AddProfileSheetModel::~AddProfileSheetModel() = default;

double AddProfileSheetModel::buttonSizeFor(double width) {
    // A width of 400 gives (400 - 64) / 3 = 112 for each button.
    return (width - 64) / 3;
}

double AddProfileSheetModel::optionsHeightFor(double width, bool freeOn) {
    // At width 400 this is 112 + 84 = 196, and 376 with the free list on.
    return buttonSizeFor(width) + 84 + (freeOn ? 180 : 0);
}

void AddProfileSheetModel::followFreeList(bool on) {
    // Switching off also puts the status back to loading, so that switching on again does not
    // begin with the old outcome. The switch's listener emits stateChanged after this call.
    if (!on || !container_) {
        freeListSubscription_.cancel();
        freeStatus_ = QStringLiteral("loading");
        return;
    }
    freeListSubscription_ = container_->listen(
        freeProfilesFilteredByRegionProvider,
        [this](const auto&, const AsyncValue<std::vector<FreeProfile>>& next) {
            // Loading is tested first, so a state that is loading and still carries an error reads
            // as loading.
            freeStatus_ = next.isLoading()  ? QStringLiteral("loading")
                          : next.hasError() ? QStringLiteral("failed")
                                            : QStringLiteral("empty");
            emit stateChanged();
        },
        true);
}

void AddProfileSheetModel::viewReady() {
    // A repeated report from the view is ignored, so the link is not scheduled twice.
    if (viewReady_ || isFinished() || !container_) {
        return;
    }
    viewReady_ = true;
    // The value of adding_ is taken now and passed on: an add running at the first frame holds the
    // link back even if it ends before the 200 ms are over.
    scheduleSelfAdd(adding_);
}

void AddProfileSheetModel::scheduleSelfAdd(bool addRanAtFirstFrame) {
    selfAdd_ = container_->scheduler().schedule(kSelfAddDelay, [this, addRanAtFirstFrame] {
        if (url_ && !isFinished() && !addRanAtFirstFrame) {
            addText(*url_);
        }
    });
}

void AddProfileSheetModel::replaceLink(const QString& url) {
    if (isFinished() || !container_) {
        return;
    }
    // Stored even before the view is ready; no timer is started then, and viewReady does the
    // scheduling.
    url_ = url;
    // The old timer has to go, or it would add the new link on the old schedule besides the one
    // set below.
    selfAdd_.cancel();
    // A running add is dropped, since its success would close the sheet before the new link had
    // its turn. The provider is asked as well as the field, which changes only when the listener
    // is called.
    if (adding_ || container_->read(addProfileNotifierProvider).isLoading()) {
        container_->invalidate(addProfileNotifierProvider);
    }
    container_->notifier(addProfilePageNotifierProvider).goOptions();
    if (viewReady_) {
        // Passes false because the add that was running has just been dropped and must not hold
        // the new link back.
        scheduleSelfAdd(false);
    }
}

void AddProfileSheetModel::addText(const QString& text) {
    if (!container_) {
        return;
    }
    // Nobody waits for this task; its progress and success arrive through the listener set up in
    // the constructor.
    fireAndForget(container_->notifier(addProfileNotifierProvider).addClipboard(text),
                  "add profile from text");
}

void AddProfileSheetModel::addFromClipboard() {
    if (isFinished() || !container_) {
        return;
    }
    addText(clipboardTextOrEmpty(*container_));
}

void AddProfileSheetModel::goManual() {
    if (container_ && !isFinished()) {
        container_->notifier(addProfilePageNotifierProvider).goManual();
    }
}

void AddProfileSheetModel::goOptions() {
    if (container_ && !isFinished()) {
        container_->notifier(addProfilePageNotifierProvider).goOptions();
    }
}

void AddProfileSheetModel::setFreeSwitch(bool on) {
    if (container_ && !isFinished()) {
        container_->notifier(freeSwitchNotifierProvider).onChange(on);
    }
}

void AddProfileSheetModel::showHelp() {
    // Needs no test of the container here, as the coroutine makes it before using the pointer.
    fireAndForget(showNoActiveProfileDialog(container_), "add profile help");
}

void AddProfileSheetModel::cancelAdd() {
    if (container_) {
        // Resets the add without finishing the sheet, which stays open for another try.
        container_->invalidate(addProfileNotifierProvider);
    }
}

QVariantMap AddProfileSheetModel::manualErrors(const QString& name, const QString& url) const {
    return {{QStringLiteral("nameError"), ManualProfileForm::nameError(name, *translations_)},
            {QStringLiteral("urlError"), ManualProfileForm::urlError(url, *translations_)}};
}

void AddProfileSheetModel::addManual(const QString& name, const QString& url,
                                     bool disableAutoUpdate, double sliderValue) {
    if (!container_ || isFinished()) {
        return;
    }
    // The success of a manual add closes the sheet through the same listener as that of a link.
    fireAndForget(container_->notifier(addProfileNotifierProvider)
                      .addManual(url.trimmed(), ManualProfileForm::userOverride(
                                                    name, disableAutoUpdate, sliderValue)),
                  "add profile manually");
}

QString AddProfileSheetModel::intervalText(double sliderValue) const {
    // Rounding matters because a slider may report 2.9999 for 3, which a plain cast would cut to
    // 2. The qualifier picks the free function; a bare name would find this member.
    return velqor::intervalText(static_cast<int>(std::lround(sliderValue)), *translations_);
}

}  // namespace velqor
