// SPDX-License-Identifier: GPL-3.0-or-later
// Where the states in memory come from.
#include "ui/runner/StateSource.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

namespace kestrin {

// Words for the places that tell the user which states are in memory, chosen by mSource and
// refined by mEdited. The run-end texts share timeText, so they name the same time in the same
// form. An unknown source gives empty text instead of a guess.
std::string StateSource::timeText() const
{
    std::string text = "time " + G15(mTime).str();
    // The unit comes from the global ModelDef at the time of the call; with none set the time
    // stands alone.
    if (!ModelDef.timeunit.empty())
        text += " " + ModelDef.timeunit;
    return text;
}

std::string StateSource::runEndText() const
{
    return "the states the last run ended with (" + timeText() + ")";
}

std::string StateSource::nextRunText() const
{
    switch (mSource) {
    case Source::ParameterFile:
        if (mEdited)
            return "The next run starts from edited initial states (the parameter file's, with edits not saved); "
                   "Reload puts the file's back.";
        return "The next run starts from the parameter file's initial states.";
    case Source::RunEnd:
        // Edits made after a run do not change the source, they only add ", edited".
        return "The next run starts from " + runEndText() + (mEdited ? ", edited" : "")
               + "; Reload puts the parameter file's initial states back.";
    case Source::Unknown:
        break;
    }
    return {};
}

std::string StateSource::captionSuffix() const
{
    switch (mSource) {
    case Source::ParameterFile:
        return mEdited ? " - edited initial states" : " - initial states of the parameter file";
    case Source::RunEnd:
        return " - states at the end of the last run (" + timeText() + ")" + (mEdited ? ", edited" : "");
    case Source::Unknown:
        break;
    }
    return {};
}

std::string StateSource::saveNote() const
{
    // Only run-end states need the note. It opens with a blank line because it is meant to follow
    // other text.
    if (mSource != Source::RunEnd)
        return {};
    return "\n\nThe states in memory are those the last run ended with (" + timeText()
           + "); saving asks whether to keep the parameter file's own initial states instead.";
}

std::string StateSource::saveStatesQuestion(const std::string& fileName) const
{
    // mSource is not tested here, so ask this only when the states are a run's end states.
    return "The states in memory are those the last run ended with (" + timeText() + "). Save them as the initial "
           "states of " + fileName + "?\n\nYes saves the run's end states as initial states; No keeps the "
           "parameter file's own initial states; Cancel saves nothing.";
}

} // namespace kestrin
