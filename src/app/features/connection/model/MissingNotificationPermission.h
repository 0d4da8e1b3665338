#pragma once

// moved; include the new path
#include "singbox/model/MissingNotificationPermission.h"
