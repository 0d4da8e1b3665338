#pragma once

// moved; include the new path
#include "core/model/AutoStartIntent.h"
