#pragma once

// moved; include the new path
#include "core/error/GrpcError.h"
