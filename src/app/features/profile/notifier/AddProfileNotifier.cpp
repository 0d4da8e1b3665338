/*
 * Runs one profile add at a time and turns its outcome into state, a toast or an alert. Both entry
 * points note the current build number, set loading and pass a repository call to `runAdd`, which
 * awaits it and gives the outcome to `finish`. `finish` compares build numbers to see whether a
 * reset came in between. Setting the state normally triggers the user message through
 * `onStateChanged`. Objects can vanish during an await, so guarded pointers are tested after each
 * one.
 */
#include "features/profile/notifier/AddProfileNotifier.h"

#include <chrono>
#include <memory>

#include "core/async/FireAndForget.h"
#include "core/error/StackTrace.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/state/RefLifeCycle.h"
#include "core/utils/RedactLink.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "utils/LinkParser.h"
#include "utils/SafeDecodeBase64.h"

namespace velqor {

namespace profileadd {

using AddState = AsyncValue<std::optional<std::monostate>>;

// Falls back to default-constructed translations while the provider has no value or holds a null
// pointer, so a message can be shown before the translations have loaded.
std::shared_ptr<const Translations> translationsOf(ProviderContainer& container) {
    const auto current = container.read(translationsProvider);
    if (current.hasValue() && *current.value()) {
        return *current.value();
    }
    return std::make_shared<Translations>();
}

// Started without being awaited, so it takes its arguments by value: the container may be gone by
// then, and the caller's error may no longer exist.
QCoro::Task<void> showAddFailure(QPointer<ProviderContainer> container, AnyError error) {
    if (!container) {
        co_return;
    }
    const auto translations = translationsOf(*container);
    co_await container->notifier(dialogNotifierProvider)
        .showCustomAlertFromErr(ErrorPresenter::presentError(
            *translations, error, translations->pages().profiles().msg().add().failure()));
}

bool cancelledByUser(const AnyError& error) {
    const auto failure = Failures::fromAnyError<ProfileFailure>(error);
    return failure && std::holds_alternative<ProfileCancelByUserFailure>(failure->asVariant());
}

}  // namespace profileadd

using namespace profileadd;

// Listening to its own signal makes each state change pass through `report`, whichever method
// caused it.
AddProfileNotifier::AddProfileNotifier() {
    connect(this, &NotifierBase::stateChanged, this, &AddProfileNotifier::onStateChanged);
}

bool AddProfileNotifier::isAdding() const {
    const auto& state = currentState();
    return state && state->isLoading();
}

QCoro::Task<std::optional<std::monostate>> AddProfileNotifier::build() {
    const Ref ref = this->ref();
    RefLifeCycle::disposeDelay(ref, std::chrono::seconds(60));
    container_ = &ref.container();
    // A reset runs this again, so an add holding an older number knows that its progress is no
    // longer the one on display.
    ++builds_;
    ref.onDispose([this] {
        logger().debug(QStringLiteral("disposing"));
        // The token stays stored after its add has ended, so this may cancel a download that is
        // already over. Adds of content or from the manual form store no token and run on.
        if (cancelToken_ && !cancelToken_->isCancelled()) {
            cancelToken_->cancel();
        }
    });
    co_return std::nullopt;
}

void AddProfileNotifier::onStateChanged() {
    if (const auto& state = currentState()) {
        report(*state);
    }
}

void AddProfileNotifier::report(const AddState& state) {
    if (!container_) {
        return;
    }
    // The idle state is also data, but holds an empty optional, so both the value and its content
    // are tested; otherwise each fresh build would show a success toast.
    if (state.isData() && state.value() && *state.value()) {
        container_->read(inAppNotificationControllerProvider)
            ->showSuccessToast(
                translationsOf(*container_)->pages().profiles().msg().save().success());
    } else if (state.hasError() && !cancelledByUser(*state.error())) {
        fireAndForget(showAddFailure(container_, *state.error()), "add profile failure alert");
    }
}

// Example: an add starts in build 1 and a reset makes it build 2. If a second add is loading when
// the first ends, the first is only reported; if nothing is loading, its outcome becomes the
// state.
void AddProfileNotifier::finish(quint64 startedIn, AddState outcome) {
    if (builds_ == startedIn) {
        setState(std::move(outcome));
        return;
    }
    // Reset since the add began: a cancelled download is over and done with;
    // anything else still has its outcome to tell.
    if (outcome.hasError() && cancelledByUser(*outcome.error())) {
        return;
    }
    if (isAdding()) {
        // Called directly because no state is set here. On the other paths `setState` already
        // leads to `report`, and a second call would show the message twice.
        report(outcome);
        return;
    }
    setState(std::move(outcome));
}

QCoro::Task<void> AddProfileNotifier::addClipboard(QString text) {
    if (isAdding() || !container_) {
        co_return;
    }
    const quint64 startedIn = builds_;
    // Nothing is awaited between the `isAdding` check and this call, so a second request cannot
    // slip in between and start another add.
    setLoading();
    const auto link = LinkParser::parse(text);
    if (!link) {
        logger().debug(QStringLiteral("adding profile, content"));
        const Add add = [content = safeDecodeBase64(text)](ProfileRepository& repository) {
            return repository.addLocal(content);
        };
        const QString done = QStringLiteral("successfully added profile");
        co_await runAdd(startedIn, add, done);
        co_return;
    }
    // The link itself may carry a password or an access token.
    logger().debug(QStringLiteral("adding profile, url: [%1]").arg(redactLink(link->url)));
    // A name carried by the link is stored as the user's own choice; without one, no override is
    // passed at all.
    std::optional<UserOverride> userOverride;
    if (!link->name.isEmpty()) {
        UserOverride named;
        named.name = link->name;
        userOverride = named;
    }
    const CancellationToken token;
    // Stored before the add starts, so the dispose hook can already reach it while the repository
    // is still being awaited.
    cancelToken_ = token;
    const Add add = [url = link->url, userOverride, token](ProfileRepository& repository) {
        return repository.upsertRemote(url, userOverride, token);
    };
    const QString done = QStringLiteral("successfully added profile");
    co_await runAdd(startedIn, add, done);
}

QCoro::Task<void> AddProfileNotifier::addManual(QString url, UserOverride userOverride) {
    if (isAdding() || !container_) {
        co_return;
    }
    const quint64 startedIn = builds_;
    setLoading();
    // No token is passed, so a reset does not stop this add; its outcome arrives later through
    // `finish`.
    const Add add = [url, userOverride](ProfileRepository& repository) {
        return repository.upsertRemote(url, userOverride);
    };
    const QString done = QStringLiteral("successfully added profile, mark as active? [true]");
    co_await runAdd(startedIn, add, done);
}

QCoro::Task<void> AddProfileNotifier::runAdd(quint64 startedIn, const Add& add,
                                             const QString& successLine) {
    // Both are locals because members cannot be read once this object is destroyed, which can
    // happen during either await below.
    QPointer<AddProfileNotifier> self(this);
    QPointer<ProviderContainer> container = container_;
    std::optional<AddState> outcome;
    try {
        auto repository = co_await container->future(profileRepositoryProvider);
        if (!self || !container) {
            co_return;
        }
        const auto result = co_await add(*repository)();
        // The container is not needed past this point, so only the notifier itself is checked
        // before its logger is used.
        if (!self) {
            co_return;
        }
        if (result) {
            logger().info(successLine);
            outcome = AddState::data(std::monostate{});
        } else {
            const AnyError error = Failures::toAnyError(result.error());
            logger().warning(QStringLiteral("failed to add profile"), error);
            outcome = AddState::error(error);
        }
    } catch (...) {
        // A thrown exception ends as an error state like a returned failure, so the state does not
        // stay on loading and block later adds.
        const AnyError error = AnyError::fromCurrentException();
        if (self) {
            logger().warning(QStringLiteral("failed to add profile"), error, StackTrace::of(error));
        }
        outcome = AddState::error(error);
    }
    if (self) {
        self->finish(startedIn, std::move(*outcome));
    }
}

}  // namespace velqor
