// The searches a fit's folder runs.
#include "ensemble/GenerationalSearch.h"

#include "fitting/SceUa.h"
#include "fitting/StateText.h"

#include <stdexcept>

namespace kestrin {

namespace {

class SceUaSearch final : public GenerationalSearch {
public:
    explicit SceUaSearch(SceUa sce) : mSce(std::move(sce)) {}

    const std::vector<std::vector<double>>& pending() const override { return mSce.pending(); }
    void tell(std::span<const double> values) override { mSce.tell(values); }
    bool ended() const override { return mSce.stop() != SceUaStop::Running; }
    std::string ending() const override
    {
        switch (mSce.stop()) {
        case SceUaStop::Running:
            return {};
        case SceUaStop::MaxEvaluations:
            return "the evaluations allowed (--max-evaluations) are spent";
        case SceUaStop::Converged:
            return "converged: the best objective improved by less than 0.1 % over the last 5 shuffling loops";
        }
        return {};
    }
    std::size_t evaluations() const override { return mSce.evaluations(); }
    const std::vector<double>& best() const override { return mSce.best(); }
    double bestValue() const override { return mSce.bestValue(); }
    std::string state() const override { return mSce.state(); }

private:
    SceUa mSce;
};

} // namespace

std::unique_ptr<GenerationalSearch> startSearch(const FitSetup& setup, std::vector<double> lower,
                                                std::vector<double> upper)
{
    if (setup.method != "sce")
        throw std::invalid_argument("unknown fit method " + setup.method);
    SceUaSettings settings;
    settings.complexes = setup.complexes;
    settings.maxEvaluations = setup.maxEvaluations;
    settings.seed = setup.seed;
    return std::make_unique<SceUaSearch>(SceUa(std::move(lower), std::move(upper), settings));
}

std::unique_ptr<GenerationalSearch> searchFromState(const FitSetup& setup, std::string_view state)
{
    if (setup.method != "sce")
        throw StateTextError("a state of an unknown fit method " + setup.method);
    return std::make_unique<SceUaSearch>(SceUa::fromState(state));
}

} // namespace kestrin
