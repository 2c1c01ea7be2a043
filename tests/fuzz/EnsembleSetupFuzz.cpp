// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the set-up file reader: any text gives a set-up that is written and read back
// unchanged, or an error that names the file.
#include "FuzzSupport.h"

#include "ensemble/EnsembleSetup.h"
#include "files/FileError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrin;
    try {
        const EnsembleSetup setup = parseSetup(fuzz::asText(data, size), "fuzz.txt");
        const std::string written = formatSetup(setup);
        try {
            fuzz::require(formatSetup(parseSetup(written, "again.txt")) == written, "a set-up reads back as written");
        } catch (const EFileError&) {
            fuzz::require(false, "a written set-up reads back");
        }
    } catch (const EFileError& error) {
        fuzz::require(error.fileName() == "fuzz.txt", "errors name the file");
    }
    return 0;
}
