#pragma once
// Moved: the byte stream is part of the shared base.
#include "base/ByteStream.h"
