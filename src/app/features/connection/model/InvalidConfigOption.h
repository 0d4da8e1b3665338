#pragma once

// moved; include the new path
#include "singbox/model/InvalidConfigOption.h"
