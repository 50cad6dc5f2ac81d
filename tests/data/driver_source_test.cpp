// The driver source compiler, the shipped driver sources, and what the build installed from them
// into the demo suite directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/tools/driver_source.h"
#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"
#include "suite/install/driver_file.h"
#include "tests/harness/host_files.h"

namespace pf = printer_files;

namespace {

// Takes a source through both halves of the chain: the compiler turns it into driver text, and the
// installer's parser reads that text into d. A compile failure returns false with error filled in;
// a parse failure is reported here with its line, because error then says nothing about it.
bool compile(const std::string& source, install::DriverDefinition& d, std::string& error) {
    std::string text;
    if (!drvsrc::compile_driver_source(source, "test.txt", text, error)) return false;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    install::DriverRead r = install::driver_parse(bytes.data(), bytes.size(), d);
    EXPECT_EQ(r.status, install::driver_ok) << "line " << r.line;
    return r.status == install::driver_ok;
}

}  // namespace

// The last two cases are names that must be refused: "bold" is an attribute word and not a code
// name, and an empty name must not match anything. Both give -1, which cannot be confused with
// "initialize" at 0.
TEST(EscapeCodeNumber, NamesFromTheLabels) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"initialize", 0},   {"boldface_on", 4}, {"cr_lf", 8},          {"10_cpi_on", 25},
                 {"17_cpi_on", 27},   {"15_cpi_on", 56},  {"gfx_lf_final", 47},  {"num_of_copies", 52},
                 {"letter_qlty_off", 7}, {"17_cpi_mask", 60}, {"bold", -1},      {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(drvsrc::escape_code_number(c.name), c.number) << c.name;
}

// One source sets the keys together, and the two numbers of each pair differ, so a swap of width
// and height or of vertical and horizontal would show.
TEST(DriverSource, EveryKeyReachesItsPlace) {
    install::DriverDefinition d;
    std::string error;
    ASSERT_TRUE(compile(R"(# a comment
name: Test Printer
features: portrait_final cpi_10 copies
type: 7
special control: 1
special reposition: 2
special letter quality: 3
method portrait draft: 4
method portrait final: 5
method landscape draft: 6
method landscape final: 7
graphics draft: 60 72
graphics final: 120 144
page size: 80 110
portrait text offset: 1 2
portrait graph offset: 3 4
landscape text offset: 5 6
landscape graph offset: 7 8
condensed cpi: 17 14
serial settings: 227
timeout: 30
attribute 1: Bold
attribute 8: Last One
code boldface_on: 27 "E"
code cr_lf: 13 10
redefine regular: 130 101
redefine bold: 131 97
redefine both: 135 99
range: 43 43 16
)",
                        d, error))
        << error;
    // The parsed name is filled up with blanks, so the comparison includes them.
    EXPECT_EQ(d.name, "Test Printer                 ");
    // The three feature names must set exactly three bits, 0x0411 together; a stray fourth would
    // fail.
    EXPECT_EQ(d.features, 0x0001 | 0x0010 | 0x0400);
    // Page size is given width first, while the offsets are given vertical first: "portrait text
    // offset: 1 2" is vertical 1 and horizontal 2.
    const struct {
        int word, value;
    } words[] = {{pf::head_printer_type, 7},          {pf::head_special_control, 1},
                 {pf::head_special_reposition, 2},    {pf::head_special_letter_quality, 3},
                 {pf::head_method_portrait_draft, 4}, {pf::head_method_portrait_final, 5},
                 {pf::head_method_landscape_draft, 6}, {pf::head_method_landscape_final, 7},
                 {pf::head_gfx_draft_horiz, 60},      {pf::head_gfx_draft_vert, 72},
                 {pf::head_gfx_final_horiz, 120},     {pf::head_gfx_final_vert, 144},
                 {pf::head_page_width, 80},           {pf::head_page_height, 110},
                 {pf::head_portrait_text_vert, 1},    {pf::head_portrait_text_horiz, 2},
                 {pf::head_portrait_graph_vert, 3},   {pf::head_portrait_graph_horiz, 4},
                 {pf::head_landscape_text_vert, 5},   {pf::head_landscape_text_horiz, 6},
                 {pf::head_landscape_graph_vert, 7},  {pf::head_landscape_graph_horiz, 8},
                 {pf::head_condensed_cpi_whole, 17},  {pf::head_condensed_cpi_fraction, 14},
                 {pf::head_serial_settings, 227},     {pf::head_error_timeout, 30}};
    for (const auto& w : words) EXPECT_EQ(d.head.words[static_cast<std::size_t>(w.word)], w.value) << "word " << w.word;
    EXPECT_EQ(d.attribute_names[0], "Bold");
    EXPECT_EQ(d.attribute_names[7], "Last One");
    ASSERT_EQ(d.codes.size(), 2u);
    // boldface_on is code number 4, and the quoted "E" becomes its character code 69 after the
    // plain 27.
    EXPECT_EQ(d.codes[0], (install::EscapeLine{4, {27, 69}}));
    EXPECT_EQ(d.codes[1], (install::EscapeLine{8, {13, 10}}));
    // The third number is the kind of entry: 1 for regular, 2 for bold and 3 for both, each
    // supplied by the key, while a range line brings its own, here 16.
    EXPECT_EQ(d.redefinitions,
              (std::vector<install::RedefinitionEntry>{{130, 101, 1}, {131, 97, 2}, {135, 99, 3}, {43, 43, 16}}));
}

TEST(DriverSource, MistakesAreNamedWithTheirLine) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"type: 1\n", "test.txt: no name"},
        {"name: X\nfeatures: cpi_11\n", "test.txt:2: unknown feature \"cpi_11\""},
        {"name: X\n\ncode bold: 27\n", "test.txt:3: unknown escape code \"bold\""},
        {"name: X\ngraphics draft: 60\n", "test.txt:2: expected 2 number(s)"},
        {"name: X\nattribute 9: Nine\n", "test.txt:2: attributes are numbered 1 to 8"},
        {"name: X\nattribute 1: Twelve chars\n", "test.txt:2: an attribute name has at most 11 characters"},
        {"name: X\nredefine both: 1 2 3\n", "test.txt:2: pairs (triples for a range) expected"},
        {"name: X\nrange: 1 2 300\n", "test.txt:2: characters are 0 to 255"},
        {"name: abcdefghijklmnopqrstuvwxyz1234\n", "test.txt:1: the name must have 1 to 29 characters"},
        {"name: X\nsize 3\n", "test.txt:2: expected \"key: value\""},
        {"name: X\ncolour: 3\n", "test.txt:2: unknown key \"colour\""},
    };
    // The compiler is called directly, since the helper would also run the parser and these
    // sources must not get that far.
    for (const auto& c : cases) {
        std::string text, error;
        EXPECT_FALSE(drvsrc::compile_driver_source(c.source, "test.txt", text, error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST(DriverSource, CodesNeverTakeTheAttributeNameLinesInsideTheEscapeLines) {
    // More codes than the escape lines before line 85 hold; attributes 7 and 8 left empty.
    std::string source = "name: Many\n";
    const char* names[] = {"initialize", "reset", "underline_on", "underline_off", "boldface_on", "boldface_off",
                           "letter_qlty_on", "letter_qlty_off", "cr_lf", "font_0", "font_1", "font_2",
                           "font_3", "superscript_on", "superscript_off", "subscript_on", "subscript_off",
                           "italics_on", "italics_off", "user_1_on", "user_1_off", "user_2_on", "user_2_off",
                           "user_3_on", "user_3_off"};
    // Each code gets the same two bytes, because only the number of codes and their placement
    // matter here.
    for (const char* n : names) source += std::string("code ") + n + ": 27 65\n";
    install::DriverDefinition d;
    std::string error;
    ASSERT_TRUE(compile(source, d, error)) << error;
    // All 25 codes must come back and the two unused names must stay empty. A code written on a
    // name's line would break one or the other.
    EXPECT_EQ(d.codes.size(), 25u);
    EXPECT_EQ(d.attribute_names[6], "");
    EXPECT_EQ(d.attribute_names[7], "");
}

// The helper also parses the result, so a source passes only if the installer accepts what was
// compiled from it.
TEST(ShippedDrivers, EachSourceCompilesIntoAValidDriver) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QP_SOURCE_DIR) + "/data/drivers")) {
        if (entry.path().extension() != ".src") continue;
        ++count;
        install::DriverDefinition d;
        std::string error;
        EXPECT_TRUE(compile(harness::read_file(entry.path()), d, error)) << entry.path() << ": " << error;
    }
    // Without the count an empty directory would pass. It has to change when a driver source is
    // added or removed.
    EXPECT_EQ(count, 4);
}

// Looks at the finished demo directory, so the suite must have been built there before this test
// runs.
TEST(ShippedDrivers, TheDemoSuiteHasThemInstalled) {
    namespace fs = std::filesystem;
    const fs::path demo = QP_SUITE_DIR;
    fs::path table;
    int drivers = 0;
    for (const auto& entry : fs::recursive_directory_iterator(demo)) {
        std::string name = entry.path().filename().string();
        // The name is lowered so that the table is found in either case. The cast to unsigned char
        // is needed because tolower is undefined for negative values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "quillpad.tbl") table = entry.path();
        if (entry.path().extension() == ".DRV" || entry.path().extension() == ".drv") ++drivers;
    }
    EXPECT_EQ(drivers, 4);
    // Stops here when the table was not found, before an empty path is read.
    ASSERT_FALSE(table.empty()) << "no quillpad.tbl in " << demo;
    std::string bytes = harness::read_file(table);
    // The exact size also keeps the four record reads below inside the buffer.
    ASSERT_EQ(bytes.size(), 4 * pf::record_size);
    std::vector<std::string> names;
    for (std::size_t r = 0; r < 4; ++r) {
        pf::PrinterRecord rec = pf::record_decode(reinterpret_cast<const uint8_t*>(bytes.data()) + r * pf::record_size);
        names.push_back(pf::record_name(rec));
        // Slots count from 1 while records count from 0, so the first record has slot 1.
        EXPECT_EQ(rec.controls_slot, r + 1);
    }
    // The order in the table is checked too, and the names include their blank padding.
    EXPECT_EQ(names, (std::vector<std::string>{"Generic 9-pin ESC/P          ", "Generic 24-pin ESC/P2        ",
                                               "Generic PCL 5 Laser          ", "Plain Text (No Codes)        "}));
}
