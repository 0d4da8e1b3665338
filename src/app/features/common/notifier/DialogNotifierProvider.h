#pragma once

// The dialog presenter's holder is declared with the presenter.
#include "features/common/notifier/DialogNotifier.h"
