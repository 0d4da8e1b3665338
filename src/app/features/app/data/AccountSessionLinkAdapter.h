#pragma once

// moved; include the new path
#include "features/app/notifier/AccountSessionLinkAdapter.h"
