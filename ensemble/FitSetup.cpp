// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up file of a fit's folder.
#include "ensemble/FitSetup.h"

#include "ensemble/EnsembleSetup.h"
#include "ensemble/FileChecksum.h"
#include "files/FileError.h"

#include <charconv>

namespace kestrin {

namespace {

// Turns a FitSetup into text of one key and value per line, and back. The text ends in a checksum
// of everything above it, which parseFitSetup verifies before it reads any setting. The parser
// refuses keys it does not know, so a key added to formatFitSetup must be added there too. The
// objective may have several lines, each written under the same repeated key.
constexpr std::string_view kObjectiveKey = "objective";

// Accepts the text only if the number takes up all of it, so "12x" throws rather than giving 12.
// Empty text, a leading blank and a value out of the type's range throw too.
template <typename Number>
Number parseWhole(std::string_view text, std::string_view fileName, int line)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw EFileError(kInvalidNumber, fileName, line, 0, text);
    return value;
}

} // namespace

std::optional<std::string> chainsProblem(std::size_t chains)
{
    if (chains >= kFewestChains)
        return std::nullopt;
    return "DREAM(ZS) needs at least " + std::to_string(kFewestChains) + " chains.";
}

std::string formatFitSetup(const FitSetup& setup)
{
    std::string text;
    const auto add = [&](std::string_view key, std::string_view value) {
        text.append(key).append(" ").append(value).append("\n");
    };
    text += "# The set-up of a fit made by ostrel-ensemble create; run, status and analyse read it.\n";
    add("method", setup.method);
    add("seed", std::to_string(setup.seed));
    // Only the chosen method's settings are written; after reading back, the other method's fields
    // hold their defaults.
    if (setup.method == "dream") {
        add("chains", std::to_string(setup.chains));
        add("generations", std::to_string(setup.generations));
        // Without a precision, std::to_chars writes the shortest text that reads back as the same
        // double, which fits in 32 characters.
        char number[32];
        const auto end = std::to_chars(number, number + sizeof number, setup.untilRhat).ptr;
        add("until-rhat", std::string_view(number, static_cast<std::size_t>(end - number)));
    } else {
        add("complexes", std::to_string(setup.complexes));
        add("max-evaluations", std::to_string(setup.maxEvaluations));
    }
    for (const std::string& error : setup.errors)
        add("error", error);
    std::string_view objective = setup.objective;
    // An objective of the lines a and b becomes "objective a" and "objective b".
    while (!objective.empty()) {
        const std::size_t end = objective.find('\n');
        add(kObjectiveKey, objective.substr(0, end));
        objective = end == std::string_view::npos ? std::string_view{} : objective.substr(end + 1);
    }
    for (const auto& [file, checksum] : setup.checksums)
        add("checksum", file + " " + checksum);
    // Has to be the last line added: the checksum is taken of the text so far, before this line
    // joins it.
    add(kSetupChecksumKey, textChecksum(text));
    return text;
}

FitSetup parseFitSetup(std::string_view text, std::string_view fileName)
{
    const std::string key = std::string(kSetupChecksumKey) + " ";
    // The last occurrence is the one that counts, and it must begin a line. What follows it must
    // be exactly the checksum and one newline, so text cut short or continued after it is refused.
    const std::size_t last = text.rfind(key);
    if (last == std::string_view::npos || (last > 0 && text[last - 1] != '\n')
        || text.substr(last + key.size()) != textChecksum(text.substr(0, last)) + "\n")
        throw EFileError("The fit's set-up changed after it was made, or is incomplete (its checksum line does not "
                         "match): its results cannot be trusted to belong to it. Make the fit again with "
                         "ostrel-ensemble create.",
                         fileName);
    FitSetup setup;
    // A new FitSetup starts as "sce"; clearing it makes a text without a method line fail the
    // check at the end.
    setup.method.clear();
    int lineNumber = 0;
    std::string_view rest = text.substr(0, last);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Blank and comment lines count too, so that the line named in an error matches the text.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        // Splits at the first blank only, so a value may contain blanks. A line without one has an
        // empty value, which parseWhole refuses.
        const std::size_t blank = line.find(' ');
        const std::string_view name = line.substr(0, blank);
        const std::string_view value = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
        if (name == "method")
            setup.method = value;
        else if (name == "seed")
            setup.seed = parseWhole<std::uint64_t>(value, fileName, lineNumber);
        else if (name == "complexes")
            setup.complexes = parseWhole<std::size_t>(value, fileName, lineNumber);
        else if (name == "max-evaluations")
            setup.maxEvaluations = parseWhole<std::size_t>(value, fileName, lineNumber);
        else if (name == "chains")
            setup.chains = parseWhole<std::size_t>(value, fileName, lineNumber);
        else if (name == "generations")
            setup.generations = parseWhole<std::size_t>(value, fileName, lineNumber);
        else if (name == "until-rhat")
            setup.untilRhat = parseWhole<double>(value, fileName, lineNumber);
        else if (name == "error")
            setup.errors.emplace_back(value);
        else if (name == kObjectiveKey)
            setup.objective.append(value).append("\n");
        else if (name == "checksum") {
            // Splits at the last space, so a file name with spaces stays whole: "my data.csv 1a2b"
            // gives "my data.csv" and "1a2b".
            const std::size_t space = value.rfind(' ');
            if (space == std::string_view::npos)
                throw EFileError("A checksum needs a file name and its checksum", fileName, lineNumber, 0, line);
            setup.checksums.emplace_back(value.substr(0, space), value.substr(space + 1));
        } else
            throw EFileError("Unknown set-up line", fileName, lineNumber, 0, line);
    }
    if (setup.method != "sce" && setup.method != "dream")
        throw EFileError("The fit's method is not one this ostrel-ensemble runs", fileName);
    // The loop ends every objective line with a newline; dropping the last one restores the text
    // as it was before formatting.
    if (!setup.objective.empty())
        setup.objective.pop_back();
    return setup;
}

} // namespace kestrin
