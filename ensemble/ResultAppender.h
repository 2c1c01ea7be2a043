// SPDX-License-Identifier: GPL-3.0-or-later
// Appends members' results to a record file of this process's own in the ensemble's results/, so
// that no two processes, here or on a cluster's other nodes, ever append to one file.
#pragma once

#include "ensemble/MemberResult.h"
#include "ensemble/UnitDesign.h"

#include <cstddef>
#include <string>
#include <utility>
#include <sys/types.h>

namespace kestrin {

class EnsembleFolder;

class ResultAppender {
public:
    // The folder must outlive the appender.
    explicit ResultAppender(const EnsembleFolder& folder);
    // Records of the members of `design` (which must outlive the appender) into the folder
    // `results`, each carrying `fingerprint`.
    ResultAppender(std::string results, std::string fingerprint, const UnitDesign& design);
    ~ResultAppender();
    ResultAppender(const ResultAppender&) = delete;
    ResultAppender& operator=(const ResultAppender&) = delete;

    // Appends the member's record in one write. The file is made at the first record of each
    // process, so an appender made before a fork gives every worker a file of its own. A write that
    // fails takes back what it wrote and throws EFileError: the member stays missing.
    void append(std::size_t member, const MemberResult& result);

    // The file this process appends to; empty before its first record.
    const std::string& fileName() const { return mFileName; }

private:
    void open();

    std::string mResults;
    std::string mFingerprint;
    const UnitDesign* mDesign;
    int mFd = -1;
    pid_t mOwner = 0;
    std::string mFileName;
};

} // namespace kestrin
