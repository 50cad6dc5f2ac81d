// Five printers for the tests of the screens that copy, delete and move printers: sections of
// different lengths lying in the controls file out of slot order (3, 1, 5, 2, 4).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/printer_files/fixtures.h"

namespace five_printers {

using pf_test::Bytes;

constexpr int count = 5;
std::string name(int p);     // "Printer One" ...
Bytes record(int p);         // installer style, slot p
Bytes section(int p);        // printer p's section
Bytes table();
Bytes controls();
// The records of the listed printers, in that order.
Bytes records(const std::vector<int>& printers);

// The list line of printer p shown as number n, with the tag mark in column 0: " %d.%30s".
std::string list_line(int n, int p, char mark = ' ');

// Checks that a pair holds exactly the listed printers (in order) with their own sections, as a
// removal leaves them: the records as they were, every section byte for byte at its slot word,
// the count word kept, the file shorter by the cut sections, and the slot words of the printers
// gone pointing at the start of a section that stayed or at the end of the file.
void expect_pair_of(const Bytes& tbl, const Bytes& cfg, const std::vector<int>& printers);

}  // namespace five_printers
