#pragma once
// Folders and whole-file access, with '/' as the separator.
#include <cstddef>
#include <string>

// The folder of the running executable, ending in '/'.
std::string PlatformExecutableDir();

// The per-user folder for application data of organisation/app, ending in '/',
// created if missing; empty when the platform has no such folder.
std::string PlatformUserDataDir(const char* organisation, const char* app);

// Creates one folder; failures, including an existing folder, are the caller's to ignore.
bool PlatformCreateFolder(const std::string& path);

bool PlatformFileReadable(const std::string& path);

// Reads a whole file into a malloc'd buffer (no terminating zero) or returns null.
void* PlatformReadWholeFile(const std::string& path, size_t* size);

// Replaces the file at path with size bytes of data, all or nothing: the bytes go
// to a temporary file beside it, which is renamed over the old file only once
// every byte is written and on disk. False, with the old file untouched, otherwise.
bool PlatformWriteWholeFile(const std::string& path, const void* data, size_t size);
