// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-data as a user runs it: driver files equal to the example's own, refusals that write
// nothing, measured tables, and exports read back.
#include "calibrator/MeasuredData.h"
#include "exchange/DriverRecords.h"
#include "exchange/ModelUnits.h"
#include "exchange/UnitConversion.h"
#include "files/FieldFormats.h"
#include "files/OutputFile.h"
#include "model/catalogue.h"

#include "../files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <netcdf.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Runs ostrel-data through the shell in a scratch folder and judges it as a user would, by exit
// status, printed text and the files left behind. Tests write input tables, call run(), then read
// the results back with the project's own readers or the NetCDF library. Each run() replaces
// mOutput, so its text must be checked before the next call. Status 0 means done, 2 a refused
// input or option, and 1 drivers that were read but that the model cannot run on. A last test,
// outside the fixture, checks that the catalogue's units can be read by UDUNITS.
class DataProgram : public ::testing::Test {
protected:
    void SetUp() override { test::defineModelOnce(); }

    // Runs ostrel-data in the scratch folder; its standard output and error go to out.txt.
    int run(const std::string& arguments)
    {
        // The cd takes effect only in the child shell, so commands use bare file names while the
        // test itself must go through path(). The order of the redirections matters: standard
        // output goes to the file first, then standard error joins it.
        const std::string command = "cd " + mDir.path("") + " && " + OSTREL_DATA + " " + arguments + " >out.txt 2>&1";
        const int status = std::system(command.c_str());
        mOutput = test::readBytes(mDir.path("out.txt"));
        // std::system returns a wait status, not the exit code, so it has to be unpacked. A
        // program ended by a signal gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string path(const std::string& name) const { return mDir.path(name); }
    void write(const std::string& name, const std::string& text) const { test::writeBytes(mDir.path(name), text); }

    test::TempDir mDir;
    std::string mOutput;
};

// The example's first two years as a station table in units of its own.
std::string stationTable(const std::vector<DriverRecord>& forest, std::size_t days)
{
    // Radiation stands before the date and the headers are not model symbols, so the columns can
    // only be found by name through --column.
    std::string text = "rad_J_m2,date,t_max_K,t_min_K,rain_m,co2_ppm,soil_C\n";
    for (std::size_t d = 0; d < days; ++d) {
        const auto& v = forest[d].values;
        const CivilDate date = civilFromDays(daysFromCivil({2001, 1, 1}) + static_cast<long>(d));
        // Each value is moved from the model's unit to the station's: MJ to J, oC to K and mm to
        // m. The program has to undo this, so 15 MJ is written as 15000000 and 2 mm as 0.002.
        text += G15(v[6] * 1e6).str() + "," + isoDate(date) + "," + G15(v[2] + 273.15).str() + ","
              + G15(v[3] + 273.15).str() + "," + G15(v[5] / 1000).str() + "," + G15(v[1]).str() + ","
              + G15(v[4]).str() + "\n";
    }
    return text;
}

TEST_F(DataProgram, AStationTableGivesTheExamplesOwnDrivers)
{
    const std::vector<DriverRecord> forest = readDriverRecords(test::examplePath("forest.drr"));
    write("station.csv", stationTable(forest, 730));
    // Nitrogen deposition is not in the table and comes from --ndep as yearly amounts; the
    // comparison below covers those drivers too.
    ASSERT_EQ(run("drivers station.csv --output site.drr --ndep 0.4,0.4 --column II=rad_J_m2:J/m^2 "
                  "--column Tamax=t_max_K:K --column Tamin=t_min_K:K --column Ppt=rain_m:m --column Ca=co2_ppm:ppm "
                  "--column Ts=soil_C:degC"),
              0)
        << mOutput;
    EXPECT_NE(mOutput.find("Day 1 is 2001-01-01; the last day, 730, is 2002-12-31"), std::string::npos) << mOutput;
    EXPECT_NE(mOutput.find("730 days written to site.drr"), std::string::npos);
    const std::vector<DriverRecord> site = readDriverRecords(path("site.drr"));
    ASSERT_EQ(site.size(), 730u);
    for (std::size_t d = 0; d < site.size(); ++d) {
        ASSERT_EQ(site[d].time, forest[d].time);
        // The tolerance is relative for values above 1 and absolute below, since figures printed
        // with 15 digits and converted twice need not return bit for bit. Index 0 is skipped
        // because drivers are numbered from 1.
        for (std::size_t i = 1; i <= kDriverCount; ++i)
            ASSERT_NEAR(site[d].values[i], forest[d].values[i], 1e-11 * std::max(1.0, std::abs(forest[d].values[i])))
                << "day " << d + 1 << " driver " << i;
    }

    // Drivers that end before the requested stop are reported, but the check still exits with 0.
    EXPECT_EQ(run("check site.drr --stop 1000"), 0);
    EXPECT_NE(mOutput.find("    1   365"), std::string::npos) << mOutput;
    EXPECT_NE(mOutput.find("730"), std::string::npos);
    EXPECT_NE(mOutput.find("1000"), std::string::npos) << mOutput; // says the drivers end before the stop
}

TEST_F(DataProgram, RefusalsNameWhereAndWriteNothing)
{
    const std::string header = "date,tx,tn,p,r\n";
    std::string gap = header;
    // Days 8 to 11 have NA for precipitation, a gap of four days where the default limit allows
    // three.
    for (int d = 1; d <= 20; ++d) {
        char line[96];
        std::snprintf(line, sizeof line, "2001-01-%02d,10,2,%s,15\n", d, d >= 8 && d <= 11 ? "NA" : "1");
        gap += line;
    }
    write("gap.csv", gap);
    // An existing output file shows more than an absent one would: a refused run must neither
    // empty nor replace it.
    write("site.drr", "the old file\n");
    const std::string columns = " --column Tamax=tx --column Tamin=tn --column Ppt=p --column II=r --co2 380 --ndep 0,0";
    EXPECT_EQ(run("drivers gap.csv --output site.drr" + columns), 2);
    EXPECT_NE(mOutput.find("Ppt (precipitation_flux) has no value from 2001-01-08 to 2001-01-11 (4 days)"),
              std::string::npos)
        << mOutput;
    EXPECT_NE(mOutput.find("gap.csv"), std::string::npos);
    EXPECT_EQ(test::readBytes(path("site.drr")), "the old file\n");

    write("bad.csv", header + "2001-01-01,10,2,1,15\n2001-01-02,10,2,1,1O\n");
    EXPECT_EQ(run("drivers bad.csv --output site.drr" + columns), 2);
    EXPECT_NE(mOutput.find("File \"bad.csv\", line 3"), std::string::npos) << mOutput;
    EXPECT_NE(mOutput.find("\"1O\""), std::string::npos) << mOutput;

    // This table is well formed, so it passes the reader and fails only in the check of the
    // finished drivers, hence status 1 instead of 2.
    write("dark.csv", header + "2001-01-01,10,2,1,15\n2001-01-02,10,2,1,0\n");
    EXPECT_EQ(run("drivers dark.csv --output site.drr" + columns), 1);
    EXPECT_NE(mOutput.find("Cannot run: day 2: radiation II is 0"), std::string::npos) << mOutput;
    // Compared after the third refusal, so it covers the bad.csv run as well.
    EXPECT_EQ(test::readBytes(path("site.drr")), "the old file\n");

    EXPECT_EQ(run("drivers gap.csv --output x.drr --leap drop-feb30"), 2);
    EXPECT_NE(mOutput.find("--leap: \"drop-feb30\" is neither drop-feb29 nor drop-dec31."), std::string::npos);
    EXPECT_FALSE(fs::exists(path("x.drr")));
}

TEST_F(DataProgram, MeasuredTablesLongAndWideBecomeTheCalibratorsFile)
{
    struct Case {
        const char* name;
        std::string table;
        std::string options;
    };
    // Three layouts of the same four measurements, which must all give one identical file. July 1,
    // 2001 is day 182 (181 days lie before it) and January 1, 2002 is day 366; 0.25 kg becomes 250
    // g. Two of the tables list the later day first, so the output has to be sorted by day.
    const std::vector<Case> cases{
        {"long, with dates and a unit column",
         "date,state,value,unit\n2002-01-01,Cf,0.25,kg m-2\n2001-07-01,Cf,0.2,kg m-2\n2001-07-01,Nf,4,g N m-2\n"
         "2002-01-01,Nf,5,g m-2\n",
         ""},
        {"wide, with dates and named columns",
         "date,foliage_kgC,foliage_N\n2001-07-01,0.2,4\n2002-01-01,0.25,5\n",
         " --column Cf=foliage_kgC:kg/m2 --column Nf=foliage_N"},
        {"wide, with days and symbols as headers", "day,Cf,Nf\n366,250,5\n182,200,4\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("table.csv", c.table);
        ASSERT_EQ(run("measured table.csv --output measured.dat --start-date 2001-01-01 --treatment 2" + c.options), 0)
            << mOutput;
        EXPECT_EQ(test::readBytes(path("measured.dat")),
                  "Treatment, Day, State, Value, State, Value\n2, 182, Cf, 200, Nf, 4\n2, 366, Cf, 250, Nf, 5\n");
        // Reading the file back with the calibrator's own reader shows that it is usable, not just
        // equal as text. Stores are looked up by treatment number, and records and values count
        // from 1.
        MeasurementStores stores;
        GetAllMeasurements(path("measured.dat"), stores);
        ASSERT_EQ(stores[2].MeasCount(), 2);
        EXPECT_EQ(stores[2].record(2).Time, 366);
        EXPECT_EQ(stores[2].record(2).value(1), 250);
    }

    // One table for each rule: a known state symbol, a unit that converts, a date not before the
    // start, a date that exists in the model's calendar, the same states on every day, and one
    // value per state and day. In the fifth, August 1 is day 213 and lacks the Nf that day 182
    // has.
    const std::pair<std::string, std::string> refused[] = {
        {"date,state,value\n2001-07-01,Cx,1\n", "\"Cx\" is no state symbol of the model"},
        {"date,state,value,unit\n2001-07-01,Cf,1,degC\n", "cannot be converted"},
        {"date,Cf\n2000-12-31,1\n", "The date comes before --start-date 2001-01-01"},
        {"date,Cf\n2004-02-29,1\n", "leap day"},
        {"date,Cf,Nf\n2001-07-01,1,2\n2001-08-01,1,\n", "Day 213 measures Cf, day 182 Cf, Nf"},
        {"day,Cf\n1,1\n1,2\n", "Cf is measured twice on day 1"},
    };
    for (const auto& [table, message] : refused) {
        SCOPED_TRACE(table);
        // The accepted cases above leave a measured.dat behind, which would make the check for its
        // absence fail.
        fs::remove(path("measured.dat"));
        write("table.csv", table);
        EXPECT_EQ(run("measured table.csv --output measured.dat --start-date 2001-01-01"), 2);
        EXPECT_NE(mOutput.find(message), std::string::npos) << mOutput;
        EXPECT_NE(mOutput.find("table.csv"), std::string::npos) << mOutput;
        EXPECT_FALSE(fs::exists(path("measured.dat")));
    }
}

TEST_F(DataProgram, ExportsReadBackWithTheirUnits)
{
    // The run file is made with the model's own output routines from the global StateArray, where
    // entry 1 is the state exported as Cf.
    OpenOutputFile(path("run.out"), ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, true);
    StateArray[1].value = 150;
    WriteOutputLine(ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, 0);
    StateArray[1].value = 160;
    WriteOutputLine(ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, 365);
    // The file must be closed before the export, which reads it from another process and would
    // miss lines still held in a buffer.
    CloseOutputFile();
    ASSERT_EQ(run("export run.out --output run.nc --start-date 2001-01-01"), 0) << mOutput;
    int nc = 0;
    ASSERT_EQ(nc_open(path("run.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    int time = 0, cf = 0;
    ASSERT_EQ(nc_inq_varid(nc, "time", &time), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(nc, "Cf", &cf), NC_NOERR);
    // nc_get_var_double copies the whole variable, so these arrays need one place for each line
    // written above.
    double times[2] = {}, values[2] = {};
    ASSERT_EQ(nc_get_var_double(nc, time, times), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(nc, cf, values), NC_NOERR);
    EXPECT_EQ(times[1], 365);
    EXPECT_EQ(values[0], 150);
    // The array starts zeroed because nc_get_att_text adds no terminator; the zeros left over end
    // the string.
    char units[64] = {};
    ASSERT_EQ(nc_get_att_text(nc, time, "units", units), NC_NOERR);
    EXPECT_STREQ(units, "days since 2001-01-01 00:00:00");
    nc_close(nc);

    // Only the output name changes the format here. Without a start date the Time column keeps
    // plain day numbers, so the second row begins with 365.
    ASSERT_EQ(run("export run.out --output run.csv"), 0) << mOutput;
    const std::string csv = test::readBytes(path("run.csv"));
    EXPECT_TRUE(csv.starts_with("Time,Ca,Tamax,")) << csv.substr(0, 80);
    EXPECT_NE(csv.find("\n365,"), std::string::npos);
}

TEST(ModelUnits, EveryCatalogueUnitIsOneUdunitsReads)
{
    auto check = [](const CatalogueEntry& entry) {
        const std::string unit = udunitsOfModelUnit(entry.units);
        // Converting a unit to itself can fail only if the unit cannot be read, which makes this a
        // test of parsing alone.
        EXPECT_TRUE(unitsConvertible(unit, unit)) << entry.symbol << ": \"" << entry.units << "\" as \"" << unit << "\"";
    };
    for (const auto& entry : kStateCatalogue)
        check(entry);
    for (const auto& entry : kDriverCatalogue)
        check(entry);
    // Process entries have a type of their own, so the three fields the check uses are copied into
    // a CatalogueEntry.
    for (const auto& p : kProcessCatalogue)
        check({p.symbol, p.name, p.units});
    // The words naming the substance and the surface must go: UDUNITS would take the C for
    // coulomb.
    EXPECT_EQ(udunitsOfModelUnit("g C m-2 ground"), "g m-2");
    // Celsius to kelvin is a shift and not a factor, so converting 0 shows that the offset is
    // applied.
    EXPECT_NEAR(unitConversion(udunitsOfModelUnit("oC"), "K")(0), 273.15, 1e-12);
}

} // namespace
} // namespace kestrin
