// SPDX-License-Identifier: GPL-3.0-or-later
// An ensemble's folder: its set-up, its copies of the parameter, driver and ranges files, its
// design and the record files of its members' results.
#pragma once

#include "ensemble/EnsembleSetup.h"
#include "ensemble/Factors.h"
#include "ensemble/ParameterRange.h"
#include "ensemble/UnitDesign.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class ResultStore;

class EnsembleFolder {
public:
    explicit EnsembleFolder(std::string path) : mPath(std::move(path)) {}

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const;
    std::string setupFile() const { return file("ensemble.txt"); }
    std::string paramFile() const { return file("params.par"); }
    std::string driverFile() const { return file("drivers.drr"); }
    std::string rangesFile() const { return file("ranges.txt"); }
    std::string designFile() const { return file("design.txt"); }

    // Reads the set-up, the ranges and the design. Throws EFileError, also for an input file
    // whose checksum is no longer the one the set-up holds, and for a set-up changed by hand.
    void load();

    // The checksums of the folder's input files as they are now, for the set-up.
    std::vector<std::pair<std::string, std::string>> inputChecksums() const;

    const EnsembleSetup& setup() const { return mSetup; }
    const std::vector<ParameterRange>& ranges() const { return mRanges; }
    const Factors& factors() const { return mFactors; }
    // The members' parameter values: one row per member, one column per range.
    const UnitDesign& values() const { return *mValues; }
    std::size_t memberCount() const { return mValues->rows(); }

    // The checksum of the set-up and the design that every member's result carries.
    const std::string& fingerprint() const { return mFingerprint; }
    // The members' results, read at the first question and shared by copies of this folder.
    ResultStore& results() const { return *mResults; }

    // The values of the design's members: each unit value through its range's distribution.
    static UnitDesign valuesOf(const UnitDesign& unit, const std::vector<ParameterRange>& ranges);

    // design.txt: the varied parameters' symbols, then one row of values per member.
    static std::string formatDesign(const UnitDesign& values, const std::vector<ParameterRange>& ranges);
    // Its rows read back, `columns` finite values each. Throws EFileError naming the file, the
    // line, the column and the text.
    static UnitDesign parseDesign(std::string_view text, std::string_view fileName, std::size_t columns);

private:
    std::string mPath;
    EnsembleSetup mSetup;
    std::vector<ParameterRange> mRanges;
    Factors mFactors;
    std::shared_ptr<const UnitDesign> mValues = std::make_shared<UnitDesign>();
    std::string mFingerprint;
    std::shared_ptr<ResultStore> mResults;
};

} // namespace kestrin
