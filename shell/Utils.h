#pragma once
// Moved to base/.
#include "base/Utils.h"
