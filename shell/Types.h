#pragma once
// Moved to base/.
#include "base/Types.h"
