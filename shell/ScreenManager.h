#pragma once
// Moved to ui/.
#include "ui/ScreenManager.h"
