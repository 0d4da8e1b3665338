#pragma once

#include "features/common/widget/DialogModel.h"

namespace velqor {

// A bottom sheet: a dialog model whose view slides up from the lower edge
// of the window (AppBottomSheet.qml). A scroll-controlled sheet may grow to
// the window's full height; another one keeps to the default share of it.
class BottomSheetModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(bool scrollControlled READ scrollControlled CONSTANT)

  public:
    explicit BottomSheetModel(bool scrollControlled) : scrollControlled_(scrollControlled) {}

    bool scrollControlled() const { return scrollControlled_; }

  private:
    bool scrollControlled_;
};

}  // namespace velqor
