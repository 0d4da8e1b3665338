#pragma once

// moved; include the new path
#include "features/common/widget/SettingInputDialogModel.h"
