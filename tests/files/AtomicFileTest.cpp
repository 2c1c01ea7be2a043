// Whole-file replacement: the old file stays until the new one is complete.
#include "files/AtomicFile.h"

#include "FilesTestSupport.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(AtomicFile, OldFileStaysUntilCommitAndAnAbandonedWriteLeavesNoTrace)
{
    test::TempDir dir;
    const std::string fileName = dir.path("data.txt");
    test::writeBytes(fileName, "old");
    test::writeBytes(fileName + ".tmp", "left by an earlier crash");
    {
        AtomicFileWriter writer(fileName);
        writer.write("new");
        EXPECT_EQ(test::readBytes(fileName), "old");
    }
    EXPECT_EQ(test::readBytes(fileName), "old");
    EXPECT_EQ(dir.fileNames().size(), 2u);

    writeFileAtomically(fileName, "new");
    EXPECT_EQ(test::readBytes(fileName), "new");
    EXPECT_EQ(test::readBytes(fileName + ".tmp"), "left by an earlier crash");
    EXPECT_EQ(dir.fileNames().size(), 2u);
}

TEST(AtomicFile, FolderThatDoesNotExistIsAnError)
{
    test::TempDir dir;
    EXPECT_THROW(writeFileAtomically(dir.path("missing/data.txt"), "x"), EFileError);
}

} // namespace
} // namespace kestrin
