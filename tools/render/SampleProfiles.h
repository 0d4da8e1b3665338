#pragma once

#include <QCoro/QCoroTask>

namespace velqor {

class ProviderContainer;

// Stores one profile of each kind the profiles page shows: the active
// subscription, one used up, one expired, one without a traffic limit (with a
// long name) and a pasted one.
QCoro::Task<void> storeSampleProfiles(ProviderContainer& container);

}  // namespace velqor
