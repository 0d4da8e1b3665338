/*
 * Loads one profile with its editable config text, takes edits and saves them back. build()
 * fetches the profile, generates its config or falls back to the raw one, and reduces the text;
 * the parsed document is put aside with that text for a single takeLoadedDocument(). The setters
 * and save() start from details(), so they do nothing until a build has given a value. While
 * save() runs, the state is marked as saving, which turns away edits and further saves.
 */
#include "features/profile/notifier/ProfileDetailsNotifier.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/error/StackTrace.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/model/ProfileContentReducer.h"

namespace velqor {

namespace {

// A build that was replaced or disposed while it waited: its result is
// dropped by the holder.
[[noreturn]] void throwReplacedBuild() {
    throw std::runtime_error("profile details: the build was replaced");
}

AnyError failureWithTrace(const ProfileFailure& failure) {
    AnyError error = Failures::toAnyError(failure);
    error.stackTrace = StackTrace::current();
    return error;
}

}  // namespace

ProfileDetailsNotifier::ProfileDetailsNotifier(QString id) : id_(std::move(id)) {}

// The pointer leads into the current state, so it must not be used after a setData() or across a
// co_await; save() takes a copy first.
const ProfileDetailsState* ProfileDetailsNotifier::details() const {
    const auto& state = currentState();
    if (!state || !state->hasValue()) {
        return nullptr;
    }
    return &*state->value();
}

bool ProfileDetailsNotifier::isSaving() const {
    const auto* state = details();
    return state != nullptr && state->isSaving();
}

UserOverride ProfileDetailsNotifier::currentUserOverride() const {
    const auto* state = details();
    if (state == nullptr || !state->profile.userOverride()) {
        return UserOverride{};
    }
    return *state->profile.userOverride();
}

void ProfileDetailsNotifier::setContent(QString content) {
    const auto* state = details();
    // Edits during a save are dropped, because save() puts its earlier copy of the state back at
    // the end and would overwrite them.
    if (state == nullptr || state->isSaving()) {
        return;
    }
    setData(state->withConfigContent(std::move(content)).withDetailsChanged(true));
}

void ProfileDetailsNotifier::setUserOverride(UserOverride userOverride) {
    const auto* state = details();
    if (state == nullptr || state->isSaving()) {
        return;
    }
    setData(state->withProfile(state->profile.withUserOverride(std::move(userOverride)))
                .withDetailsChanged(true));
}

QCoro::Task<ProfileDetailsState> ProfileDetailsNotifier::build() {
    const Ref ref = this->ref();
    QPointer<ProviderContainer> container(&ref.container());
    const QString id = id_;
    // A std::function: a lambda's own type in a coroutine's frame makes g++
    // warn (-Wsubobject-linkage).
    const std::function<bool()> live = [&ref, &container] { return container && ref.mounted(); };

    auto repository = co_await container->future(profileRepositoryProvider);
    // Tested again after the later awaits: the container or this build may be gone, and a stale
    // build must not go on to write loadedDocument_ and loadedText_.
    if (!live()) {
        throwReplacedBuild();
    }
    const auto found = co_await repository->getById(id)();
    if (!live()) {
        throwReplacedBuild();
    }
    if (!found) {
        Failures::throwFailure(found.error());
    }
    if (!*found) {
        logger().warning(QStringLiteral("profile with id: [%1] does not exist").arg(id));
        Failures::throwFailure(ProfileFailure(ProfileNotFoundFailure{}));
    }
    const ProfileEntity profile = **found;

    QString content;
    // Carried out of the handler, where co_await is not allowed, so that the raw config can be
    // awaited below; a failure result takes the same path.
    std::optional<AnyError> generationError;
    try {
        const auto generated = co_await repository->generateConfig(id)();
        if (generated) {
            content = *generated;
        } else {
            generationError = failureWithTrace(generated.error());
        }
    } catch (...) {
        generationError = AnyError::fromCurrentException();
    }
    if (!live()) {
        throwReplacedBuild();
    }
    if (generationError) {
        logger().error(QStringLiteral("Error generating config for profile %1").arg(id),
                       *generationError);
        const auto raw = co_await repository->getRawConfig(id)();
        if (!live()) {
            throwReplacedBuild();
        }
        // If the raw config fails too, the text is empty and the build still goes on with the
        // profile.
        content = raw ? *raw : QString();
    }

    // The reducer's failure texts never quote the document.
    loadedDocument_.reset();
    // Cleared along with the document before reducing, so a text that cannot be reduced leaves
    // nothing of an earlier build behind.
    loadedText_.clear();
    if (auto reduced = ProfileContentReducer::reduceToDocument(content)) {
        content = std::move(reduced->text);
        // Text and document are stored as a pair: takeLoadedDocument() compares the text to tell
        // whether the document still matches it.
        loadedText_ = content;
        loadedDocument_ = std::move(reduced->document);
    } else {
        logger().error(QStringLiteral("Error parsing profile-content JSON"),
                       AnyError::of(ErrorKind::other, reduced.error()));
    }
    co_return ProfileDetailsState{.profile = profile, .configContent = content};
}

std::optional<nlohmann::ordered_json> ProfileDetailsNotifier::takeLoadedDocument(
    const QString& content) {
    std::optional<nlohmann::ordered_json> out;
    // Handed out only for text equal to the loaded one; after an edit the caller gets none.
    if (loadedDocument_ && content == loadedText_) {
        out = std::move(loadedDocument_);
    }
    // Needed even after the move, since a moved-from optional still holds a value; with this a
    // second call gets none.
    loadedDocument_.reset();
    loadedText_.clear();
    return out;
}

QCoro::Task<bool> ProfileDetailsNotifier::save() {
    const auto* current = details();
    if (current == nullptr || current->isSaving()) {
        co_return false;
    }
    // A copy, because the setData() below replaces the state that current points into.
    const ProfileDetailsState before = *current;
    QPointer<ProfileDetailsNotifier> self(this);
    const Ref ref = this->ref();
    QPointer<ProviderContainer> container(&ref.container());
    setData(before.withLoadingState(AsyncValue<std::monostate>::loading()));

    bool saved = false;
    std::optional<AnyError> failure;
    std::shared_ptr<const Translations> translations;
    try {
        translations = co_await container->future(translationsProvider);
        if (!container) {
            co_return false;
        }
        auto repository = co_await container->future(profileRepositoryProvider);
        if (!container) {
            co_return false;
        }
        const auto result =
            co_await repository->offlineUpdate(before.profile, before.configContent)();
        if (result) {
            saved = true;
        } else {
            failure = failureWithTrace(result.error());
        }
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (!container) {
        co_return false;
    }
    // Still null when the wait for the translations threw; the dialog needs some texts.
    if (!translations) {
        translations = std::make_shared<Translations>();
    }
    if (saved) {
        container->read(inAppNotificationControllerProvider)
            ->showSuccessToast(translations->pages().profiles().msg().update().success());
    } else {
        logger().warning(QStringLiteral("failed to save profile %1").arg(before.profile.id()),
                         *failure);
        co_await container->notifier(dialogNotifierProvider)
            .showCustomAlertFromErr(ErrorPresenter::presentError(
                *translations, *failure,
                translations->pages().profiles().msg().update().failureNamed(
                    before.profile.name())));
    }
    // Ends the saving state after success and failure alike, after a failure only once the dialog
    // call has completed. Skipped when the notifier is gone or the ref is no longer mounted, so a
    // newer build's state is not overwritten.
    if (self && ref.mounted() && self->details() != nullptr) {
        self->setData(before);
    }
    co_return saved;
}

}  // namespace velqor
