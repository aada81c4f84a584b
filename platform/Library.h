#pragma once
// Run-time loading of a shared library and lookup of its symbols.

// Null when the library cannot be loaded.
void* PlatformLoadLibrary(const char* path);
// Null when the library has no such symbol.
void* PlatformLibrarySymbol(void* library, const char* name);
void PlatformFreeLibrary(void* library);
