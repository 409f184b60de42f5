/*
 * Checks how CSplitPath cuts a path into drive, folder, file name and extension, and the folder
 * that platform::GetProgramFolder reports. The drive stays empty for these paths, the folder runs
 * through the last slash, and the extension starts at the last dot of what follows. In each table
 * case the four parts joined again give the input back. A splitter built with no argument splits
 * the current directory, treating its last component as the file name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/CSplitPath.h"
#include "platform/Folders.h"
#include "tests/support/TempHome.h"

namespace {

using platform::CSplitPath;

TEST(CSplitPath, FourPartsOfAPath)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* fileName;
        const char* ext;
    };
    // A leading dot still starts the extension, so ".profile" has no file name, and a trailing dot
    // is an extension of its own.
    const Case cases[] = {
        {"/home/ann/export/people.ldif", "/home/ann/export/", "people", ".ldif"},
        {"/home/ann/archive.tar.gz", "/home/ann/", "archive.tar", ".gz"},
        {"people.ldif", "", "people", ".ldif"},
        {"/usr/bin/arbolite", "/usr/bin/", "arbolite", ""},
        {"/home/ann/export/", "/home/ann/export/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
        // A dot in a folder's name is not the file's extension.
        {"/home/ann/v1.2/notes", "/home/ann/v1.2/", "notes", ""},
        // The last dot starts the extension, whatever stands before it.
        {"/home/ann/.profile", "/home/ann/", "", ".profile"},
        {"/home/ann/report.", "/home/ann/", "report", "."},
        {"relative/dir/tips.txt", "relative/dir/", "tips", ".txt"},
        {"/home/ann/Ünïcode.données", "/home/ann/", "Ünïcode", ".données"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSplitPath parts(c.path);
        EXPECT_EQ(parts.GetDrive(), "");
        EXPECT_EQ(parts.GetDir(), c.dir);
        EXPECT_EQ(parts.GetFileName(), c.fileName);
        EXPECT_EQ(parts.GetExt(), c.ext);
        EXPECT_EQ(parts.GetDrive() + parts.GetDir() + parts.GetFileName() + parts.GetExt(), c.path);
    }
}

TEST(CSplitPath, NoPartIsCutShort)
{
    // Parts of 300 characters each check that no part is truncated, whatever its length.
    const std::string folder = "/" + std::string(300, 'f') + "/";
    const std::string name(300, 'n');
    const std::string ext = "." + std::string(300, 'e');
    CSplitPath parts(folder + name + ext);
    EXPECT_EQ(parts.GetDir(), folder);
    EXPECT_EQ(parts.GetFileName(), name);
    EXPECT_EQ(parts.GetExt(), ext);
}

TEST(CSplitPath, TheCurrentDirectoryIsSplitAsAPath)
{
    testsupport::TempFolder temp;
    const std::string deep = temp.Path() + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + ".d";
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    char kept[4096];
    ASSERT_NE(getcwd(kept, sizeof kept), nullptr);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    // Built while the deep folder is current; the old directory is restored at once so a failed
    // check below cannot leave the process elsewhere.
    CSplitPath here;
    ASSERT_EQ(chdir(kept), 0);
    EXPECT_EQ(here.GetDrive(), "");
    EXPECT_EQ(here.GetDir(), temp.Path() + "/" + std::string(200, 'a') + "/");
    EXPECT_EQ(here.GetFileName(), std::string(200, 'b'));
    // The folder's final name, with its own dot, is split like a file: 200 b's as the name and .d
    // as the extension.
    EXPECT_EQ(here.GetExt(), ".d");
}

TEST(CSplitPath, ACurrentDirectoryThatIsGoneLeavesEveryPartEmpty)
{
    testsupport::TempFolder temp;
    const std::string gone = temp.Path() + "/gone.d";
    ASSERT_TRUE(std::filesystem::create_directory(gone));
    char kept[4096];
    ASSERT_NE(getcwd(kept, sizeof kept), nullptr);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    // Removing the folder while it is current leaves a current directory that the splitter cannot
    // resolve.
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    CSplitPath here;
    ASSERT_EQ(chdir(kept), 0);
    // In that case all four parts are empty, never partial.
    EXPECT_EQ(here.GetDrive() + here.GetDir() + here.GetFileName() + here.GetExt(), "");
}

TEST(CSplitPath, TheProgramFolderIsTheDriveAndFolderOfTheProgram)
{
    const std::string folder = platform::GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The folder must hold the test program, test_platform, as an executable.
    EXPECT_EQ(access((folder + "test_platform").c_str(), X_OK), 0) << folder;
}

} // namespace
