// Reading and writing parameter files.
#include "files/ParamFile.h"

#include "files/AtomicFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/TextReader.h"
#include "model/ProgramSettings.h"

#include <algorithm>
#include <cctype>

namespace kestrin {

namespace {

// Each column takes its 25 characters and the blank that follows.
constexpr std::size_t kChunkLength = FieldWidth + 1;
constexpr std::string_view kStateHeadings = "Units                     Holdconstant              Reset";
constexpr std::size_t kHeadingsWidth = 77;
constexpr std::string_view kResidualLabel = "Total Residual ";
constexpr std::string_view kLineEnd = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The model names are compared without blanks and ignoring letter case.
std::string comparableName(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (!isBlank(c))
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// A flag column holds True or False; anything starting with a T sets it.
bool readsAsTrue(std::string_view chunk)
{
    const std::string_view text = trimmed(chunk);
    return !text.empty() && (text.front() == 'T' || text.front() == 't');
}

// The version the first line names, or "Unknown" when it does not start with this model's
// name; in that case the reader goes back to the start, as the file may hold no header.
std::string fileVersion(TextReader& reader)
{
    const std::string_view firstLine = reader.readLine();
    const std::string_view modelField = firstLine.substr(0, std::min(firstLine.size(), kChunkLength));
    if (comparableName(modelField) != comparableName(ModelDef.modelname)) {
        reader.rewind();
        return "Unknown";
    }
    const std::string_view rest = trimmed(firstLine.substr(modelField.size()));
    return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

void appendFlag(std::string& line, bool flag)
{
    appendL25(line, flag ? "True" : "False");
}

} // namespace

ParamFileValues parseParamFile(std::string_view text, std::string_view fileName, int numstate, int numparam)
{
    TextReader reader(text);
    if (fileVersion(reader) != ModelDef.versionnumber) {
        const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
        throw EInvalidParFile(withFileLocation(kIncompatibleParamFile, fileName, 1, 0, trimmed(firstLine)));
    }

    ParamFileValues values;
    try {
        for (int i = 1; i <= numstate; ++i) {
            ParamFileValues::State& state = values.states[static_cast<std::size_t>(i)];
            reader.readChunk(kChunkLength); // name
            state.value = parseNumber(trimmed(reader.readChunk(kChunkLength)));
            reader.readChunk(kChunkLength); // units
            state.holdconstant = readsAsTrue(reader.readChunk(kChunkLength));
            state.reset = readsAsTrue(reader.readChunk(kChunkLength));
            reader.skipLine();
        }
        // Parameters are free-format, and missing ones at the end of the file read as 0.
        for (int j = 1; j <= numparam; ++j) {
            reader.readChunk(kChunkLength); // name
            values.params[static_cast<std::size_t>(j)] = reader.readNumber();
            reader.readChunk(kChunkLength); // units
            reader.skipLine();
        }
        reader.readChunk(kChunkLength); // "Total Residual"
        values.totalResidual = reader.readNumber();
        if (values.totalResidual == 0.0)
            values.totalResidual = kMissingResidual;
    } catch (const ParseError& error) {
        throw reader.located(error, fileName);
    }
    return values;
}

std::string formatParamFile(int numparam, const paramarray& params, double totalResidual,
                            const statearray& states, int numstate)
{
    std::string text;
    appendL25(text, ModelDef.modelname);
    text += ' ';
    appendL25(text, ModelDef.versionnumber);
    text += ' ';
    text += kStateHeadings;
    text.append(kHeadingsWidth - kStateHeadings.size(), ' ');
    text += kLineEnd;
    for (int i = 1; i <= numstate; ++i) {
        appendL25(text, states[i].name);
        text += ' ';
        appendL25(text, E15(states[i].value));
        text += ' ';
        appendL25(text, states[i].units);
        text += ' ';
        appendFlag(text, states[i].holdconstant);
        text += ' ';
        appendFlag(text, states[i].reset);
        text += kLineEnd;
    }
    for (int j = 1; j <= numparam; ++j) {
        appendL25(text, params[j].name);
        text += ' ';
        appendL25(text, E15(params[j].value));
        text += ' ';
        appendL25(text, params[j].units);
        text += kLineEnd;
    }
    appendL25(text, kResidualLabel);
    text += ' ';
    appendL25(text, G15(totalResidual));
    text += kLineEnd;
    return text;
}

bool ReadParamFile(const std::string& fileName, int numparam, paramarray& params, double& totalResidual,
                   statearray& states, int numstate)
{
    ParamsChanged = false;
    const ParamFileValues values = parseParamFile(readFileText(fileName), fileName, numstate, numparam);
    for (int i = 1; i <= numstate; ++i) {
        const ParamFileValues::State& state = values.states[static_cast<std::size_t>(i)];
        states[i].value = state.value;
        states[i].holdconstant = state.holdconstant;
        states[i].reset = state.reset;
    }
    for (int j = 1; j <= numparam; ++j)
        params[j].value = values.params[static_cast<std::size_t>(j)];
    totalResidual = values.totalResidual;
    return true;
}

void WriteParamFile(const std::string& fileName, int numparam, const paramarray& params, double totalResidual,
                    const statearray& states, int numstate)
{
    writeFileAtomically(fileName, formatParamFile(numparam, params, totalResidual, states, numstate));
    ParamsChanged = false;
}

} // namespace kestrin
