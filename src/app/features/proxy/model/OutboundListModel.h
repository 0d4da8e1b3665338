#pragma once

// moved; include the new path
#include "features/proxy/widget/OutboundListModel.h"
