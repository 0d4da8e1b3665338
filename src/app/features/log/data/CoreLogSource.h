#pragma once

// moved; include the new path
#include "tavrincore/CoreLogSource.h"
