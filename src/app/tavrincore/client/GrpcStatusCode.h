#pragma once

// moved; include the new path
#include "core/error/GrpcStatusCode.h"
