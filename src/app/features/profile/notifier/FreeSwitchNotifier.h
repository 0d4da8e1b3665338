#pragma once

#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// The add-profile sheet's "Free" switch: off whenever the holder is created,
// that is each time the sheet opens.
class FreeSwitchNotifier : public Notifier<bool> {
    Q_OBJECT

  public:
    bool onChange(bool value) {
        setState(value);
        return value;
    }

  protected:
    bool build() override { return false; }
};

inline const NotifierProvider<FreeSwitchNotifier> freeSwitchNotifierProvider{
    "freeSwitchNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
