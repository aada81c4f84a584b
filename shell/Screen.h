#pragma once
// Moved to ui/.
#include "ui/Screen.h"
