/*
 * Makes a fresh folder under /tmp and keeps its path with a trailing slash, so relative names are
 * simply appended; an empty path means none was made, and then nothing is deleted.
 */
#pragma once
// A scratch folder for one test, removed with everything in it afterwards.
#include <cstdio>
#include <cstdlib>
#include <string>

struct TempDir {
    std::string path;

    TempDir()
    {
        // mkdtemp fills in the X's in place, so the array must be writable.
        char pattern[] = "/tmp/quilmora-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir()
    {
        if (!path.empty())
            (void)system(("rm -rf '" + path + "'").c_str());
    }

    void Write(const std::string& relative, const std::string& bytes) const
    {
        FILE* file = fopen((path + relative).c_str(), "wb");
        if (!file)
            return;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    void MakeFolder(const std::string& relative) const { (void)system(("mkdir -p '" + path + relative + "'").c_str()); }
};
