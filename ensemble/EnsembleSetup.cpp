// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up file of an ensemble folder and the design it draws.
#include "ensemble/EnsembleSetup.h"

#include "ensemble/BlankWords.h"
#include "ensemble/FileChecksum.h"
#include "ensemble/MorrisDesign.h"
#include "ensemble/OneAtATimeDesign.h"
#include "ensemble/RandomDesign.h"
#include "ensemble/SaltelliDesign.h"
#include "files/FileError.h"
#include "files/TextReader.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace kestrin {

namespace {

// Converts an ensemble's set-up to and from the text of its file, and derives its design from it.
// formatSetup writes one line per entry, a key, a blank and the value, and closes the text with a
// checksum over all of it; parseSetup verifies that checksum before it reads an entry and refuses
// keys it does not know, so a new entry has to be added to both. This table names the methods in
// both directions. memberCount and unitDesignOf each switch on the method and have to agree on the
// number of rows.
constexpr std::array<std::pair<std::string_view, EnsembleMethod>, 5> kMethods{{
    {"sobol", EnsembleMethod::Sobol},
    {"morris", EnsembleMethod::Morris},
    {"oat", EnsembleMethod::OneAtATime},
    {"lhs", EnsembleMethod::LatinHypercube},
    {"mc", EnsembleMethod::MonteCarlo},
}};

// The words are copied, so the result does not depend on the text staying alive.
std::vector<std::string> splitBlanks(std::string_view text)
{
    std::vector<std::string> words;
    forEachWord(text, [&](std::string_view word, std::size_t) { words.emplace_back(word); });
    return words;
}

// The number must fill the whole text: "12x", an empty value, a leading blank or plus sign and a
// number too large for the type are all refused, as is a minus sign for the unsigned types.
template <typename Number>
Number parseWhole(std::string_view text, std::string_view fileName, int line)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw EFileError(kInvalidNumber, fileName, line, 0, text);
    return value;
}

// The set-up's own checksum, the last line, over the bytes before it.
void checkSetupChecksum(std::string_view text, std::string_view fileName)
{
    const std::string key = std::string(kSetupChecksumKey) + " ";
    const std::size_t start = text.rfind(key);
    // The key must begin a line, and no line may follow it: the next line break is either absent
    // (npos) or the text's final byte. In an 18-byte text "setup-checksum ab" with its line break,
    // the break is at 17, which is size - 1; a further line would put a break earlier than that.
    const bool last = start != std::string_view::npos && (start == 0 || text[start - 1] == '\n')
                      && text.find('\n', start) >= text.size() - 1;
    if (!last)
        throw EFileError("The set-up has no checksum line of its own at its end: it is incomplete, was edited by "
                         "hand or was made by an earlier ostrel-ensemble, and its members' results cannot be trusted "
                         "to belong to it. Make the ensemble again with ostrel-ensemble create.",
                         fileName);
    std::string_view stored = text.substr(start + key.size());
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
        stored.remove_suffix(1);
    // The range ends just before the key and includes the line break ahead of it, the same bytes
    // formatSetup has in hand when it computes the checksum.
    if (stored != textChecksum(text.substr(0, start)))
        throw EFileError("The set-up changed after the ensemble was made (its checksum no longer matches); its "
                         "members would not agree. Make a new ensemble for a changed set-up.",
                         fileName);
}

} // namespace

// Leaves method untouched when the name is unknown.
bool methodFromName(std::string_view name, EnsembleMethod& method)
{
    for (const auto& [text, value] : kMethods)
        if (text == name) {
            method = value;
            return true;
        }
    return false;
}

// The view points into the table's string literals, so it stays valid; a value not in the table
// gives an empty one.
std::string_view methodName(EnsembleMethod method)
{
    for (const auto& [text, value] : kMethods)
        if (value == method)
            return text;
    return {};
}

std::size_t memberCount(const EnsembleSetup& setup, const Factors& factors)
{
    switch (setup.method) {
    case EnsembleMethod::Sobol:
        return setup.baseSamples * saltelliBlockSize(factors.count(), setup.secondOrder);
    case EnsembleMethod::Morris:
        // A trajectory is a starting point and one step per factor: 10 trajectories over 5 factors
        // make 10 * 6 = 60 members.
        return setup.trajectories * static_cast<std::size_t>(factors.count() + 1);
    case EnsembleMethod::OneAtATime:
        // Six members per factor and a single one besides: 5 factors make 31.
        return 6 * static_cast<std::size_t>(factors.count()) + 1;
    case EnsembleMethod::LatinHypercube:
    case EnsembleMethod::MonteCarlo:
        return setup.size;
    }
    // Reached only by a value outside the enumeration. Having no default case lets compilers warn
    // when a new method is not handled above.
    return 0;
}

UnitDesign unitDesignOf(const EnsembleSetup& setup, const Factors& factors)
{
    switch (setup.method) {
    case EnsembleMethod::Sobol:
        // The seed matters only with scramble; without it the design gets nullopt, and two set-ups
        // that differ in their seed alone get the same points.
        return saltelliDesign(factors, setup.baseSamples, setup.secondOrder,
                              setup.scramble ? std::optional<std::uint64_t>(setup.seed) : std::nullopt);
    case EnsembleMethod::Morris:
        return morrisDesign(factors, setup.trajectories, setup.levels, setup.seed);
    case EnsembleMethod::OneAtATime:
        return oneAtATimeDesign(factors);
    case EnsembleMethod::LatinHypercube:
        // This method and the next take just the number of columns, while those above are given
        // the factors themselves.
        return latinHypercubeDesign(factors.columns(), setup.size, setup.seed);
    case EnsembleMethod::MonteCarlo:
        return monteCarloDesign(factors.columns(), setup.size, setup.seed);
    }
    return {};
}

// The sizes of all methods are written, whichever one is chosen, and a value must not contain a
// line break, since each entry is one line.
std::string formatSetup(const EnsembleSetup& setup)
{
    std::string text = "# ostrel-ensemble set-up: run and analyse take everything from this folder\n";
    auto add = [&](std::string_view key, const std::string& value) {
        text.append(key).append(" ").append(value).append("\n");
    };
    add("method", std::string(methodName(setup.method)));
    add("seed", std::to_string(setup.seed));
    add("base-samples", std::to_string(setup.baseSamples));
    add("second-order", setup.secondOrder ? "yes" : "no");
    add("scramble", setup.scramble ? "yes" : "no");
    add("trajectories", std::to_string(setup.trajectories));
    add("levels", std::to_string(setup.levels));
    add("size", std::to_string(setup.size));
    add("resamples", std::to_string(setup.resamples));
    // The options are joined by blanks and split at blanks when read, so a single option must not
    // contain one.
    std::string options;
    for (const std::string& option : setup.runOptions)
        options += (options.empty() ? "" : " ") + option;
    add("run-options", options);
    for (const std::string& measure : setup.measures)
        add("measure", measure);
    for (const std::string& symbol : setup.series)
        add("series", symbol);
    // The name ends at the first blank when read back, so a file name here must not contain a
    // blank.
    for (const auto& [file, checksum] : setup.checksums)
        add("checksum", file + " " + checksum);
    // Last, over every line before it: an edit by hand, a line deleted included, is noticed.
    add(kSetupChecksumKey, textChecksum(text));
    return text;
}

EnsembleSetup parseSetup(std::string_view text, std::string_view fileName)
{
    // Comes first, so that no entry of an altered text is interpreted.
    checkSetupChecksum(text, fileName);
    // An entry the text lacks keeps its default. Of a repeated single entry the last one counts,
    // while measure, series and checksum lines add up in their order.
    EnsembleSetup setup;
    int lineNumber = 0;
    TextReader reader(text);
    while (!reader.atEnd()) {
        const std::string_view line = reader.readLine();
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.substr(0, line.find(' ')) == kSetupChecksumKey)
            continue;
        const std::size_t blank = line.find(' ');
        const std::string_view key = line.substr(0, blank);
        // The value is everything after the first blank, later blanks included. A key alone needs
        // its own case: npos + 1 wraps to 0, and substr would return the whole line as the value.
        const std::string_view value = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
        if (key == "method") {
            if (!methodFromName(value, setup.method))
                throw EFileError("Unknown method", fileName, lineNumber, 0, value);
        } else if (key == "seed") {
            setup.seed = parseWhole<std::uint64_t>(value, fileName, lineNumber);
        } else if (key == "base-samples") {
            setup.baseSamples = parseWhole<std::size_t>(value, fileName, lineNumber);
        } else if (key == "second-order") {
            // Any text other than "yes" reads as false, without an error; scramble works the same
            // way.
            setup.secondOrder = value == "yes";
        } else if (key == "scramble") {
            setup.scramble = value == "yes";
        } else if (key == "trajectories") {
            setup.trajectories = parseWhole<std::size_t>(value, fileName, lineNumber);
        } else if (key == "levels") {
            setup.levels = parseWhole<int>(value, fileName, lineNumber);
        } else if (key == "size") {
            setup.size = parseWhole<std::size_t>(value, fileName, lineNumber);
        } else if (key == "resamples") {
            setup.resamples = parseWhole<int>(value, fileName, lineNumber);
        } else if (key == "run-options") {
            setup.runOptions = splitBlanks(value);
        } else if (key == "measure") {
            setup.measures.emplace_back(value);
        } else if (key == "series") {
            setup.series.emplace_back(value);
        } else if (key == "checksum") {
            const std::size_t blank = value.find(' ');
            if (blank == std::string_view::npos)
                throw EFileError("A checksum needs a file name and its checksum", fileName, lineNumber, 0, line);
            setup.checksums.emplace_back(value.substr(0, blank), value.substr(blank + 1));
        } else {
            // Refused rather than skipped, so an ensemble is never run with part of its set-up
            // ignored.
            throw EFileError("Unknown set-up entry", fileName, lineNumber, 0, line);
        }
    }
    return setup;
}

} // namespace kestrin
