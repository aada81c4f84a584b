#pragma once
// Moved to base/.
#include "base/Paths.h"
