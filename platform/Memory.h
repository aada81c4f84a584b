#pragma once
// Allocator settings for a program that draws through a software OpenGL driver.

// Keeps freed memory for reuse instead of handing it back to the kernel after
// every draw call. Safe to call more than once.
void PlatformTuneAllocator();
