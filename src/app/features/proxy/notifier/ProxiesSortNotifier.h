#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "core/logger/AppLogger.h"
#include "core/preferences/PreferencesEntry.h"
#include "core/state/Notifier.h"
#include "features/proxy/model/ProxiesSort.h"

namespace velqor {

// The sort mode of the proxies page, stored by name under
// "proxies_sort_mode" (default delay; a name that is none of the four reads
// as delay). Holder: proxiesSortNotifierProvider.
class ProxiesSortNotifier : public Notifier<ProxiesSort>, private AppLogger<ProxiesSortNotifier> {
    Q_OBJECT
    // The mode's index in the order unsorted, name, delay, usage.
    Q_PROPERTY(int sort READ sortIndex NOTIFY stateChanged)
    Q_PROPERTY(QString sortName READ sortName NOTIFY stateChanged)

  public:
    static constexpr auto key = "proxies_sort_mode";

    int sortIndex() const;
    QString sortName() const;

    // Takes `sort` at once, then stores it; answers whether the write succeeded.
    QCoro::Task<bool> update(ProxiesSort sort);
    // update() by index, for the views; the write is not awaited.
    Q_INVOKABLE void updateByIndex(int index);

  protected:
    ProxiesSort build() override;

  private:
    std::optional<PreferencesEntry<ProxiesSort, QString>> entry_;
};

}  // namespace velqor
