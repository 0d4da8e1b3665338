#pragma once

// moved; include the new path
#include "tavrincore/LogSubscription.h"
