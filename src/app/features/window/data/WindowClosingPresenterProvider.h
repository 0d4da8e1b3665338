#pragma once

// moved; include the new path
#include "features/window/notifier/WindowClosingPresenterProvider.h"
