// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing an ensemble's charts into files.
#include "ui/ensemble/EnsemblePlotFiles.h"

#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleMembers.h"
#include "ensemble/SeriesBands.h"
#include "files/AtomicFile.h"
#include "ui/ensemble/BandsChart.h"
#include "ui/ensemble/IndicesChart.h"

#include <cctype>
#include <filesystem>

namespace kestrin {

namespace {

// The size the window's charts have on a usual screen.
constexpr int kWidth = 1000;
constexpr int kHeight = 650;

const char* suffixOf(ChartPictureType type)
{
    // Every enumerator has a case. Pdf breaks out to the last return, so the function ends in a
    // return whichever way the switch goes.
    switch (type) {
    case ChartPictureType::Png:
        return ".png";
    case ChartPictureType::Svg:
        return ".svg";
    case ChartPictureType::Pdf:
        break;
    }
    return ".pdf";
}

} // namespace

std::string writeChartPicture(QCustomPlot& chart, const std::string& outFolder, const std::string& name,
                              ChartPictureType type)
{
    const std::string path = (std::filesystem::path(outFolder) / (name + suffixOf(type))).string();
    // The picture is drawn into memory before the file is touched, so an error while drawing
    // leaves no file behind. `bytes` has to stay alive through the next call, because the
    // string_view only points into it.
    const QByteArray bytes = chartPicture(chart, type);
    writeFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return path;
}

std::string fileNamePart(const std::string& text)
{
    std::string part = text;
    // Characters are replaced one for one, so the length stays the same: in "Cf:mean@366-730" the
    // ":" and the "@" each become "_", while the "-" is kept. The cast matters because
    // std::isalnum is undefined for a negative char.
    for (char& c : part)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            c = '_';
    return part;
}

PlotFiles writeEnsemblePlots(const EnsembleFolder& folder, const std::string& outFolder, ChartPictureType type)
{
    PlotFiles files;
    std::filesystem::create_directories(outFolder);
    const EnsembleSetup& setup = folder.setup();
    EnsembleMembers members(folder);
    // The heads are read once, before both loops, so the indices and the bands are drawn from the
    // same set of members.
    members.refresh();
    for (const auto& [member, why] : members.unreadable())
        files.notes.push_back("Member " + std::to_string(member) + " counts as missing: " + why);

    for (std::size_t k = 0; k < setup.measures.size(); ++k) {
        MeasureIndices indices;
        try {
            // indicesOfMeasure gets the notes list itself, so what it has to say about a measure
            // stands before that measure's refusal, if there is one. A refusal costs only this
            // measure's chart; any other exception leaves the function.
            indices = indicesOfMeasure(folder, members.heads(), k, files.notes);
        } catch (const AnalysisRefused& refusal) {
            files.notes.push_back(setup.measures[k] + ": no indices drawn. " + refusal.what());
            continue;
        }
        IndicesChart chart;
        chart.resize(kWidth, kHeight);
        chart.showIndices(setup.method, indices, false);
        files.written.push_back(writeChartPicture(chart, outFolder, "indices-" + fileNamePart(setup.measures[k]), type));
    }
    for (std::size_t s = 0; s < setup.series.size(); ++s) {
        SeriesValues values(folder, s);
        // Members are numbered from 1, hence the <=. A member without a head, or whose head is not
        // ok, adds nothing to the bands; the head is tested before it is dereferenced.
        for (std::size_t m = 1; m <= members.count(); ++m)
            if (members.head(m) && members.head(m)->ok)
                values.add(m);
        if (values.memberCount() == 0) {
            files.notes.push_back(setup.series[s] + ": no bands drawn; no member ran to its end.");
            continue;
        }
        BandsChart chart;
        chart.resize(kWidth, kHeight);
        chart.showBands(values.bands(), setup.series[s]);
        files.written.push_back(writeChartPicture(chart, outFolder, "bands-" + fileNamePart(setup.series[s]), type));
    }
    return files;
}

} // namespace kestrin
