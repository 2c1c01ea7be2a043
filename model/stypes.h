// SPDX-License-Identifier: GPL-3.0-or-later
// The model's records, fixed-capacity 1-based arrays, global model state and exception classes.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrin {

// A fixed-capacity array indexed from 1 to Capacity, as every model array is.
template <class T, int Capacity>
class OneBasedArray {
public:
    static constexpr int capacity = Capacity;

    T& operator[](int i)
    {
        assert(i >= 1 && i <= Capacity);
        return mItems[static_cast<std::size_t>(i)];
    }
    const T& operator[](int i) const
    {
        assert(i >= 1 && i <= Capacity);
        return mItems[static_cast<std::size_t>(i)];
    }
    bool operator==(const OneBasedArray&) const = default;

private:
    std::array<T, Capacity + 1> mItems{}; // element 0 is never used
};

struct Tstatevariable {
    std::string name;
    double value = 0.0;
    std::string units;
    std::string symbol;
    bool holdconstant = false;
    bool reset = false;
    bool operator==(const Tstatevariable&) const = default;
};

struct Tprocessvariable {
    std::string name;
    double value = 0.0;
    std::string units;
    std::string symbol;
    std::int32_t parameters = 0;
    std::uint8_t proctype = 0;
    bool operator==(const Tprocessvariable&) const = default;
};

// One parameter; drivers use the same record.
struct Tparamvariable {
    std::string name;
    double value = 0.0;
    std::string units;
    std::string symbol;
    bool operator==(const Tparamvariable&) const = default;
};

struct TModelDef {
    std::string modelname;
    std::string versionnumber;
    std::string contactperson;
    std::string contactaddress1;
    std::string contactaddress2;
    std::string contactaddress3;
    std::string timeunit;
    std::int32_t numdrive = 0;
    std::int32_t numstate = 0;
    std::int32_t numprocess = 0;
    std::int32_t numparam = 0;
    bool operator==(const TModelDef&) const = default;
};

inline constexpr int MaxStates = 65;
inline constexpr int MaxProcesses = 315;
inline constexpr int MaxParams = 200;
inline constexpr int MaxDrivers = 20;

using statearray = OneBasedArray<Tstatevariable, MaxStates>;
using processarray = OneBasedArray<Tprocessvariable, MaxProcesses>;
using paramarray = OneBasedArray<Tparamvariable, MaxParams>;
using drivearray = OneBasedArray<Tparamvariable, MaxDrivers>;

// The running model, shared by every part of the program for its whole life.
extern TModelDef ModelDef;
extern statearray StateArray;
extern processarray ProcessArray;
extern paramarray ParamArray;
extern drivearray DriverArray;

// Runtime failures of a run.
class ERunTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EIntegratorError : public ERunTimeError {
public:
    using ERunTimeError::ERunTimeError;
};
class ETooManySteps : public EIntegratorError {
public:
    using EIntegratorError::EIntegratorError;
};
class EIntStepTooSmall : public EIntegratorError {
public:
    using EIntegratorError::EIntegratorError;
};

// Rejections of a proposed output or discrete time step.
class EStepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EStepTooSmall : public EStepError {
public:
    using EStepError::EStepError;
};
class EStepTooLarge : public EStepError {
public:
    using EStepError::EStepError;
};
class EStepNotMultiple : public EStepError {
public:
    using EStepError::EStepError;
};

class EInvalidParFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kestrin
