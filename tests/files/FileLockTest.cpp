// SPDX-License-Identifier: GPL-3.0-or-later
// The exclusive lock: one holder at a time, across processes too, and free again once the
// holder lets go or is killed.
#include "files/FileLock.h"

#include "FilesTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {
namespace {

TEST(FileLock, OneHolderAtATimeAndFreeOnceItLetsGoOrIsKilled)
{
    test::TempDir dir;
    const std::string fileName = dir.path("search.lock");
    // The other process is forked before the lock is taken: a child keeps its parent's lock for
    // as long as it keeps the descriptor.
    int go[2];
    int told[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(told), 0);
    const pid_t waiter = fork();
    if (waiter == 0) {
        char start = 0;
        (void)!read(go[0], &start, 1);
        FileLock theirs(fileName);
        const char first = theirs.tryLock() ? 'y' : 'n';
        (void)!write(told[1], &first, 1);
        theirs.lock();
        (void)!write(told[1], "y", 1);
        pause(); // holds it until killed
        _exit(0);
    }
    auto holder = std::make_unique<FileLock>(fileName);
    ASSERT_TRUE(holder->tryLock());
    EXPECT_FALSE(FileLock(fileName).tryLock()); // another opening, as another process has

    // The other process finds it held, waits for it, and has it once the holder lets go.
    ASSERT_EQ(write(go[1], "g", 1), 1);
    char said = 0;
    ASSERT_EQ(read(told[0], &said, 1), 1);
    EXPECT_EQ(said, 'n');
    holder.reset();
    ASSERT_EQ(read(told[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    FileLock mine(fileName);
    EXPECT_FALSE(mine.tryLock());

    // Killed while holding it: it is free.
    kill(waiter, SIGKILL);
    waitpid(waiter, nullptr, 0);
    EXPECT_TRUE(mine.tryLock());
    EXPECT_FALSE(mine.unsupported());
}

} // namespace
} // namespace kestrin
