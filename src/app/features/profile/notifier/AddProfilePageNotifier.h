#pragma once

#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"
#include "features/profile/model/AddProfilePages.h"

namespace velqor {

// The page the add-profile sheet shows: its options at first, or the manual
// form. Disposed when nothing watches it, so each opening starts on the
// options.
class AddProfilePageNotifier : public Notifier<AddProfilePages> {
    Q_OBJECT

  public:
    AddProfilePages goOptions() {
        setState(AddProfilePages::options);
        return AddProfilePages::options;
    }
    AddProfilePages goManual() {
        setState(AddProfilePages::manual);
        return AddProfilePages::manual;
    }

  protected:
    AddProfilePages build() override { return AddProfilePages::options; }
};

inline const NotifierProvider<AddProfilePageNotifier> addProfilePageNotifierProvider{
    "addProfilePageNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
