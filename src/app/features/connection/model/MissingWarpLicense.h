#pragma once

// moved; include the new path
#include "singbox/model/MissingWarpLicense.h"
