/*
 * Connects a profile's details page to the holder that loads, edits and saves the profile. Nothing
 * is shown until the component is complete and both container and profile id are known; attach()
 * then subscribes, and the first state with a value fills the form and opens the editor. The
 * getters read the holder's current state when called, and edits go back to the holder, whose
 * changes are announced through changed(). Leaving the page passes through keepOnLeaving(), which
 * holds the page during a save or while unsaved edits need an answer.
 */
#include "features/profile/widget/ProfileDetailsPageModel.h"

#include <algorithm>
#include <any>

#include "core/async/FireAndForget.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformClipboard.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/profile/model/IntervalText.h"
#include "features/profile/notifier/ProfileDetailsNotifierProvider.h"
#include "features/profile/widget/DiscardChangesDialogModel.h"
#include "utils/ByteFormatter.h"
#include "utils/DateTimeFormatter.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

// Accepts a null container because getters can be called before the page has one; the
// default-constructed texts are used then.
std::shared_ptr<const Translations> detailsTranslations(ProviderContainer* container) {
    if (container != nullptr) {
        const auto current = container->read(translationsProvider);
        if (current.hasValue() && *current.value()) {
            return *current.value();
        }
    }
    return std::make_shared<Translations>();
}

// Clamps while the number still has 64 bits, so 5000000000 hours becomes kSliderMax instead of
// wrapping in the cast, and -5 becomes 0.
int clampToSlider(qint64 hours) {
    return static_cast<int>(std::clamp<qint64>(hours, 0, ProfileDetailsPageModel::kSliderMax));
}

}  // namespace

ProfileDetailsPageModel::ProfileDetailsPageModel(QObject* parent) : QObject(parent) {}

// The guard and the subscription hold callbacks that capture this page, so both are cancelled
// here. The subscription goes last because notifier() gives null once it is inactive.
ProfileDetailsPageModel::~ProfileDetailsPageModel() {
    leaveGuard_.cancel();
    // The editor's reports reach the holder only while the page lives.
    editor_.reset();
    subscription_.cancel();
}

// May come before or after the container: attach() does nothing until it has all it needs, and a
// later change of id attaches to the other profile.
void ProfileDetailsPageModel::setProfileId(const QString& id) {
    if (id == profileId_) {
        return;
    }
    profileId_ = id;
    emit profileIdChanged();
    attach();
}

void ProfileDetailsPageModel::setPageKey(const QString& key) {
    if (key == pageKey_) {
        return;
    }
    pageKey_ = key;
    emit pageKeyChanged();
    guardLeaving();
}

// QML calls this once the initial properties are set, so the id and the page key are normally in
// place before the first attach.
void ProfileDetailsPageModel::componentComplete() {
    complete_ = true;
    setContainer(ProviderContainer::of(this));
}

// Also marks the model complete, so it works when it is given a container directly and
// componentComplete() never runs.
void ProfileDetailsPageModel::setContainer(ProviderContainer* container) {
    container_ = container;
    complete_ = true;
    canGoBack_ = container_ && container_->notifier(appRouterProvider).canPop();
    guardLeaving();
    attach();
}

// Called for a new key as well as a new container; the former guard is cancelled first so that it
// does not stay on the old key. An empty key means no guard.
void ProfileDetailsPageModel::guardLeaving() {
    leaveGuard_.cancel();
    if (!container_ || pageKey_.isEmpty()) {
        return;
    }
    leaveGuard_ = container_->notifier(appRouterProvider).guardLeaving(pageKey_, [this] {
        return keepOnLeaving();
    });
}

void ProfileDetailsPageModel::attach() {
    if (!complete_ || !container_ || profileId_.isEmpty()) {
        return;
    }
    // The editor and the form belong to the profile shown before. Clearing formShown_ makes
    // onState() fill the form anew.
    editor_.reset();
    formShown_ = false;
    emit editorChanged();
    // Needed before onState() below, since openEditor() dereferences the clipboard.
    clipboard_ = platformClipboard(*container_);
    subscription_ = container_->listen(profileDetailsNotifierProvider(profileId_),
                                       [this](const auto&, const auto&) { onState(); });
    // Shows a state that the holder already has without waiting for its next change.
    onState();
}

// Gives the holder just while this page listens to it, since an unwatched one is disposed. Callers
// have to expect null.
ProfileDetailsNotifier* ProfileDetailsPageModel::notifier() const {
    if (!container_ || profileId_.isEmpty() || !subscription_.isActive()) {
        return nullptr;
    }
    return &container_->notifier(profileDetailsNotifierProvider(profileId_));
}

const ProfileDetailsState* ProfileDetailsPageModel::details() const {
    auto* holder = notifier();
    return holder != nullptr ? holder->details() : nullptr;
}

// Runs for the holder's state changes. The form is filled once per attach, so later states do not
// replace the editor or the initial name while the user types.
void ProfileDetailsPageModel::onState() {
    if (const auto* state = details()) {
        if (!formShown_) {
            formShown_ = true;
            const auto userOverride = state->profile.userOverride();
            // A name set in the user override wins over the profile's own name.
            initialName_ =
                userOverride && userOverride->name ? *userOverride->name : state->profile.name();
            openEditor(state->configContent);
        }
        if (editor_) {
            editor_->setReadOnly(state->isSaving());
        }
    }
    // Sent without a value too, so that the page can switch between loading and error.
    emit changed();
}

// Opens the JSON editor on the text. When the text cannot be read as JSON, editor_ stays empty and
// setPlainText() tries again with later text.
void ProfileDetailsPageModel::openEditor(const QString& text) {
    auto onChanged = [this](const Json& document) { return acceptEditorDocument(document); };
    auto* holder = notifier();
    // The holder read the text when it loaded; a large profile is not read
    // twice.
    if (auto document = holder != nullptr ? holder->takeLoadedDocument(text) : std::nullopt) {
        editor_ = JsonEditorModel::openDocument(std::move(*document), std::move(onChanged),
                                                container_->scheduler(), *clipboard_, saving());
    } else {
        editor_ = JsonEditorModel::openIfDecodes(text, std::move(onChanged),
                                                 container_->scheduler(), *clipboard_, saving());
    }
    if (editor_) {
        // "Save" waits for text that parses.
        connect(editor_.get(), &JsonEditorModel::parseErrorChanged, this,
                &ProfileDetailsPageModel::changed);
        emit editorChanged();
    }
}

// The result tells the editor whether the document was taken: {"a": 1} is passed on, while [1, 2]
// is refused although it is valid JSON.
bool ProfileDetailsPageModel::acceptEditorDocument(const Json& document) {
    // A configuration is an object: anything else stays in the editor, framed
    // red, and is not taken.
    if (!document.is_object()) {
        return false;
    }
    QString text;
    try {
        // dump() throws when a string holds invalid UTF-8.
        text = QString::fromStdString(document.dump(2));
    } catch (const Json::exception&) {
        // Writes the document on one line and puts a replacement character where the bytes are not
        // valid UTF-8, so the edit still reaches the holder.
        text =
            QString::fromStdString(document.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    if (auto* holder = notifier()) {
        holder->setContent(std::move(text));
    }
    return true;
}

QString ProfileDetailsPageModel::status() const {
    auto* holder = notifier();
    if (holder == nullptr) {
        return QStringLiteral("loading");
    }
    const auto& state = holder->state();
    // A value is looked for first, so a holder that has both a value and an error keeps showing
    // the form.
    if (state.hasValue()) {
        return QStringLiteral("form");
    }
    if (state.hasError()) {
        return QStringLiteral("error");
    }
    return QStringLiteral("loading");
}

QString ProfileDetailsPageModel::errorShort() const {
    auto* holder = notifier();
    if (holder == nullptr || !holder->state().hasError()) {
        return {};
    }
    return ErrorPresenter::presentShortError(*detailsTranslations(container_),
                                             *holder->state().error());
}

QString ProfileDetailsPageModel::errorText() const {
    auto* holder = notifier();
    if (holder == nullptr || !holder->state().hasError()) {
        return {};
    }
    return holder->state().error()->text;
}

bool ProfileDetailsPageModel::saving() const {
    const auto* state = details();
    return state != nullptr && state->isSaving();
}

// For example, a changed profile with half-typed JSON in the editor gives false until the text
// parses again. Without an editor the parse check drops out.
bool ProfileDetailsPageModel::canSave() const {
    const auto* state = details();
    // Text in the editor that does not parse would not be what is saved.
    return state != nullptr && !state->isSaving() && state->isDetailsChanged &&
           !(editor_ && editor_->parseError());
}

bool ProfileDetailsPageModel::remote() const {
    const auto* state = details();
    return state != nullptr && state->profile.remote() != nullptr;
}

QString ProfileDetailsPageModel::url() const {
    const auto* state = details();
    return state != nullptr && state->profile.remote() ? state->profile.remote()->url : QString();
}

bool ProfileDetailsPageModel::autoUpdateDisabled() const {
    auto* holder = notifier();
    return holder != nullptr && holder->currentUserOverride().isAutoUpdateDisable;
}

// The user's interval comes first, then the one the subscription asks for, then 0.
int ProfileDetailsPageModel::sliderValue() const {
    const auto* state = details();
    if (state == nullptr) {
        return 0;
    }
    // A stored value beyond the slider's end shows at the end and stays as
    // it is until the slider moves.
    if (const auto interval = notifier()->currentUserOverride().updateInterval) {
        return clampToSlider(*interval);
    }
    if (const auto* remote = state->profile.remote(); remote && remote->options) {
        // Whole hours, rounded down: a count of 5400 gives 1 and 3599 gives 0.
        return clampToSlider(remote->options->updateInterval.count() / 3600);
    }
    return 0;
}

// Reads the override alone and does not clamp it, so a stored interval beyond the slider's end is
// given with its real number.
int ProfileDetailsPageModel::sliderLabel() const {
    auto* holder = notifier();
    if (holder == nullptr) {
        return 0;
    }
    return static_cast<int>(holder->currentUserOverride().updateInterval.value_or(0));
}

QString ProfileDetailsPageModel::intervalText() const {
    return velqor::intervalText(sliderLabel(), *detailsTranslations(container_));
}

QString ProfileDetailsPageModel::lastUpdate() const {
    const auto* state = details();
    return state != nullptr ? DateTimeFormatter::format(state->profile.lastUpdate()) : QString();
}

// The getters for the traffic figures and the expiry ask this first, because they dereference
// remote() and subInfo without further checks.
bool ProfileDetailsPageModel::hasSubscription() const {
    const auto* state = details();
    return state != nullptr && state->profile.remote() && state->profile.remote()->subInfo;
}

QString ProfileDetailsPageModel::upload() const {
    return hasSubscription() ? ByteFormatter::size(details()->profile.remote()->subInfo->upload)
                             : QString();
}

QString ProfileDetailsPageModel::download() const {
    return hasSubscription() ? ByteFormatter::size(details()->profile.remote()->subInfo->download)
                             : QString();
}

QString ProfileDetailsPageModel::total() const {
    if (!hasSubscription()) {
        return {};
    }
    // One particular total stands for no limit and must not be formatted as a size.
    const qint64 total = details()->profile.remote()->subInfo->total;
    return total == SubscriptionInfo::unlimitedTotal ? QStringLiteral("Unlimited")
                                                     : ByteFormatter::size(total);
}

QString ProfileDetailsPageModel::expire() const {
    return hasSubscription()
               ? DateTimeFormatter::format(details()->profile.remote()->subInfo->expire)
               : QString();
}

// An empty result means that the name is accepted.
QString ProfileDetailsPageModel::nameError(const QString& text) const {
    return text.isEmpty()
               ? detailsTranslations(container_)->pages().profileDetails().form().emptyName()
               : QString();
}

// Copies the whole override, changes one field and hands it back, so the other settings are kept.
// The next two setters work the same way.
void ProfileDetailsPageModel::setName(const QString& text) {
    if (auto* holder = notifier()) {
        auto userOverride = holder->currentUserOverride();
        userOverride.name = text;
        holder->setUserOverride(userOverride);
    }
}

void ProfileDetailsPageModel::setAutoUpdateDisabled(bool disabled) {
    if (auto* holder = notifier()) {
        auto userOverride = holder->currentUserOverride();
        userOverride.isAutoUpdateDisable = disabled;
        holder->setUserOverride(userOverride);
    }
}

void ProfileDetailsPageModel::moveSlider(double value) {
    if (auto* holder = notifier()) {
        auto userOverride = holder->currentUserOverride();
        // Clamped before the cast and cut to whole hours: 7.9 is stored as 7 and -1.0 as 0. Moving
        // to 0 stores a 0, which sliderValue() then prefers to the subscription's interval.
        userOverride.updateInterval =
            static_cast<qint64>(std::clamp(value, 0.0, static_cast<double>(kSliderMax)));
        holder->setUserOverride(userOverride);
    }
}

// Used while there is no JSON editor. The text is stored even when it is not valid JSON; as soon
// as it can be read, the editor opens on it.
void ProfileDetailsPageModel::setPlainText(const QString& text) {
    auto* holder = notifier();
    if (holder == nullptr || saving()) {
        return;
    }
    holder->setContent(text);
    if (!editor_) {
        openEditor(text);
    }
}

QCoro::Task<bool> ProfileDetailsPageModel::saveNow() {
    auto* holder = notifier();
    if (holder == nullptr) {
        co_return false;
    }
    // The editor reports an edit only after a quiet spell: take the last one
    // now, or it would not be in what is saved.
    if (editor_) {
        editor_->flush();
        // Text that does not parse is not saved in place of what was typed.
        if (editor_->parseError()) {
            co_return false;
        }
    }
    // The page or the container may be gone when the save ends, so neither is used after the wait
    // without a check.
    QPointer<ProfileDetailsPageModel> self(this);
    QPointer<ProviderContainer> container(container_);
    const bool saved = co_await holder->save();
    // Looks at the container and not at the page, so the success toast also appears when the page
    // has been closed meanwhile.
    if (!saved || !container) {
        co_return saved;
    }
    container->read(inAppNotificationControllerProvider)
        ->showSuccessToast(
            detailsTranslations(container)->pages().profiles().msg().save().success());
    if (self) {
        self->leave();
    }
    co_return saved;
}

void ProfileDetailsPageModel::save() {
    fireAndForget(saveNow(), "profile details: save");
}

// Not a plain query: it flushes the editor first, so that an edit it has not reported yet counts
// as well.
bool ProfileDetailsPageModel::hasUnsavedChanges() {
    const auto* state = details();
    if (state == nullptr) {
        return false;
    }
    if (editor_ && !state->isSaving()) {
        editor_->flush();
        // Flushing can change the holder's state, so the pointer taken before it is not used any
        // further.
        state = details();
        if (state == nullptr) {
            return false;
        }
    }
    // Text that does not parse has never reached the holder, so it has to be counted separately.
    return state->isDetailsChanged || (editor_ && editor_->parseError());
}

// True means that the page stays. While a question is open, further attempts to leave are held
// without a second dialog.
bool ProfileDetailsPageModel::keepOnLeaving() {
    // A running save closes the page itself once it is done, or leaves
    // the edits in place when it fails.
    if (saving() || asking_) {
        return true;
    }
    if (!hasUnsavedChanges()) {
        return false;
    }
    // The answer comes later, so this attempt is refused now and askToDiscard() closes the page
    // itself if the user agrees.
    fireAndForget(askToDiscard(), "profile details: discard changes");
    return true;
}

QCoro::Task<void> ProfileDetailsPageModel::askToDiscard() {
    QPointer<ProfileDetailsPageModel> self(this);
    QPointer<ProviderContainer> container(container_);
    if (!container) {
        co_return;
    }
    // Set before the wait, so that keepOnLeaving() sees it during the whole dialog.
    asking_ = true;
    auto& dialogs = container->notifier(dialogNotifierProvider);
    const auto answer = co_await dialogs.show(std::make_shared<DiscardChangesDialogModel>());
    // asking_ is a member, so it must not be touched once the page is gone.
    if (!self) {
        co_return;
    }
    asking_ = false;
    // A dismissed dialog gives no answer and counts as a wish to keep editing.
    if (answer && std::any_cast<bool>(*answer)) {
        leave();
    }
}

void ProfileDetailsPageModel::leave() {
    if (container_) {
        container_->notifier(appRouterProvider).pop();
    }
}

// Applies the same check as the router's guard, so both ways out ask the same question.
void ProfileDetailsPageModel::back() {
    if (!keepOnLeaving()) {
        leave();
    }
}

}  // namespace velqor
