// SPDX-License-Identifier: GPL-3.0-or-later
// The model's parameters (and states) changed for a while and put back when the change goes out
// of scope, also when a run in between throws: a fit's runs and analyses set fitted values in the
// globals that the windows and the main program share.
#pragma once

#include "model/stypes.h"

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace kestrin {

// Every parameter and state as they were.
class ModelGlobalsKept {
public:
    ModelGlobalsKept() : mParams(ParamArray), mStates(StateArray) {}
    ~ModelGlobalsKept()
    {
        std::swap(ParamArray, mParams);
        std::swap(StateArray, mStates);
    }
    ModelGlobalsKept(const ModelGlobalsKept&) = delete;
    ModelGlobalsKept& operator=(const ModelGlobalsKept&) = delete;

private:
    paramarray mParams;
    statearray mStates;
};

// Sets ParamArray[indices[i]] to values[i] and puts back the values it replaced; `kept` holds
// them meanwhile, a buffer the caller keeps so that a run after run allocates nothing.
class ParamValuesSet {
public:
    ParamValuesSet(std::span<const int> indices, std::span<const double> values, std::vector<double>& kept)
        : mIndices(indices), mKept(kept)
    {
        mKept.resize(indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i) {
            mKept[i] = ParamArray[indices[i]].value;
            ParamArray[indices[i]].value = values[i];
        }
    }
    ~ParamValuesSet()
    {
        for (std::size_t i = 0; i < mIndices.size(); ++i)
            ParamArray[mIndices[i]].value = mKept[i];
    }
    ParamValuesSet(const ParamValuesSet&) = delete;
    ParamValuesSet& operator=(const ParamValuesSet&) = delete;

private:
    std::span<const int> mIndices;
    std::vector<double>& mKept;
};

} // namespace kestrin
