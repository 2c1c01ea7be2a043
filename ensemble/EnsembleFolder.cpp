// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an ensemble's folder.
#include "ensemble/EnsembleFolder.h"

#include "ensemble/FileChecksum.h"
#include "ensemble/MemberResult.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultStore.h"
#include "files/FileError.h"
#include "files/TextReader.h"
#include "files/FileText.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace kestrin {

// Turns an ensemble's folder into the state its users ask for. load() reads the set-up first,
// because its checksums decide whether the other inputs may be used, then the ranges, whose number
// fixes the width of a design row, then the design, and last creates the result store from what it
// read. It has to run before results(), which dereferences that store. formatDesign and
// parseDesign are the two directions of design.txt.
std::string EnsembleFolder::file(const std::string& name) const
{
    return (std::filesystem::path(mPath) / name).string();
}

// The names are kept without the folder's path and load() joins them to its own path again, so a
// folder moved elsewhere still checks.
std::vector<std::pair<std::string, std::string>> EnsembleFolder::inputChecksums() const
{
    std::vector<std::pair<std::string, std::string>> checksums;
    for (const char* name : {"params.par", "drivers.drr", "ranges.txt", "design.txt"})
        checksums.emplace_back(name, fileChecksum(file(name)));
    return checksums;
}

void EnsembleFolder::load()
{
    const std::string setupText = readFileText(setupFile());
    mSetup = parseSetup(setupText, setupFile());
    for (const auto& [name, checksum] : mSetup.checksums)
        if (fileChecksum(file(name)) != checksum)
            throw EFileError("The file changed after the ensemble was made; its members would not agree. "
                             "Make a new ensemble for changed inputs.",
                             file(name));
    mRanges = readRangesFile(rangesFile(), RangesConvention::FolderCopy);
    mFactors = factorsOf(mRanges);

    const std::string name = designFile();
    const std::string text = readFileText(name);
    const auto values = std::make_shared<UnitDesign>(parseDesign(text, name, mRanges.size()));
    mValues = values;
    // The fingerprint depends on both texts, and through the checksums listed in the set-up on the
    // input files too.
    mFingerprint = textChecksum(setupText + text);

    RecordIdentity identity;
    identity.fingerprint = mFingerprint;
    identity.members = values->rows();
    identity.measures = mSetup.measures.size();
    identity.series = mSetup.series.size();
    identity.values = values->values;
    identity.columns = values->columns;
    mResults = std::make_shared<ResultStore>(mPath, identity, mValues);
}

UnitDesign EnsembleFolder::parseDesign(std::string_view text, std::string_view fileName, std::size_t columns)
{
    UnitDesign design;
    design.columns = columns;
    int lineNumber = 0;
    TextReader reader(text);
    while (!reader.atEnd()) {
        const std::string_view line = reader.readLine();
        if (++lineNumber == 1)
            continue; // the symbols
        std::size_t fields = 0;
        std::size_t at = 0;
        // For "0.5 12" the first field ends at 3 and the next starts at 4; there find gives npos,
        // so stop becomes 6 and at 7 ends the loop. Two blanks in a row leave an empty field,
        // which from_chars refuses; one blank at the end passes.
        while (at < line.size()) {
            const std::size_t stop = std::min(line.find(' ', at), line.size());
            double value = 0;
            const auto [parsed, error] = std::from_chars(line.data() + at, line.data() + stop, value);
            // from_chars also reads "nan" and "inf", which no design holds.
            if (error != std::errc() || parsed != line.data() + stop || !std::isfinite(value))
                throw EFileError(kInvalidNumber, fileName, lineNumber, static_cast<int>(at) + 1,
                                 line.substr(at, std::min<std::size_t>(stop - at, 40)));
            design.values.push_back(value);
            ++fields;
            at = stop + 1;
        }
        // An empty line has no fields, so it is refused here unless columns is 0.
        if (fields != columns)
            throw EFileError("A design row needs one value per varied parameter", fileName, lineNumber, 0,
                             line.substr(0, 40));
    }
    return design;
}

// ranges is indexed without a check: it needs at least unit.columns entries, in the order of the
// design's columns.
UnitDesign EnsembleFolder::valuesOf(const UnitDesign& unit, const std::vector<ParameterRange>& ranges)
{
    UnitDesign values = unit;
    for (std::size_t r = 0; r < values.rows(); ++r)
        for (std::size_t c = 0; c < values.columns; ++c)
            values.row(r)[c] = ranges[c].valueAt(unit.row(r)[c]);
    return values;
}

// parseDesign skips the symbol line, so only the width of the value rows matters when the text is
// read back.
std::string EnsembleFolder::formatDesign(const UnitDesign& values, const std::vector<ParameterRange>& ranges)
{
    std::string text;
    for (std::size_t c = 0; c < ranges.size(); ++c)
        text += (c == 0 ? "" : " ") + ranges[c].symbol;
    text += '\n';
    for (std::size_t r = 0; r < values.rows(); ++r) {
        for (std::size_t c = 0; c < values.columns; ++c)
            text.append(c == 0 ? "" : " ").append(shortestText(values.row(r)[c]));
        text += '\n';
    }
    return text;
}

} // namespace kestrin
