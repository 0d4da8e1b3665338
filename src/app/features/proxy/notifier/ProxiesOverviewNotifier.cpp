/*
 * Feeds the proxies page with one sorted group and carries out its commands. A build waits for the
 * service-running answer, then listens to the group stream; each group is copied, sorted and
 * published to both the list model and the state. A change of proxy goes to the core first and is
 * then marked on whatever group is shown by that time. The view enters through the two wrappers at
 * the end, which start the command coroutines without waiting for them.
 */
#include "features/proxy/notifier/ProxiesOverviewNotifier.h"

#include <QQmlEngine>
#include <chrono>

#include "core/async/FireAndForget.h"
#include "core/haptic/HapticServiceProvider.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/model/Failures.h"
#include "core/state/RefLifeCycle.h"
#include "features/connection/notifier/ServiceRunningProvider.h"
#include "features/proxy/data/ProxyRepositoryProvider.h"
#include "features/proxy/model/OutboundGroupSorter.h"
#include "features/proxy/notifier/ProxiesSortNotifierProvider.h"
#include "tavrincore/CoreRestartSignalProvider.h"

namespace velqor {

namespace {
// How long the state outlives its last listener, so that leaving the page and soon coming back
// finds it still there.
constexpr auto kKeepAlive = std::chrono::seconds(15);
const QString kTestedGroup = QStringLiteral("select");

void lightHaptic(const Ref& ref) {
    auto& haptic = ref.notifier(hapticServiceProvider);
    if (haptic.isEnabled()) {
        haptic.lightImpact();
    }
}
}  // namespace

ProxiesOverviewNotifier::ProxiesOverviewNotifier() : model_(new OutboundListModel(this)) {
    // The model is a child of this notifier; explicit C++ ownership keeps the QML engine's garbage
    // collector from deleting it.
    QQmlEngine::setObjectOwnership(model_, QQmlEngine::CppOwnership);
}

bool ProxiesOverviewNotifier::loading() const {
    const auto& state = currentState();
    return !state || state->isLoading();
}

bool ProxiesOverviewNotifier::hasError() const {
    const auto& state = currentState();
    return state && state->hasError();
}

bool ProxiesOverviewNotifier::hasGroup() const {
    const auto& state = currentState();
    // Two separate tests: the state must be data, and the group pointer inside it must not be
    // null, as it is for an empty group list.
    return state && state->isData() && *state->value();
}

QString ProxiesOverviewNotifier::errorText() const {
    const auto& state = currentState();
    if (!state || !state->hasError()) {
        return {};
    }
    const auto translations = ref().read(translationsProvider);
    // Until translations have loaded, the error's own raw text is shown.
    if (!translations.value() || !*translations.value()) {
        return state->error()->text;
    }
    return ErrorPresenter::presentShortError(**translations.value(), *state->error());
}

void ProxiesOverviewNotifier::performBuild() {
    setLoading();
    const Ref ref = this->ref();
    RefLifeCycle::disposeDelay(ref, kKeepAlive);
    // Watched before the coroutine starts, so a core restart rebuilds even while the running
    // answer is still pending.
    ref.watch(coreRestartSignalProvider);
    fireAndForget(follow(ref, QPointer<ProxiesOverviewNotifier>(this)), "proxies overview");
}

QCoro::Task<void> ProxiesOverviewNotifier::follow(Ref ref, QPointer<ProxiesOverviewNotifier> self) {
    try {
        const bool running = co_await ref.watchFuture(serviceRunningProvider);
        if (!ref.mounted() || !self) {
            co_return;
        }
        if (!running) {
            self->fail(Failures::toAnyError(ProxyFailure(ServiceNotRunning{})));
            co_return;
        }
        // Watching the mode means that choosing another one rebuilds and subscribes again, so the
        // listener can hold its sort mode as a plain copy.
        const ProxiesSort sort = ref.watch(proxiesSortNotifierProvider);
        const auto repository = ref.watch(proxyRepositoryProvider);
        auto results = repository->watchProxies();
        auto listening = std::make_shared<Subscription>(
            results->listen([self, sort](const ProxyRepository::GroupResult& result) {
                if (!self) {
                    return;
                }
                if (!result) {
                    const auto error = Failures::toAnyError(result.error());
                    logger().warning(QStringLiteral("error receiving proxies"), error);
                    self->fail(error);
                    return;
                }
                // Stays null when the core lists no group; that is published as data, not as an
                // error.
                std::shared_ptr<tvcore::OutboundGroup> group;
                if (*result) {
                    // The delivered result is const and the sorter works in place, so it gets a
                    // copy of its own.
                    group = std::make_shared<tvcore::OutboundGroup>(**result);
                    OutboundGroupSorter::sort(*group, sort);
                }
                self->publish(std::move(group));
            }));
        // Disposal cancels the subscription; holding the stream here as well keeps it alive until
        // then.
        ref.onDispose([listening, results] { listening->cancel(); });
    } catch (...) {
        if (ref.mounted() && self) {
            self->fail(AnyError::fromCurrentException());
        }
    }
}

void ProxiesOverviewNotifier::publish(Group group) {
    // The model comes first, so anyone told of the new state finds matching rows. The order also
    // matters for the pointer, which the next line moves from.
    model_->setGroup(group);
    setData(std::move(group));
}

void ProxiesOverviewNotifier::fail(AnyError error) {
    // The model is left alone, so its rows from the last published group remain through an error.
    setError(std::move(error));
}

QCoro::Task<void> ProxiesOverviewNotifier::changeProxy(QString groupTag, QString outboundTag) {
    logger().debug(
        QStringLiteral("changing proxy, group: [%1] - outbound: [%2]").arg(groupTag, outboundTag));
    const auto& state = currentState();
    // A value kept through loading or an error is enough here, whereas the latency test below
    // demands current data.
    if (!state || !state->hasValue()) {
        co_return;
    }
    // The guard and the ref are taken before the first suspension; afterwards `this` may be gone
    // and must not be touched.
    QPointer<ProxiesOverviewNotifier> self(this);
    const Ref ref = this->ref();
    lightHaptic(ref);
    const auto repository = ref.read(proxyRepositoryProvider);
    const auto selected = co_await repository->selectProxy(groupTag, outboundTag);
    if (!selected) {
        const auto error = Failures::toAnyError(selected.error());
        logger().warning(QStringLiteral("error selecting outbound"), error);
        // Raised before the check on the notifier, so a refused choice is reported even if the
        // page has closed meanwhile.
        Failures::throwFailure(selected.error());
    }
    // Marks the choice on the group shown now, unless the holder was rebuilt
    // or no longer shows data meanwhile.
    if (!self || !ref.mounted()) {
        co_return;
    }
    // Read afresh, because the stream may have published another group during the wait and the
    // earlier reference may no longer be valid.
    const auto& now = self->currentState();
    if (!now || !now->isData() || !*now->value()) {
        co_return;
    }
    const Group& shown = *now->value();
    const std::string tag = outboundTag.toStdString();
    const auto& items = shown->items();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&tag](const auto& item) { return item.tag() == tag; });
    // The group shown now may no longer list the chosen outbound; then nothing is marked.
    if (found == items.end()) {
        co_return;
    }
    // The published group is shared by the state and the model, so the mark is made on a copy and
    // published as a new group.
    auto marked = std::make_shared<tvcore::OutboundGroup>(*shown);
    const auto index = static_cast<int>(std::distance(items.begin(), found));
    // The position found in the shown group is valid in the copy too, since both hold the same
    // items in the same order.
    marked->mutable_items(index)->set_isselected(true);
    marked->set_selected(tag);
    self->publish(std::move(marked));
}

QCoro::Task<void> ProxiesOverviewNotifier::urlTest() {
    logger().debug(QStringLiteral("testing group: [%1]").arg(kTestedGroup));
    const auto& state = currentState();
    // Without current data the request ends here, before the haptic and without a failure.
    if (!state || !state->isData()) {
        co_return;
    }
    const Ref ref = this->ref();
    lightHaptic(ref);
    const auto repository = ref.read(proxyRepositoryProvider);
    const auto tested = co_await repository->urlTest(kTestedGroup);
    if (!tested) {
        logger().error(QStringLiteral("error testing group"), Failures::toAnyError(tested.error()));
        // Rethrown after logging so that a caller awaiting this task learns of the failure too.
        Failures::throwFailure(tested.error());
    }
}

void ProxiesOverviewNotifier::changeProxyFromView(const QString& groupTag,
                                                  const QString& outboundTag) {
    // The view cannot await a task, so a thrown failure goes to the fire-and-forget wrapper,
    // labelled with this text.
    fireAndForget(changeProxy(groupTag, outboundTag), "proxies page: change proxy");
}

void ProxiesOverviewNotifier::urlTestFromView() {
    fireAndForget(urlTest(), "proxies page: test delay");
}

}  // namespace velqor
