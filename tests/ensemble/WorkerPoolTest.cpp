// SPDX-License-Identifier: GPL-3.0-or-later
// The worker pool: members of batch after batch run once each, in the same processes, with their
// batch's context; a worker that ends midway is counted lost and its member left undone.
#include "ensemble/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

class CountingObserver final : public WorkerObserver {
public:
    void memberFinished(bool ok) override { (ok ? finished : failed) += 1; }
    int finished = 0;
    int failed = 0;
};

class WorkerPoolTest : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(mLog.parent_path()), fs::create_directories(mLog.parent_path()); }
    void TearDown() override { fs::remove_all(mLog.parent_path()); }

    // Each worker's line for a member it ran: its process, the batch's context and the member.
    WorkerPool::RunMember logging() const
    {
        return [log = mLog.string()](std::string_view context, std::size_t member) {
            const std::string line =
                std::to_string(::getpid()) + " " + std::string(context) + " " + std::to_string(member) + "\n";
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
            const bool wrote = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            ::close(fd);
            return wrote && member % 5 != 0; // every fifth member fails as a run may
        };
    }
    std::vector<std::string> lines() const
    {
        std::ifstream in(mLog);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }

    const fs::path mLog = fs::temp_directory_path() / ("kestrin-pool-" + std::to_string(::getpid())) / "log";
};

TEST_F(WorkerPoolTest, EachMemberOfEachBatchRunsOnceInTheSameWorkersWithItsBatchsContext)
{
    WorkerPool pool(1, logging());
    ASSERT_EQ(pool.workers(), 1u);
    CountingObserver observer;
    // Batches smaller and larger than the pool, one of no members; the pool grows to three.
    const std::map<std::string, std::vector<std::size_t>> batches = {
        {"a", {1, 2}}, {"b", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"c", {}}, {"d", {4, 5, 6, 7}}};
    int whileRunning = 0;
    for (const auto& [context, members] : batches) {
        pool.grow(std::min<std::size_t>(3, members.size()));
        const WorkerOutcome outcome = pool.run(context, members, observer, [&] { ++whileRunning; });
        EXPECT_EQ(outcome.finished, members.size()) << context;
        EXPECT_FALSE(outcome.workerLost || outcome.stopped) << context;
    }
    EXPECT_EQ(whileRunning, 4);
    EXPECT_EQ(pool.workers(), 3u);
    EXPECT_EQ(observer.finished, 13);
    EXPECT_EQ(observer.failed, 3); // members 5, 10 and 5 again
    std::multiset<std::string> ran;
    std::set<std::string> processes;
    for (const std::string& line : lines()) {
        std::istringstream words(line);
        std::string process, rest;
        words >> process;
        std::getline(words >> std::ws, rest);
        processes.insert(process);
        ran.insert(rest);
    }
    std::multiset<std::string> expected;
    for (const auto& [context, members] : batches)
        for (const std::size_t member : members)
            expected.insert(context + " " + std::to_string(member));
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(processes.size(), 3u);
    EXPECT_EQ(processes.count(std::to_string(::getpid())), 0u);
}

TEST_F(WorkerPoolTest, AWorkerThatEndsMidwayIsLostWithItsMemberLeftUndone)
{
    WorkerPool pool(2, [inner = logging()](std::string_view context, std::size_t member) -> bool {
        if (member == 3)
            _exit(0); // as a worker killed or crashed in its run
        return inner(context, member);
    });
    CountingObserver observer;
    const WorkerOutcome outcome = pool.run("a", {1, 2, 3, 4, 6, 7, 8, 9}, observer, {});
    EXPECT_TRUE(outcome.workerLost);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_LE(outcome.finished, 7u);
    EXPECT_EQ(outcome.finished, lines().size());
    EXPECT_EQ(pool.workers(), 1u);
    for (const std::string& line : lines())
        EXPECT_EQ(line.find(" a 3"), std::string::npos) << line;
    // What is left of the pool still runs a batch of its own.
    const WorkerOutcome next = pool.run("b", {1, 2}, observer, {});
    EXPECT_EQ(next.finished, 2u);
    EXPECT_FALSE(next.workerLost);
}

} // namespace
} // namespace kestrin
