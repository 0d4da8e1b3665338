#pragma once

// moved; include the new path
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
