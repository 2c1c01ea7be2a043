// How a run ended, in words.
#include "ui/runner/RunOutcome.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

namespace kestrin {

namespace {

std::string timeText(double time)
{
    std::string text = G15(time).str();
    if (!ModelDef.timeunit.empty())
        text += " (" + ModelDef.timeunit + ")";
    return text;
}

} // namespace

std::string RunOutcome::text() const
{
    switch (end) {
    case End::Completed:
        return "Run completed: from " + G15(startTime).str() + " to " + timeText(stopTime) + ".";
    case End::SteadyState:
        return "Run stopped at steady state at time " + timeText(endedAt) + ".";
    case End::Error:
        return "Run stopped by an error at time " + timeText(endedAt) + ".";
    case End::Cancelled:
        return "Run cancelled at time " + timeText(endedAt) + ".";
    }
    return {};
}

} // namespace kestrin
