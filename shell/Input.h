#pragma once
// Moved to input/.
#include "input/Input.h"
