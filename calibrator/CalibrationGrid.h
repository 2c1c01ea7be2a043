// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration grid's rules without its widgets: one row per state variable with a
// treatment, a state and a parameter choice and two gains; which states each treatment still
// offers, which parameters are still free, and the calibration set entry each row fills.
#pragma once

#include "calibrator/CalibrationSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// What a drop-down box of the grid offers and holds. `chosen` is empty when the box holds
// nothing, the blank item when the user chose "none", or one of the items.
struct GridBox {
    std::vector<std::string> items;
    std::optional<std::string> chosen;
    std::uint64_t revision = 0; // changes whenever `items` does, so a view refills only then
};

class CalibrationGrid {
public:
    // The item that stands for "nothing chosen" in every box.
    static const std::string kBlank;

    enum class Gain { Alpha, Beta };

    // `rowCount` rows numbered from 1, their boxes offering the symbols given (each list is
    // sorted without regard to case and gets the blank item first).
    CalibrationGrid(int rowCount, std::vector<std::string> stateSymbols, std::vector<std::string> paramSymbols);
    // A row per state variable of the model's catalogue, offering its states and parameters.
    static CalibrationGrid fromCatalogue();

    int rowCount() const { return static_cast<int>(mRows.size()) - 1; }
    const std::vector<std::string>& treatmentNumbers() const { return mTreatmentNumbers; }
    const std::vector<std::string>& stateSymbols() const { return mStateSymbols; }
    const std::vector<std::string>& paramSymbols() const { return mParamSymbols; }
    const std::optional<std::string>& treatmentChoice(int row) const { return at(row).treatment; }
    const GridBox& stateBox(int row) const { return at(row).state; }
    const GridBox& parameterBox(int row) const { return at(row).parameter; }

    const CalibrationSet& set() const { return mSet; }
    // The set as a run uses it: the run records each entry's last change in it.
    CalibrationSet& set() { return mSet; }

    // The user's choices. Each returns the messages to show, in order: a treatment or state
    // that would give one treatment a state twice is refused and the row keeps its former
    // choice (for a treatment) or the state boxes keep their items (for a state).
    std::vector<std::string> chooseTreatment(int row, const std::string& item);
    std::vector<std::string> chooseState(int row, const std::string& item);
    void chooseParameter(int row, const std::string& item);

    // A gain typed into a row: empty when the edit was emptied, which means "not given" as 0
    // does and ties no entry to a row that has none.
    void storeGain(int row, Gain gain, std::optional<double> value);
    // The gain the row's entry holds, 0 when the row has no entry.
    double gain(int row, Gain gain) const;

    // Every entry free, every box back to all its items with nothing chosen.
    void clear();

    // Replaces the grid's contents by `entries[1..count]`, entry k tied to row k and its
    // choices shown there, as opening a calibration set file does. A message when a treatment
    // holds a state twice.
    std::optional<std::string> showEntries(const calsetarray& entries, int count);

    // Offers each treatment's free states in its rows' state boxes and fills the rows' entries
    // from their state boxes. A message when a treatment holds a state twice.
    std::optional<std::string> UpdateStates();
    // Offers the free parameters in every parameter box and fills the rows' entries from them.
    void UpdateParameters();

private:
    struct Row {
        std::optional<std::string> treatment;
        GridBox state;
        GridBox parameter;
    };

    const Row& at(int row) const { return mRows.at(static_cast<std::size_t>(row)); }
    Row& at(int row) { return mRows.at(static_cast<std::size_t>(row)); }
    int treatmentOf(int row) const;
    void setItems(GridBox& box, std::vector<std::string> items, std::optional<std::string> chosen);

    std::vector<std::string> mStateSymbols;
    std::vector<std::string> mParamSymbols;
    std::vector<std::string> mTreatmentNumbers;
    std::vector<std::string> mFreeParams;
    std::vector<std::vector<std::string>> mFreeStates; // by treatment; element 0 is never used
    std::vector<Row> mRows;                            // element 0 is never used
    CalibrationSet mSet;
    std::uint64_t mRevisions = 0;
};

} // namespace kestrin
