#pragma once

#include <QCoro/QCoroTask>
#include <vector>

#include "core/state/AsyncNotifier.h"
#include "core/state/NotifierProvider.h"
#include "features/profile/model/FreeProfile.h"

namespace velqor {

// The free subscriptions offered in the add-profile sheet. There is no
// source of them, so the list is always empty.
class FreeProfilesNotifier : public AsyncNotifier<std::vector<FreeProfile>> {
    Q_OBJECT

  protected:
    QCoro::Task<std::vector<FreeProfile>> build() override { co_return {}; }
};

inline const NotifierProvider<FreeProfilesNotifier> freeProfilesNotifierProvider{
    "freeProfilesNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
