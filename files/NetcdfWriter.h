// SPDX-License-Identifier: GPL-3.0-or-later
// A NetCDF file being written, NetCDF-4 in the classic data model that every reader takes, whose
// every library status that is not success becomes the project's file error.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrin {

class NetcdfWriter {
public:
    // Creates (or replaces) `fileName`; errors name `reportedName`, the file the user asked for,
    // when it is written under a scratch name first.
    explicit NetcdfWriter(std::string fileName, std::string reportedName = {});
    ~NetcdfWriter();
    NetcdfWriter(const NetcdfWriter&) = delete;
    NetcdfWriter& operator=(const NetcdfWriter&) = delete;

    int id() const { return mId; }
    // Throws EFileError "Cannot write NetCDF file: ..." for a status that is not success.
    void check(int status) const;
    void text(int variable, const char* attribute, std::string_view value) const;
    int dimension(const std::string& name, std::size_t length) const;
    int define(const std::string& name, int type, std::initializer_list<int> dimensions) const;
    // Closes the file, so that it is whole on disk.
    void close();

private:
    std::string mReportedName;
    int mId = 0;
    bool mOpen = false;
};

} // namespace kestrin
