// SPDX-License-Identifier: GPL-3.0-or-later
// UDUNITS keeps a few bytes of every unit text it fails to parse; LeakSanitizer is told so,
// in the programs that test the readers with such texts.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libudunits2.so\n";
}
