/*
 * Keeps the sort mode in memory and mirrors it to a preference entry that build() creates.
 * update() changes the state first and writes afterwards, so watchers see the new mode before the
 * write ends.
 */
#include "features/proxy/notifier/ProxiesSortNotifier.h"

#include <QPointer>

#include "core/async/FireAndForget.h"
#include "core/preferences/PreferenceForm.h"
#include "core/preferences/PreferencesStoreProvider.h"

namespace velqor {

int ProxiesSortNotifier::sortIndex() const {
    const auto& state = currentState();
    return static_cast<int>(state ? *state : ProxiesSort::delay);
}

QString ProxiesSortNotifier::sortName() const {
    const auto& state = currentState();
    return enumName(state ? *state : ProxiesSort::delay);
}

QCoro::Task<bool> ProxiesSortNotifier::update(ProxiesSort sort) {
    setState(sort);
    // Before build() has run there is no entry: the mode changes in memory only and the answer is
    // false.
    if (!entry_) {
        co_return false;
    }
    // The coroutine keeps its own copy, which stays valid if a rebuild replaces entry_ during the
    // write.
    const auto entry = *entry_;
    co_return co_await entry.write(sort);
}

void ProxiesSortNotifier::updateByIndex(int index) {
    const auto values = enumValues<ProxiesSort>();
    // With four modes, 0 to 3 pass, while -1 and 4 are ignored.
    if (index < 0 || index >= static_cast<int>(values.size())) {
        return;
    }
    fireAndForget(update(values[static_cast<std::size_t>(index)]), "proxies sort");
}

ProxiesSort ProxiesSortNotifier::build() {
    auto store = loadedPreferencesStore(ref(), QStringLiteral("proxies sort"));
    entry_.emplace(preferenceDeclaration(QString::fromLatin1(key), ProxiesSort::delay)
                       .entry(std::move(store)));
    const ProxiesSort sort = entry_->read();
    logger().info(QStringLiteral("sort proxies by: [%1]").arg(enumName(sort)));
    return sort;
}

}  // namespace velqor
