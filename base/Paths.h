#pragma once
// The program, data and save folders, and whole-file reads from them.
#include <cstddef>
#include <string>

// Each ends in '/'. Set once by SetupPaths, read everywhere.
extern std::string exeDir;
extern std::string dataDir;
extern std::string saveDir;

// A save folder beside the program is used when it holds this level file.
const char* const kPortableSaveMarker = "040.lev";

// Works out the folders and creates the save folder. Never fails.
void SetupPaths();
// The same from a given program folder and per-user folder (tests use temporary trees).
void SetupPathsFrom(const std::string& programDir, const std::string& userDir);

// A whole file of the sound folder (names whose extension starts with 'w' or 's')
// or of the data folder; malloc'd, no terminating zero; null on any failure.
void* ReadDataFile(const char* name, size_t* size = nullptr);

// dataDir + "areas.bin"; valid until the next call.
const char* GetAreasFilePath();
