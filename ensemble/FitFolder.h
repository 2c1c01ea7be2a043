// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's folder: its set-up (fit.txt), its copies of the batch file with the files it names, of
// the measured data and of the ranges, the optimiser's state and each generation's members'
// results.
#pragma once

#include "ensemble/FitSetup.h"
#include "ensemble/ParameterRange.h"
#include "fitting/FactorPrior.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

class FitFolder {
public:
    explicit FitFolder(std::string path) : mPath(std::move(path)) {}

    // True when `path` is a folder with a fit's set-up.
    static bool holdsFit(const std::string& path);

    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    std::string setupFile() const { return file("fit.txt"); }
    std::string batchFile() const { return file("calibration.bch"); }
    std::string measuredFile() const { return file("measured.dat"); }
    std::string rangesFile() const { return file("ranges.txt"); }
    // The optimiser's state after the last generation told.
    std::string searchFile() const { return file("search.txt"); }
    // The rows a sampler's state keeps apart (its chains' samples), appended generation after generation.
    std::string searchRowsFile() const { return file("search-rows.txt"); }
    // Generation g's members and their results/ (generations count from 1).
    std::string generationFolder(std::size_t generation) const;
    // A sampler's runs go chain by chain: the folder of one chain's (from 0) run (from 1).
    std::string chainRunFolder(std::size_t chain, std::size_t run) const;
    // Held by the process that tells the search, so that no two advance one generation.
    std::string lockFile() const { return file("search.lock"); }

    // Reads the set-up and the ranges; the model must be started. Throws EFileError, also for an
    // input whose checksum is no longer the set-up's and for a set-up changed by hand.
    void load();

    const FitSetup& setup() const { return mSetup; }
    const std::vector<ParameterRange>& ranges() const { return mRanges; }
    std::vector<int> paramIndices() const;
    // The fitted factors: each range as a prior, then `errorFactors` (fitted errors).
    std::vector<FactorPrior> factors(const std::vector<FactorPrior>& errorFactors) const;
    // The checksum of the set-up that every generation's fingerprint starts with.
    const std::string& setupChecksum() const { return mSetupChecksum; }

private:
    std::string mPath;
    FitSetup mSetup;
    std::vector<ParameterRange> mRanges;
    std::string mSetupChecksum;
};

struct FitRequest {
    std::string folder;
    std::string batchFile;
    std::string measuredFile;
    std::string rangesFile;
    // Without a ranges file, the ranges as a ranges file holds them, and what their errors name.
    std::string rangesText;
    std::string rangesName;
    FitSetup setup; // the method, its settings and the errors; the rest is filled in
};

struct CreatedFit {
    std::size_t parameters = 0;
    std::size_t measurements = 0;
    std::size_t factors = 0; // the parameters and the fitted errors
    std::string objective;   // its definition
};

// Refuses, before writing anything, a batch, measured-data or ranges file that does not read,
// a range without two finite bounds (for an optimiser), an error that names no measured state, and a folder that
// is not empty; then makes the folder beside its place and renames it in: the batch file with
// the parameter and driver files its lines name copied in and named by their copies, the
// measured data, the ranges and, last, fit.txt. The model must be started; its globals are as
// they were afterwards. Throws std::runtime_error (EFileError for a file) naming what is wrong.
CreatedFit createFitFolder(const FitRequest& request);

// The states the measured data measures in the batch's treatments, each once, in the order of
// their first series: those a fit's measurement errors can name. The model must be started; its
// globals are as they were afterwards. Throws what reading the files throws, and EFileError, as
// createFitFolder does, when no measurement lies in a treatment.
std::vector<std::string> fitMeasuredStates(const std::string& batchFile, const std::string& measuredFile);

} // namespace kestrin
