// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch folder of this process's own and ostrel-ensemble run in it, for the tests that try the
// program from the outside. The test's target defines OSTREL_ENSEMBLE, the program's path.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin::testing {

class EnsembleCommandTest : public ::testing::Test {
protected:
    // `prefix` names the scratch folder, so that test programs run at once keep apart.
    explicit EnsembleCommandTest(std::string prefix) : mPrefix(std::move(prefix)) {}

    void SetUp() override
    {
        mRoot = std::filesystem::temp_directory_path() / (mPrefix + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot);
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }

    std::string path(const std::string& name) const { return (mRoot / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the program, after `environment` (such as "env PATH=... "); its exit status, with what
    // it wrote to standard output in mOutput and to standard error in mErrors.
    int ensemble(const std::string& arguments, const std::string& environment = "")
    {
        const std::string command =
            environment + OSTREL_ENSEMBLE + " " + arguments + " >" + path("out.txt") + " 2>" + path("err.txt");
        const int status = std::system(command.c_str());
        mOutput = read(path("out.txt"));
        mErrors = read(path("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path mRoot;
    std::string mOutput;
    std::string mErrors;

private:
    std::string mPrefix;
};

} // namespace kestrin::testing
