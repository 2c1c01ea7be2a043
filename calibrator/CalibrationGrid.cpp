// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration grid's bookkeeping.
#include "calibrator/CalibrationGrid.h"

#include "model/calculate.h"
#include "model/stypes.h"

#include <algorithm>
#include <cctype>

namespace kestrin {

namespace {

// Keeps the grid's rows, the lists their boxes offer and the entries of the calibration set in
// step. A choice is stored in its row first; UpdateStates or UpdateParameters then works out from
// all rows what is still free, refills the boxes and copies the choices into the rows' entries. A
// state can be taken once per treatment, a parameter once in the whole grid. Rows and treatments
// count from 1, and entry 0 means that a row has none. Sorting and removal ignore case, but a
// choice must match an offered item exactly.
int compareCaseBlind(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // tolower is defined only for unsigned char values and EOF, so a char that may be negative
        // is converted first.
        const int left = std::tolower(static_cast<unsigned char>(a[i]));
        const int right = std::tolower(static_cast<unsigned char>(b[i]));
        if (left != right)
            return left < right ? -1 : 1;
    }
    // With equal beginnings the shorter string comes first: "LAI" before "lai2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The boxes' lists are sorted without regard to case and hold each item once.
std::vector<std::string> sortedCaseBlind(std::vector<std::string> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const std::string& a, const std::string& b) { return compareCaseBlind(a, b) < 0; });
    // unique drops only neighbours, so it needs the sort before it; as the sort is stable, the
    // spelling given first is the one kept: "Ab", "ab" leaves "Ab".
    items.erase(std::unique(items.begin(), items.end(),
                            [](const std::string& a, const std::string& b) { return compareCaseBlind(a, b) == 0; }),
                items.end());
    return items;
}

std::vector<std::string> withItem(std::vector<std::string> items, const std::string& item)
{
    items.push_back(item);
    return sortedCaseBlind(std::move(items));
}

// Removes the item; false when the list does not hold it.
bool removeItem(std::vector<std::string>& items, const std::string& item)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const std::string& candidate) { return compareCaseBlind(candidate, item) == 0; });
    if (found == items.end())
        return false;
    items.erase(found);
    return true;
}

// What a box comes to hold when `item` is chosen in it: the item when the box offers it,
// otherwise nothing.
std::optional<std::string> offered(const std::vector<std::string>& items, const std::optional<std::string>& item)
{
    if (item && std::find(items.begin(), items.end(), *item) != items.end())
        return item;
    return std::nullopt;
}

bool holdsItem(const std::optional<std::string>& chosen)
{
    return chosen && *chosen != CalibrationGrid::kBlank;
}

// The blank is a space, which sorts before letters and digits, so it heads the list.
std::vector<std::string> withBlank(std::vector<std::string> symbols)
{
    symbols.push_back(CalibrationGrid::kBlank);
    return sortedCaseBlind(std::move(symbols));
}

} // namespace

const std::string CalibrationGrid::kBlank = " ";

// The free lists are copied from the symbol lists, which works because those members are declared
// first and so are initialised first. The extra element in mFreeStates and mRows lets treatments
// and rows serve as indexes from 1.
CalibrationGrid::CalibrationGrid(int rowCount, std::vector<std::string> stateSymbols,
                                 std::vector<std::string> paramSymbols)
    : mStateSymbols(withBlank(std::move(stateSymbols))), mParamSymbols(withBlank(std::move(paramSymbols))),
      mFreeParams(mParamSymbols), mFreeStates(MaxTreatments + 1, mStateSymbols),
      mRows(static_cast<std::size_t>(rowCount) + 1)
{
    mTreatmentNumbers.push_back(kBlank);
    for (int t = 1; t <= MaxTreatments; ++t)
        mTreatmentNumbers.push_back(std::to_string(t));
    for (Row& row : mRows) {
        setItems(row.state, mStateSymbols, std::nullopt);
        setItems(row.parameter, mParamSymbols, std::nullopt);
    }
}

CalibrationGrid CalibrationGrid::fromCatalogue()
{
    std::vector<std::string> states;
    for (int i = 1; i <= ModelDef.numstate; ++i)
        states.push_back(StateArray[i].symbol);
    std::vector<std::string> params;
    for (int i = 1; i <= ModelDef.numparam; ++i)
        params.push_back(ParamArray[i].symbol);
    return CalibrationGrid(ModelDef.numstate, std::move(states), std::move(params));
}

// Raises the revision only when the list really changes, so setting the same items again costs a
// view no refill. A choice that the new list does not offer is dropped, so callers put a row's own
// choice into the list before they pass it.
void CalibrationGrid::setItems(GridBox& box, std::vector<std::string> items, std::optional<std::string> chosen)
{
    if (items != box.items) {
        box.items = std::move(items);
        box.revision = ++mRevisions;
    }
    box.chosen = offered(box.items, chosen);
}

int CalibrationGrid::treatmentOf(int row) const
{
    const std::optional<std::string>& chosen = at(row).treatment;
    // Choices come from mTreatmentNumbers, so what is not blank is a number stoi can read.
    return holdsItem(chosen) ? std::stoi(*chosen) : 0;
}

std::vector<std::string> CalibrationGrid::chooseTreatment(int row, const std::string& item)
{
    at(row).treatment = offered(mTreatmentNumbers, item);
    const int entry = mSet.entryOfRow(row);
    // The entry still holds the former treatment here, which is what a refusal goes back to.
    const int previous = mSet.CalSet[entry].Treatment;
    mSet.CalSet[entry].Treatment = treatmentOf(row);
    std::vector<std::string> messages;
    if (auto twice = UpdateStates()) {
        // The new treatment already has the row's state: the row keeps its former treatment.
        messages.push_back(std::move(*twice));
        mSet.CalSet[entry].Treatment = previous;
        at(row).treatment = previous == 0 ? kBlank : std::to_string(previous);
        // The first call stopped at the clash with the free lists half worked out; this one
        // rebuilds them for the restored treatment.
        if (auto again = UpdateStates())
            messages.push_back(std::move(*again));
    }
    mSet.CheckCalibrationSet();
    return messages;
}

std::vector<std::string> CalibrationGrid::chooseState(int row, const std::string& item)
{
    GridBox& box = at(row).state;
    box.chosen = offered(box.items, item);
    std::vector<std::string> messages;
    // On a clash UpdateStates skips its second loop, so no entry is filled and no box gets a new
    // list.
    if (auto twice = UpdateStates())
        messages.push_back(std::move(*twice));
    return messages;
}

void CalibrationGrid::chooseParameter(int row, const std::string& item)
{
    GridBox& box = at(row).parameter;
    box.chosen = offered(box.items, item);
    UpdateParameters();
}

std::optional<std::string> CalibrationGrid::UpdateStates()
{
    for (int t = 1; t <= MaxTreatments; ++t)
        mFreeStates[static_cast<std::size_t>(t)] = mStateSymbols;
    std::optional<std::string> twice;
    // Each chosen state is taken out of its treatment's free list; one that is no longer there was
    // taken by an earlier row. With rows 1 and 2 both on treatment 3 and the same state, row 1
    // removes it and row 2 gives the message.
    for (int r = 1; r <= rowCount() && !twice; ++r) {
        const int t = treatmentOf(r);
        const std::optional<std::string>& state = at(r).state.chosen;
        if (t == 0 || !holdsItem(state))
            continue;
        if (!removeItem(mFreeStates[static_cast<std::size_t>(t)], *state))
            twice = "State Variable, " + *state + ", already selected for this treatment.";
    }
    if (!twice) {
        for (int r = 1; r <= rowCount(); ++r) {
            GridBox& box = at(r).state;
            const int t = treatmentOf(r);
            if (t == 0) {
                // The entry of a row without a treatment still follows its state box, so that
                // a row cleared in any order holds nothing and is freed.
                if (const int entry = mSet.FindEntryForRow(r))
                    mSet.CalSet[entry].StateSymbol = holdsItem(box.chosen) ? *box.chosen : kBlank;
                continue;
            }
            const std::vector<std::string>& free = mFreeStates[static_cast<std::size_t>(t)];
            if (!box.chosen) {
                setItems(box, free, std::nullopt);
            } else if (*box.chosen == kBlank) {
                mSet.CalSet[mSet.entryOfRow(r)].StateSymbol = kBlank;
            } else {
                const std::string symbol = *box.chosen;
                TCalSetEntry& entry = mSet.CalSet[mSet.entryOfRow(r)];
                entry.StateSymbol = symbol;
                entry.StateIndex = GetArrayIndex(TArrayKind::akState, symbol);
                // The free list lacks the row's own state, removed above, so it is put back for
                // this box alone; without it setItems would drop the choice.
                setItems(box, withItem(free, symbol), symbol);
            }
        }
    }
    mSet.CheckCalibrationSet();
    return twice;
}

void CalibrationGrid::UpdateParameters()
{
    mFreeParams = mParamSymbols;
    // All choices must be taken out before any box is filled, or an early row would still offer
    // what a later row holds.
    for (int r = 1; r <= rowCount(); ++r) {
        const std::optional<std::string>& parameter = at(r).parameter.chosen;
        if (holdsItem(parameter))
            removeItem(mFreeParams, *parameter);
    }
    for (int r = 1; r <= rowCount(); ++r) {
        GridBox& box = at(r).parameter;
        if (!box.chosen) {
            setItems(box, mFreeParams, std::nullopt);
        } else if (*box.chosen == kBlank) {
            // FindEntryForRow rather than entryOfRow: a blank choice has nothing to store for a
            // row that has no entry.
            if (const int entry = mSet.FindEntryForRow(r))
                mSet.CalSet[entry].ParamSymbol = kBlank;
            setItems(box, mFreeParams, kBlank);
        } else {
            const std::string symbol = *box.chosen;
            TCalSetEntry& entry = mSet.CalSet[mSet.entryOfRow(r)];
            entry.ParamSymbol = symbol;
            entry.ParamIndex = GetArrayIndex(TArrayKind::akParameter, symbol);
            setItems(box, withItem(mFreeParams, symbol), symbol);
        }
    }
    mSet.CheckCalibrationSet();
}

void CalibrationGrid::storeGain(int row, Gain gain, std::optional<double> value)
{
    const auto gainOf = [gain](TCalSetEntry& entry) -> double& {
        return gain == Gain::Alpha ? entry.Alpha : entry.Beta;
    };
    if (value) {
        gainOf(mSet.CalSet[mSet.entryOfRow(row)]) = *value;
    } else if (const int entry = mSet.FindEntryForRow(row)) {
        gainOf(mSet.CalSet[entry]) = 0.0;
    }
    mSet.CheckCalibrationSet();
}

double CalibrationGrid::gain(int row, Gain gain) const
{
    const int entry = mSet.FindEntryForRow(row);
    if (entry == 0)
        return 0.0;
    return gain == Gain::Alpha ? mSet.CalSet[entry].Alpha : mSet.CalSet[entry].Beta;
}

void CalibrationGrid::clear()
{
    mSet.clear();
    for (int r = 1; r <= rowCount(); ++r) {
        Row& row = at(r);
        row.treatment.reset();
        setItems(row.state, mStateSymbols, std::nullopt);
        setItems(row.parameter, mParamSymbols, std::nullopt);
    }
}

std::optional<std::string> CalibrationGrid::showEntries(const calsetarray& entries, int count)
{
    // Clearing first gives the boxes all their items again, so each symbol below is tested against
    // the full lists and not against what earlier rows left. `count` must not exceed rowCount(),
    // since at(k) throws beyond the last row.
    clear();
    for (int k = 1; k <= count; ++k) {
        const int entry = mSet.AllocateEntry();
        TCalSetEntry& shown = mSet.CalSet[entry];
        shown = entries[k];
        shown.Valid = true;
        shown.Row = k;
        Row& row = at(k);
        row.treatment = offered(mTreatmentNumbers, shown.Treatment == 0 ? kBlank : std::to_string(shown.Treatment));
        row.state.chosen = offered(row.state.items, shown.StateSymbol);
        row.parameter.chosen = offered(row.parameter.items, shown.ParamSymbol);
        // The entry holds what its row shows: a symbol no box offers is no choice.
        shown.StateSymbol = row.state.chosen.value_or(std::string());
        shown.ParamSymbol = row.parameter.chosen.value_or(std::string());
    }
    // The free lists depend on every row's choices, so they are worked out only once all the rows
    // are filled.
    std::optional<std::string> twice = UpdateStates();
    UpdateParameters();
    return twice;
}

} // namespace kestrin
