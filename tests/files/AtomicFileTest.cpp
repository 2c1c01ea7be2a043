// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file replacement: the old file stays until the new one is complete.
#include "files/AtomicFile.h"

#include "FilesTestSupport.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace kestrin {
namespace {

// Replaces files in temporary folders and checks what is left on disk afterwards. A writer that
// goes out of scope without a commit must leave the old content, while writeFileAtomically does
// the whole replacement in one call. The other tests run that call through symbolic links, over
// files with given permissions, and against paths that cannot be written, where it must throw
// EFileError.
TEST(AtomicFile, OldFileStaysUntilCommitAndAnAbandonedWriteLeavesNoTrace)
{
    test::TempDir dir;
    const std::string fileName = dir.path("data.txt");
    test::writeBytes(fileName, "old");
    // A stale file with the obvious temporary name must neither block the write nor be overwritten
    // or removed, so its content is checked again at the end.
    test::writeBytes(fileName + ".tmp", "left by an earlier crash");
    {
        // The inner block ends the writer's life without a commit, which is how a write is
        // abandoned.
        AtomicFileWriter writer(fileName);
        writer.write("new");
        EXPECT_EQ(test::readBytes(fileName), "old");
    }
    EXPECT_EQ(test::readBytes(fileName), "old");
    // The two files are data.txt and the stale data.txt.tmp; a third would be a temporary file
    // left by the writer.
    EXPECT_EQ(dir.fileNames().size(), 2u);

    writeFileAtomically(fileName, "new");
    EXPECT_EQ(test::readBytes(fileName), "new");
    EXPECT_EQ(test::readBytes(fileName + ".tmp"), "left by an earlier crash");
    EXPECT_EQ(dir.fileNames().size(), 2u);
}

// Saving under a name that is a symbolic link keeps the link and replaces the file it points
// to, however the link is written: relative, absolute, through another link, or to a file
// that does not exist yet. No temporary file stays behind in either folder.
TEST(AtomicFile, SavingThroughALinkKeepsTheLinkAndReplacesItsTarget)
{
    namespace fs = std::filesystem;
    struct LinkCase {
        const char* what;
        bool targetExists;
        // A plain function pointer is enough because the lambdas capture nothing; each receives
        // the folder and both paths and uses what it needs.
        void (*link)(const test::TempDir& dir, const std::string& target, const std::string& name);
    };
    const LinkCase cases[] = {
        {"relative", true, [](const test::TempDir&, const std::string&, const std::string& name) {
             // A relative link target is resolved from the folder that holds the link, not from
             // the working directory.
             fs::create_symlink("real/data.par", name);
         }},
        {"absolute", true, [](const test::TempDir&, const std::string& target, const std::string& name) {
             fs::create_symlink(target, name);
         }},
        {"link to a link", true, [](const test::TempDir& dir, const std::string&, const std::string& name) {
             // Two hops: link.par leads to middle.par, which leads to real/data.par. Both links
             // must be followed before the file is replaced.
             fs::create_symlink("real/data.par", dir.path("middle.par"));
             fs::create_symlink("middle.par", name);
         }},
        {"to a file not yet there", false, [](const test::TempDir&, const std::string&, const std::string& name) {
             fs::create_symlink("real/data.par", name);
         }},
    };
    for (const LinkCase& c : cases) {
        test::TempDir dir;
        fs::create_directory(dir.path("real"));
        const std::string target = dir.path("real/data.par");
        const std::string name = dir.path("link.par");
        if (c.targetExists)
            test::writeBytes(target, "old");
        c.link(dir, target, name);

        writeFileAtomically(name, "new");
        // is_symlink looks at the name itself without following it, so it would fail if the new
        // file had been put in the link's place.
        EXPECT_TRUE(fs::is_symlink(name)) << c.what;
        EXPECT_EQ(test::readBytes(target), "new") << c.what;
        EXPECT_EQ(test::readBytes(name), "new") << c.what;
        // The first entry is data.par and the count below is 1, so together they show that nothing
        // else remains beside the target.
        EXPECT_EQ(fs::directory_iterator(dir.path("real"))->path().filename(), "data.par") << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("real")), fs::directory_iterator()), 1) << c.what;
    }
}

// Saved parameter and driver files keep the permissions of the files they replace.
TEST(AtomicFile, TheReplacedFileKeepsItsPermissions)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string fileName = dir.path("site.par");
    // The modes are 0600 and 0744. Two different ones are tried so that a fixed default for new
    // files cannot satisfy both.
    for (const fs::perms perms : {fs::perms::owner_read | fs::perms::owner_write,
                                  fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
        test::writeBytes(fileName, "old");
        fs::permissions(fileName, perms);
        writeFileAtomically(fileName, "new");
        EXPECT_EQ(test::readBytes(fileName), "new");
        // The mask keeps the nine read, write and execute bits and drops special bits such as
        // set-user-ID.
        EXPECT_EQ(fs::status(fileName).permissions() & fs::perms::all, perms);
    }
}

TEST(AtomicFile, LinksThatPointInACircleAreAnError)
{
    test::TempDir dir;
    // The first link is created before its target exists, which the file system allows.
    std::filesystem::create_symlink("b.par", dir.path("a.par"));
    std::filesystem::create_symlink("a.par", dir.path("b.par"));
    EXPECT_THROW(writeFileAtomically(dir.path("a.par"), "x"), EFileError);
    // Just the two links remain, so the refused write left no temporary file.
    EXPECT_EQ(dir.fileNames().size(), 2u);
}

TEST(AtomicFile, FolderThatDoesNotExistIsAnError)
{
    test::TempDir dir;
    // The missing folder is not created on the way; the write fails instead.
    EXPECT_THROW(writeFileAtomically(dir.path("missing/data.txt"), "x"), EFileError);
}

} // namespace
} // namespace kestrin
