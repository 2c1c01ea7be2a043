// SPDX-License-Identifier: GPL-3.0-or-later
// Where the states in memory come from, which is where the next run starts: the parameter
// file's initial states, or the states a run ended with (a run continues from them until the
// file is read again), in the words the main window, the state editor and the save question use.
#pragma once

#include <string>

namespace kestrin {

class StateSource {
public:
    // The parameter file's initial states were read (opening or reloading it).
    void fileRead()
    {
        mSource = Source::ParameterFile;
        mEdited = false;
    }
    // A run left its states at `time`.
    void runEnded(double time)
    {
        mSource = Source::RunEnd;
        mTime = time;
        mEdited = false;
    }

    // Values were typed over the states in memory.
    void edited() { mEdited = true; }

    bool fromRun() const { return mSource == Source::RunEnd; }

    // "the states the last run ended with (time ...)", for questions about them.
    std::string runEndText() const;
    // The main window's line; empty while no parameter file has been read.
    std::string nextRunText() const;
    // Added to the state editor's caption; empty while no parameter file has been read.
    std::string captionSuffix() const;
    // Added to the question whether to save the parameter file; empty unless the states in
    // memory are a run's end.
    std::string saveNote() const;
    // The question asked before saving a run's end states into `fileName` as its initial states:
    // Yes saves them, No keeps the parameter file's own initial states.
    std::string saveStatesQuestion(const std::string& fileName) const;

private:
    enum class Source { Unknown, ParameterFile, RunEnd };
    std::string timeText() const;

    Source mSource = Source::Unknown;
    double mTime = 0;
    bool mEdited = false;
};

} // namespace kestrin
