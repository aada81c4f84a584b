#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "TempDir.h"
#include "platform/FileSystem.h"

static std::string ReadBack(const std::string& path)
{
    size_t size = 0;
    void* bytes = PlatformReadWholeFile(path, &size);
    std::string text = bytes ? std::string((const char*)bytes, size) : std::string("<unreadable>");
    free(bytes);
    return text;
}

// The replacement and the sync of its folder work wherever the path points:
// a folder, a nested folder, the working folder by a bare name.
TEST(FileSystem, AtomicWriteReplacesTheFileInItsFolder)
{
    TempDir folder;
    folder.MakeFolder("sub");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    const std::string paths[] = {folder.path + "a.lev", folder.path + "sub/b.lev", "c.lev", "./d.lev"};
    for (const std::string& path : paths) {
        EXPECT_TRUE(PlatformWriteWholeFile(path, "old contents", 12)) << path;
        EXPECT_TRUE(PlatformWriteWholeFile(path, "new", 3)) << path;
        EXPECT_EQ(ReadBack(path), "new") << path;
        EXPECT_FALSE(PlatformFileReadable(path + ".tmp")) << path;
        EXPECT_TRUE(PlatformWriteWholeFile(path, "", 0)) << path;
        EXPECT_EQ(ReadBack(path), "") << path;
    }
    // No folder to write in: nothing written, nothing left behind.
    EXPECT_FALSE(PlatformWriteWholeFile(folder.path + "missing/e.lev", "new", 3));
    ASSERT_EQ(chdir(saved), 0);
}
