/*
 * Checks which folders are chosen for data and saves, and which files can then be read as data.
 * Each test builds a scratch folder tree and hands its path to SetupPathsFrom, which sets the
 * shared dataDir and saveDir. The expectations and the reads come after that call, because they
 * depend on the folders it chose last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "base/Paths.h"
#include "platform/FileSystem.h"

TEST(Paths, SaveFolderBesideProgramOnlyWithItsMarker)
{
    TempDir program, user;
    SetupPathsFrom(program.path, user.path + "Halvernworks/Quilmora/");
    EXPECT_EQ(dataDir, program.path + "data/");
    // The per-user folder is created when the program carries no saves.
    EXPECT_EQ(saveDir, user.path + "Halvernworks/Quilmora/");
    // With the parent in place only the last folder is left to create, and the "." below names
    // that folder itself, so the check fails if it was not made.
    user.MakeFolder("Halvernworks");
    SetupPathsFrom(program.path, user.path + "Halvernworks/Quilmora/");
    EXPECT_TRUE(PlatformFileReadable(saveDir + "."));

    program.MakeFolder("save");
    program.Write("save/040.lev", "x");
    SetupPathsFrom(program.path, user.path + "Halvernworks/Quilmora/");
    EXPECT_EQ(saveDir, program.path + "save/");

    // Without any per-user folder the saves stay beside the program.
    TempDir bare;
    SetupPathsFrom(bare.path, "");
    EXPECT_EQ(saveDir, bare.path + "save/");
    EXPECT_TRUE(PlatformFileReadable(saveDir + "."));
}

TEST(Paths, ReadDataFileChoosesTheFolderByExtension)
{
    TempDir program;
    program.MakeFolder("data");
    program.MakeFolder("sound");
    program.Write("sound/pave2.sfs", "snd");
    program.Write("data/sprites.xml", "<atlas/>");
    program.Write("data/n64.fnt", "BMF");
    // The file does exist, so the null expected for it below comes from its name and not from a
    // missing file.
    program.Write("data/abc", "short");
    SetupPathsFrom(program.path, "");

    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"pave2.sfs", "snd"},
        {"sprites.xml", "<atlas/>"},
        {"n64.fnt", "BMF"},
        {"pave2.xml", nullptr}, // not in the data folder
        {"sprites.sfs", nullptr}, // not in the sound folder
        {"abc", nullptr}, // too short to be looked up at all
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // A wrong starting size shows whether ReadDataFile stores the real length, which the
        // string below is built from.
        size_t size = 12345;
        void* bytes = ReadDataFile(c.name, &size);
        if (!c.expected) {
            EXPECT_EQ(bytes, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(bytes, nullptr) << c.name;
        EXPECT_EQ(std::string((const char*)bytes, size), c.expected) << c.name;
        free(bytes);
    }
    EXPECT_EQ(ReadDataFile(nullptr), nullptr);
}

TEST(Paths, EmptyFileIsReadAndAFolderIsNot)
{
    TempDir program;
    // On some platforms a folder can be opened like a file, so a matching name alone must not
    // count as success.
    program.MakeFolder("data/folder.png");
    program.Write("data/empty.png", "");
    SetupPathsFrom(program.path, "");
    size_t size = 99;
    void* bytes = ReadDataFile("empty.png", &size);
    // An empty file still gives a buffer, with size 0, so it can be told from a failed read.
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    free(bytes);
    EXPECT_EQ(ReadDataFile("folder.png"), nullptr);
    EXPECT_EQ(std::string(GetAreasFilePath()), program.path + "data/areas.bin");
}
