/*
 * Forwards the dialog's key check to KeyboardConst, which decides what counts as select.
 */
#include "features/common/widget/SettingInputDialogModel.h"

#include "core/router/KeyboardConst.h"

namespace velqor {

bool SettingInputDialogModel::isSelectKey(int key) const {
    return KeyboardConst::isSelect(key);
}

}  // namespace velqor
