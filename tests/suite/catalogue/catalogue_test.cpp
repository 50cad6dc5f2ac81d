// The catalogue record's bytes and every file call of the catalogue, on catalogues built byte by
// byte.
#include <array>
#include <set>

#include "common/safe_file.h"
#include "fixture.h"
#include "platform/faults.h"
#include "screen/keyboard.h"
#include "suite/catalogue/catalogue.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace {

// Holds the catalogue's 799-byte records and its file operations to exact bytes. The first tests
// build records in memory and compare them offset by offset; the later ones write QUILLPAD.DAT,
// run an operation and compare the file. The fault tests first make a plain run for the expected
// bytes, then repeat the operation with file calls failing or the program killed, and the
// catalogue must come out old, new or made of whole records. Each such run starts from a freshly
// written catalogue. Words are stored low byte first and signed, so FF FF reads as -1.
int16_t word_at(const std::string& bytes, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The length is given explicitly because a record contains NUL bytes, at which a plain C string
// would end.
std::string record_of(const CatalogueRecord& r) { return std::string(reinterpret_cast<const char*>(r.bytes), record_size); }

// Reads through the host's own stream and not through the platform's file calls, so an injected
// fault cannot touch the check itself. A file that is not there gives an empty string.
std::string harness_read(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(CatalogueRecordTest, ANewRecordHoldsEveryFieldAtItsOffset) {
    // The name is trimmed, put in upper case and padded with spaces to 8 characters plus a NUL: "
    // abc " is stored as "ABC     ".
    const std::string r = record_of(record_new(" abc ", 3, 26, "94/12/01", "94/12/25"));
    ASSERT_EQ(r.size(), 799u);
    EXPECT_EQ(r.substr(0, 9), std::string("ABC     \0", 9));
    const struct {
        std::size_t at;
        int value;
    } words[] = {{9, 3}, {11, 26}, {13, 5}, {15, 10}, {17, 6}, {19, 0}, {21, 9}, {33, 69}, {35, -1}, {69, -1}};
    // The 25 tab stops take two bytes each from offset 21. Stop 6 is therefore at 33 and holds 69,
    // stop 7 at 35 is the first unused one, and stop 24 at 69 is the last before the dates at 71.
    for (const auto& w : words) EXPECT_EQ(word_at(r, w.at), w.value) << "offset " << w.at;
    EXPECT_EQ(r.substr(71, 18), std::string("94/12/01\0" "94/12/25\0", 18));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.substr(89 + 11 * i, 11), std::string("          \0", 11));
    // The 100 field slots of 6 bytes start at 199, right after the ten category slots of 11 bytes
    // from 89, and end at 199 + 600 = 799, the record's size.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.substr(199 + 6 * i, 6), std::string("\xFF\xFF\xFF\xFF\0\0", 6));
}

// The fixture's records, which most catalogue tests are built from, spelled out byte by byte.
TEST(CatalogueRecordTest, TheFixtureRecordsAreTheBytesOfTheFormat) {
    std::string expected = std::string("TAX\0\0\0\0\0\0", 9);              // name, NUL-padded
    expected += std::string("\0\0" "\0\0" "\x01\0" "\x0A\0" "\x06\0" "\x01\0", 12);  // lines, width, page 1,
                                                                            // CPI 10, LPI 6, option P
    expected += std::string("\x09\0\x13\0\x1D\0\x27\0\x31\0\x3B\0\x45\0", 14);  // tab stops 9 to 69
    expected += std::string(36, '\xFF');                                     // 18 unused stops
    expected += std::string("94/12/01\0" "94/12/24\0", 18);                 // created, changed
    // A category is written over a slot of ten spaces. "Invoices" and its NUL take 9 of the 11
    // bytes, so one space of the old padding stays between that NUL and the slot's last one.
    expected += std::string("Invoices\0 \0", 11);                            // category 1
    for (int i = 1; i < 10; ++i) expected += std::string("          \0", 11);
    for (int i = 0; i < 100; ++i) expected += std::string("\xFF\xFF\xFF\xFF\0\0", 6);
    ASSERT_EQ(expected.size(), 799u);
    EXPECT_EQ(record_bytes({"TAX", 1, "Invoices", option_p}), expected);

    // A name of 9 characters has no NUL at all.
    expected.replace(0, 9, "KEEPKEEPX");
    EXPECT_EQ(record_bytes({"KEEPKEEPX", 1, "Invoices", option_p}), expected);
}

TEST(CatalogueRecordTest, MarkersFollowTheTabStopsAndTheFieldTable) {
    const struct {
        std::size_t tab;  // stop changed
        int value;
        bool custom;
    } cases[] = {
        {0, 9, false}, {7, 79, false}, {12, 129, false}, {12, -1, false}, {0, 10, true}, {12, 130, true},
        {13, 139, true}, {24, 0, true},
    };
    // Stops 0 to 12 may hold their standard value, 9 + 10 times the stop number, as with 79 for
    // stop 7 and 129 for stop 12. The unused mark -1 is accepted at stop 12 as well. The standard
    // row ends there: stop 13 counts as custom even at 139, the next value in the row.
    for (const auto& c : cases) {
        CatalogueRecord r = record_new("A", 0, 0, "", "");
        record_put_int16(r.bytes, record_tabs_at + 2 * c.tab, c.value);
        EXPECT_EQ(record_custom_tabs(r), c.custom) << "stop " << c.tab << " = " << c.value;
    }
    CatalogueRecord r = record_new("A", 0, 0, "", "");
    EXPECT_FALSE(record_has_fields(r));
    // The last slot is used so that a scan which ends too early would miss it. Its value is the
    // word 4 bytes into the slot, at 199 + 594 + 4 = 797, the last two bytes of the record.
    r.bytes[record_fields_at + 99 * 6] = 0;  // the 4 leading bytes are not the value
    EXPECT_FALSE(record_has_fields(r));
    record_put_int16(r.bytes, record_fields_at + 99 * 6 + 4, 1);
    EXPECT_TRUE(record_has_fields(r));
}

TEST(CatalogueRecordTest, PageNamesAndDatesOfGoodAndDamagedFields) {
    const std::pair<int, std::string> pages[] = {{0, "     "}, {1, "8\xABx11"}, {2, "11x8\xAB"}, {3, "Legal"},
                                                 {4, "Compt"}, {5, "Cust."},    {9, "Cust."},    {-1, "Cust."}};
    // Each name is five characters wide, so a list keeps its columns. Codes outside the known
    // range, such as 9 and -1, are shown like code 5.
    for (const auto& [code, name] : pages) EXPECT_EQ(page_size_name(code), name) << code;

    const struct {
        std::string field;  // 9 bytes at offset 71
        long number;
        std::string shown;
    } dates[] = {
        {std::string("94/12/01\0", 9), 941201, "12/01/94"},
        {std::string("05/01/03\0", 9), 50103, "01/03/05"},
        {std::string("  /  /  \0", 9), 0, "  /  /  "},
        {std::string("ab/cd/ef\0", 9), 0, "cd/ef/ab"},
        {std::string("94/1\0zzzz", 9), 940100, "1 /  /94"},
        {std::string("9\x01/12/3456", 9), 91234, "12/34/9 "},
    };
    // Dates are stored as year, month, day and shown as month, day, year. A part without digits
    // counts as 0, so "ab/cd/ef" gives 0 but is still shown rearranged. A NUL ends the field
    // early: "94/1" gives 940100, and its missing characters are shown as spaces. A control
    // character is shown as a space too.
    for (const auto& d : dates) {
        uint8_t bytes[record_size] = {};
        std::memcpy(bytes + 71, d.field.data(), 9);
        EXPECT_EQ(record_date_number(bytes, 71), d.number) << d.field;
        EXPECT_EQ(record_date_shown(bytes, 71), d.shown) << d.field;
    }
    // The last two digits of the year are kept, so a date with a four-digit year fits the same 8
    // characters.
    EXPECT_EQ(record_date_of("12/25/1994"), "94/12/25");
    EXPECT_EQ(record_date_of("01/03/01"), "01/01/03");
}

TEST_F(CatalogueTest, CountIsWholeRecordsOfTheFile) {
    // No file at all counts as an empty catalogue.
    EXPECT_EQ(catalogue_count(dir), 0);
    // The count is the length divided by 799, rounded down: 798 bytes hold no record, 800 bytes
    // hold one, and the odd byte is ignored.
    const std::pair<std::size_t, long> cases[] = {{0, 0}, {798, 0}, {799, 1}, {800, 1}, {1598, 2}};
    for (const auto& [length, count] : cases) {
        write("QUILLPAD.DAT", std::string(length, 'x'));
        EXPECT_EQ(catalogue_count(dir), count) << length;
    }
    EXPECT_EQ(catalogue_path("C:\\FORMS"), "C:\\FORMS\\QUILLPAD.DAT");
    EXPECT_EQ(catalogue_path(dir), "C:\\FORMS\\QUILLPAD.DAT");
}

TEST_F(CatalogueTest, FindTreatsCaseAndPaddingAsOneNameAndGivesTheCategories) {
    write("quillpad.dat", records({{"ONE"}, {"TWO     ", 5, "Taxes"}}) + "x");
    for (const char* name : {"two", "TWO", "TWO   ", " Two"}) {
        // The stream is opened anew for each spelling because a search starts at the current
        // position and leaves the stream behind the record it found.
        platform::Stream* s = safe_fopen(catalogue_path(dir), "rb");
        ASSERT_NE(s, nullptr);
        CategoryTexts categories;
        // The result is the byte offset of the record, 799 for the second one, and not its number.
        EXPECT_EQ(catalogue_find(s, name, &categories), 799) << name;
        EXPECT_EQ(categories[0], "Taxes");
        EXPECT_EQ(categories[1], "          ");
        EXPECT_EQ(catalogue_find(s, "ONE"), -1) << "reads on from the current position";
        EXPECT_EQ(platform::stream_close(s), 0);
    }
    platform::Stream* s = safe_fopen(catalogue_path(dir), "rb");
    CatalogueHead head;
    EXPECT_TRUE(catalogue_read_head(s, 1, head));
    EXPECT_EQ(record_name(head.bytes), "TWO     ");
    // Record 2 would start at byte 1598, where just the added "x" is left. A short read has to
    // count as no record.
    EXPECT_FALSE(catalogue_read_head(s, 2, head)) << "the trailing byte is no record";
    EXPECT_EQ(platform::stream_close(s), 0);
}

TEST_F(CatalogueTest, AddFormMeasuresTheFormTextAndDatesTheRecord) {
    write("OLD.DAT", "");
    // The 7 bytes after the first record are what an interrupted write could leave. The next
    // record has to start at 799, over them, or later records would no longer sit at multiples of
    // 799.
    write("QUILLPAD.DAT", records({{"FIRST"}}) + "partial");
    write("Tax.frm", std::string(10, 'a') + "\n" + std::string(25, 'b') + "\r\n" + std::string(7, 'c') + "\n",
          local(2001, 1, 3));
    write("LONG.FRM", std::string(600, 'x'));
    EXPECT_EQ(catalogue_add_form(dir, " tax "), AddResult::added);
    EXPECT_EQ(catalogue_add_form(dir, "long"), AddResult::added);
    EXPECT_EQ(catalogue_add_form(dir, "none"), AddResult::added);

    const std::string all = read("QUILLPAD.DAT");
    ASSERT_EQ(all.size(), 4 * 799u) << "written over the partial record, at record boundaries";
    const std::string tax = all.substr(799, 799);
    EXPECT_EQ(tax.substr(0, 9), std::string("TAX     \0", 9));
    EXPECT_EQ(word_at(tax, 9), 3);
    // The width comes from the longest line: 25 letters plus one for its line ending. The lines of
    // 10 and 7 letters do not matter here.
    EXPECT_EQ(word_at(tax, 11), 26);
    // The first date is that of the form's text file, 3 January 2001, written as year, month, day.
    EXPECT_EQ(tax.substr(71, 18), std::string("01/01/03\0" "94/12/25\0", 18));
    const std::string long_form = all.substr(2 * 799, 799);
    // Text without a line break is measured in pieces of at most 298 characters, and each piece
    // counts as a line. The width can therefore not go above 298 for such a form.
    EXPECT_EQ(word_at(long_form, 9), 3) << "298 + 298 + 4 characters";
    EXPECT_EQ(word_at(long_form, 11), 298);
    const std::string none = all.substr(3 * 799, 799);
    // A form without a text file is still catalogued, with zero lines, zero width and blank dates,
    // so a caller cannot take the added result as proof that the text exists.
    EXPECT_EQ(word_at(none, 9), 0);
    EXPECT_EQ(word_at(none, 11), 0);
    EXPECT_EQ(none.substr(71, 18), std::string("  /  /  \0" "  /  /  \0", 18));
}

TEST_F(CatalogueTest, AddFormRefusesANameAlreadyCatalogued) {
    write("QUILLPAD.DAT", records({{"TAX     "}}));
    for (const char* name : {"tax", "TAX", "TAX  "}) {
        const AddResult result = catalogue_add_form(dir, name);
        EXPECT_EQ(result, AddResult::already_catalogued) << name;
        // The message shows the name as it is stored, in upper case and padded to 8 characters,
        // whichever spelling was typed.
        EXPECT_EQ(catalogue_add_message(result, name),
                  "Form already exists in quillpad.dat. 'TAX     ' ...Press any key to continue");
    }
    EXPECT_EQ(read("QUILLPAD.DAT"), records({{"TAX     "}}));
}

TEST_F(CatalogueTest, AddFormCreatesTheCatalogueOrReportsTheWrite) {
    EXPECT_EQ(catalogue_add_form(dir, "new"), AddResult::added);
    EXPECT_EQ(read("QUILLPAD.DAT").size(), 799u);

    // The catalogue has to be gone here, because the fault refuses the creation of a file and
    // would not be met while one exists.
    std::filesystem::remove(form_host("QUILLPAD.DAT"));
    platform::FaultPlan plan;
    plan.fail_create = true;
    platform::faults_set(plan);
    const AddResult result = catalogue_add_form(dir, "new");
    platform::faults_clear();
    EXPECT_EQ(result, AddResult::write_failed);
    EXPECT_EQ(catalogue_add_message(result, "new"),
              " Error writing to quillpad.dat file ... Press any key to continue");
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
}

TEST_F(CatalogueTest, SetCategoriesRewritesOnlyTheCategorySlots) {
    std::string before = records({{"A"}, {"B"}});
    write("QUILLPAD.DAT", before);
    CategoryTexts texts;
    texts.fill("");
    texts[0] = "Invoices";
    texts[9] = "TwelveChars!";
    EXPECT_EQ(catalogue_set_categories(dir, " b ", texts), CatalogueWrite::ok);
    EXPECT_EQ(catalogue_set_categories(dir, "C", texts), CatalogueWrite::failed) << "no record of that name";
    std::string expected = before;
    // The second record's categories start at 799 + 89 = 888. Eight letters and a NUL are written
    // there, and the rest of the slot keeps its old bytes.
    expected.replace(799 + 89, 9, std::string("Invoices\0", 9));
    // An empty text writes just its NUL, so the first byte of the slot changes and the spaces
    // behind it stay.
    for (int i = 1; i < 9; ++i) expected[799 + 89 + 11 * i] = '\0';
    // Slot 9 begins 99 bytes after slot 0. A text of 12 characters is cut to 10, which leaves room
    // for the NUL in the slot's eleventh byte.
    expected.replace(799 + 89 + 99, 11, std::string("TwelveChar\0", 11));
    EXPECT_EQ(read("QUILLPAD.DAT"), expected);
}

TEST_F(CatalogueTest, IndexHoldsTheFirstHundredNamesPadded) {
    std::string all;
    for (int i = 0; i < 130; ++i) all += record_bytes({"F" + std::to_string(i)});
    write("QUILLPAD.DAT", all);
    CatalogueIndex* index = catalogue_index_load(dir);
    ASSERT_NE(index, nullptr);
    // The index stops at 100 entries although the file holds 130 records. F120 is therefore in the
    // catalogue but not in the index, and a null result from the index search does not prove that
    // a name is unused.
    EXPECT_EQ(catalogue_index_count(*index), 100);
    EXPECT_EQ(std::string(index->entries[7].name, 9), std::string("F7      \0", 9));
    EXPECT_EQ(index->entries[99].offset, 99 * 799);
    EXPECT_EQ(catalogue_index_find(*index, " f12 "), &index->entries[12]);
    EXPECT_EQ(catalogue_index_find(*index, "F120"), nullptr);
    catalogue_index_free(index);

    // A name of 9 bytes without its NUL is held whole: it is not the form of its first 8 bytes.
    write("QUILLPAD.DAT", records({{"KEEPKEEPX"}, {"KEEPKEEP"}}));
    index = catalogue_index_load(dir);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(catalogue_index_name(index->entries[0]), "KEEPKEEPX");
    EXPECT_EQ(catalogue_index_find(*index, "keepkeep"), &index->entries[1]);
    EXPECT_EQ(catalogue_index_find(*index, " KEEPKEEPX"), &index->entries[0]);
    catalogue_index_free(index);

    write("QUILLPAD.DAT", records({{"A"}}));
    index = catalogue_index_load(dir);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(catalogue_index_count(*index), 1);
    // An unused entry is marked by offset -1, which no record can have, since the first record is
    // at offset 0.
    EXPECT_EQ(index->entries[1].offset, -1);
    catalogue_index_free(index);

    // Refused memory and a missing catalogue both give a null index, so the result alone does not
    // tell a caller which it was.
    pt::memory_refuse(1);
    EXPECT_EQ(catalogue_index_load(dir), nullptr);
    std::filesystem::remove(form_host("QUILLPAD.DAT"));
    EXPECT_EQ(catalogue_index_load(dir), nullptr);
}

TEST_F(CatalogueTest, CopyRecordReplacesTheSameNameOrAppends) {
    std::filesystem::create_directory(host("OTHER"));
    std::filesystem::create_directory(host("EMPTY"));
    // The number after the name differs between source and target records, so the comparisons
    // below show which of two records with one name was kept.
    const std::string source = records({{"TAX", 1}, {"PAY", 2}});
    write("QUILLPAD.DAT", source);
    std::ofstream(host("OTHER/QUILLPAD.DAT"), std::ios::binary) << records({{"ONE"}, {"tax  ", 4}, {"TWO"}});
    CatalogueIndex* index = catalogue_index_load(dir);
    ASSERT_NE(index, nullptr);

    EXPECT_EQ(catalogue_copy_record(dir, index->entries[0], "C:\\OTHER"), CatalogueWrite::ok);
    // A successful copy marks the entry as processed. The rewrite tests below set the same mark to
    // choose the records the rewrite asks about.
    EXPECT_EQ(index->entries[0].processed, 1);
    std::ifstream in(host("OTHER/QUILLPAD.DAT"), std::ios::binary);
    const std::string other((std::istreambuf_iterator<char>(in)), {});
    // The record is replaced in place: "tax  " matches TAX, and the records before and after it
    // keep their bytes and positions.
    EXPECT_EQ(other, records({{"ONE"}, {"TAX", 1}, {"TWO"}}));

    // A long catalogue is read in pieces: a record of the name far into it (past the first
    // pieces) is replaced where it stands, and one without the name gets the record after its last.
    std::string many;
    for (int i = 0; i < 150; ++i) many += record_bytes({"F" + std::to_string(i)});
    // Builds a catalogue of 150 records with the given one placed at a position, or added behind
    // the last one when the position is negative. It works on a copy, so the base catalogue is the
    // same for each case.
    auto with_at = [&](int at, const std::string& record) {
        std::string bytes = many;
        return at < 0 ? bytes + record : bytes.replace(static_cast<std::size_t>(at) * 799, 799, record);
    };
    // 70 lies well inside the file, 149 is the last record, and -1 stands for a catalogue without
    // the name, where the copy must be appended.
    for (const int at : {70, 149, -1}) {
        std::ofstream(host("OTHER/QUILLPAD.DAT"), std::ios::binary) << with_at(at, at < 0 ? "" : record_bytes({"TAX", 9}));
        EXPECT_EQ(catalogue_copy_record(dir, index->entries[0], "C:\\OTHER"), CatalogueWrite::ok);
        EXPECT_EQ(harness_read(host("OTHER/QUILLPAD.DAT")), with_at(at, records({{"TAX", 1}})))
            << "the record of the name at " << at;
    }

    // The directory has no catalogue yet, so one is created that holds just this record. The
    // trailing backslash must not change the path.
    EXPECT_EQ(catalogue_copy_record(dir, index->entries[1], "C:\\EMPTY\\"), CatalogueWrite::ok);
    std::ifstream in2(host("EMPTY/QUILLPAD.DAT"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in2)), {}), source.substr(799));
    EXPECT_EQ(catalogue_copy_record(dir, index->entries[1], "C:\\MISSING"), CatalogueWrite::failed);
    // The source is only read: a catalogue that may not be written still gives its records.
    std::filesystem::remove(host("EMPTY/QUILLPAD.DAT"));
    std::filesystem::permissions(form_host("QUILLPAD.DAT"), std::filesystem::perms::owner_read);
    EXPECT_EQ(catalogue_copy_record(dir, index->entries[0], "C:\\EMPTY"), CatalogueWrite::ok);
    std::ifstream in3(host("EMPTY/QUILLPAD.DAT"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in3)), {}), source.substr(0, 799));
    catalogue_index_free(index);
    // After all the copies, the failed one included, the source still has its original bytes.
    EXPECT_EQ(read("QUILLPAD.DAT"), source);
}

// The faults of a sweep over an operation of `calls` file calls: each call failed once and from
// then on, and a disk that fills after 0, 1, 400 and 798 bytes (inside the record).
std::vector<platform::FaultPlan> fault_sweep(long calls) {
    std::vector<platform::FaultPlan> plans;
    for (const bool from_then_on : {false, true})
        for (long n = 1; n <= calls; ++n) {
            platform::FaultPlan plan;
            plan.fail_call = n;
            plan.fail_from_then_on = from_then_on;
            plans.push_back(plan);
        }
    for (const long bytes : {0L, 1L, 400L, 798L}) {
        platform::FaultPlan plan;
        plan.disk_full_after = bytes;
        plans.push_back(plan);
    }
    // The sweep has two plans per file call and four for the full disk, so an operation of 10
    // calls gives 24.
    return plans;
}

std::string describe(const platform::FaultPlan& plan) {
    // Tests whether a limit is set, not its value, so the plan for a disk that is full after 0
    // bytes is still described as such.
    if (plan.disk_full_after) return "disk full after " + std::to_string(*plan.disk_full_after);
    return "call " + std::to_string(plan.fail_call) + (plan.fail_from_then_on ? " on" : "");
}

// A record copied into another catalogue, appended or over the record of its name: whatever call
// fails or wherever the disk fills, that catalogue is as it was or holds the copy, never part of it.
TEST_F(CatalogueTest, AFailedRecordCopyLeavesTheOtherCatalogueAsItWasOrCopied) {
    std::filesystem::create_directory(host("OTHER"));
    write("QUILLPAD.DAT", records({{"TAX", 1}, {"TWO", 3}}));
    const std::string before = records({{"ONE"}, {"TWO"}, {"THREE"}});
    const struct {
        int entry;
        std::string after;
        std::string other;  // "": no catalogue there yet
    } cases[] = {
        {0, before + records({{"TAX", 1}}), before},
        {1, records({{"ONE"}, {"TWO", 3}, {"THREE"}}), before},
        {0, records({{"TAX", 1}}), ""},
    };
    for (const auto& c : cases) {
        auto copy = [&](const platform::FaultPlan* plan) {
            if (c.other.empty()) std::filesystem::remove(host("OTHER/QUILLPAD.DAT"));
            else std::ofstream(host("OTHER/QUILLPAD.DAT"), std::ios::binary) << c.other;
            // The index is loaded before the plan is set, so the faults fall on the copy itself
            // and not on the load.
            CatalogueIndex* index = catalogue_index_load(dir);
            if (index == nullptr) return CatalogueWrite::failed;
            if (plan != nullptr) platform::faults_set(*plan);
            else platform::faults_clear();
            const CatalogueWrite result = catalogue_copy_record(dir, index->entries[c.entry], "C:\\OTHER");
            platform::faults_clear();
            catalogue_index_free(index);
            return result;
        };
        // The copy without faults comes first: it proves the expected bytes before the sweep
        // relies on them.
        ASSERT_EQ(copy(nullptr), CatalogueWrite::ok);
        ASSERT_EQ(harness_read(host("OTHER/QUILLPAD.DAT")), c.after);
        for (const platform::FaultPlan& plan : fault_sweep(platform::faults_call_count())) {
            const CatalogueWrite result = copy(&plan);
            const bool there = std::filesystem::exists(host("OTHER/QUILLPAD.DAT"));
            const std::string now = there ? harness_read(host("OTHER/QUILLPAD.DAT")) : "";
            // The existence check matters in the last case, which starts without a catalogue. An
            // empty file left behind also reads as "", but it is not the state before the copy.
            EXPECT_TRUE(now == c.after || (now == c.other && there == !c.other.empty()))
                << c.entry << ", " << describe(plan) << ": " << now.size() << " bytes";
            // The rule runs one way. A copy reported as ok must be there, while one reported as
            // failed may still have reached the file, for instance when a later call failed.
            EXPECT_TRUE(result == CatalogueWrite::failed || now == c.after) << describe(plan);
        }
    }
}

// Many records copied in a row by one copier, as a copy of many forms does under its locks: the
// same catalogue as copying them one by one (appended, the same record again left alone, a record
// of the same name replaced and appends after it). Under each file call failing, once and from
// then on, every copy that reports ok is in the catalogue and the rest left no trace: the catalogue
// holds whole records only, those it had and copies of the source's, and none is lost.
TEST_F(CatalogueTest, ACopierCopiesManyRecordsAsSingleCopiesWouldAndAFailureLeavesWholeRecords) {
    std::filesystem::create_directory(host("OTHER"));
    write("QUILLPAD.DAT", records({{"ONE", 1}, {"TWO", 2}, {"TAX", 3}, {"PAY", 4}}));
    const std::string before = records({{"ZED"}, {"tax", 9}});
    const std::vector<int> order = {0, 0, 2, 1, 3, 2};  // entries copied, in this order
    // Following the order: ONE is appended and its second copy changes nothing, TAX replaces "tax"
    // in place, TWO and PAY are appended, and the last TAX finds itself already there.
    const std::string after = records({{"ZED"}, {"TAX", 3}, {"ONE", 1}, {"TWO", 2}, {"PAY", 4}});
    // The results come back through a parameter because ASSERT_NE returns without a value and so
    // needs a function that returns void.
    auto run = [&](const platform::FaultPlan* plan, std::vector<CatalogueWrite>& results) {
        std::ofstream(host("OTHER/QUILLPAD.DAT"), std::ios::binary) << before;
        CatalogueIndex* index = catalogue_index_load(dir);
        ASSERT_NE(index, nullptr);
        if (plan != nullptr) platform::faults_set(*plan);
        {
            // The copier lives in a block of its own, so its close and its destructor still run
            // under the fault plan, before the faults are cleared and before the index it copied
            // from is freed. The result of close is dropped because the file's bytes are checked
            // afterwards.
            RecordCopier copier(dir, "C:\\OTHER");
            for (const int i : order) results.push_back(copier.copy(index->entries[i]));
            static_cast<void>(copier.close());
        }
        platform::faults_clear();
        catalogue_index_free(index);
    };
    std::vector<CatalogueWrite> results;
    run(nullptr, results);
    EXPECT_EQ(results, std::vector<CatalogueWrite>(order.size(), CatalogueWrite::ok));
    EXPECT_EQ(harness_read(host("OTHER/QUILLPAD.DAT")), after);
    const long calls = platform::faults_call_count();
    const std::string source = read("QUILLPAD.DAT");
    for (const platform::FaultPlan& plan : fault_sweep(calls)) {
        results.clear();
        run(&plan, results);
        const std::string now = harness_read(host("OTHER/QUILLPAD.DAT"));
        // This has to hold first, or the loop below would cut the file at the wrong places and
        // compare parts of two records.
        ASSERT_EQ(now.size() % 799, 0u) << describe(plan);
        std::set<std::string> held;
        for (std::size_t at = 0; at < now.size(); at += 799) {
            const std::string record = now.substr(at, 799);
            EXPECT_TRUE(before.find(record) != std::string::npos || source.find(record) != std::string::npos)
                << describe(plan) << ": record " << at / 799 << " is no whole record";
            // The first 9 bytes are the stored name. Inserting a name the set already holds
            // reports false, which would mean that a retry after a failure had added a record
            // twice.
            EXPECT_TRUE(held.insert(record.substr(0, 9)).second) << describe(plan) << ": a name twice";
        }
        // No copied record is named ZED, so it must survive each fault plan. The "tax" record is
        // not checked this way because TAX may replace it.
        EXPECT_TRUE(held.count(std::string("ZED\0\0\0\0\0\0", 9))) << describe(plan);
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (results[k] != CatalogueWrite::ok) continue;
            // A copy that reported ok must still be there at the end, even when a later copy by
            // the same copier failed.
            EXPECT_NE(now.find(source.substr(static_cast<std::size_t>(order[k]) * 799, 799)), std::string::npos)
                << describe(plan) << ": copy " << k << " said ok";
        }
    }
}

// Reorganize's new record, on a catalogue of whole records and on one ending in part of a record:
// a failed append leaves the catalogue exactly as it was, and the next try adds the record.
TEST_F(CatalogueTest, AFailedRecordAppendLeavesTheCatalogueExactlyAsItWas) {
    write("TAX.FRM", "one\ntwo\n");
    for (const std::string& tail : {std::string(), std::string("partial")}) {
        const std::string before = records({{"A"}, {"B"}}) + tail;
        auto add = [&](const platform::FaultPlan* plan) {
            write("QUILLPAD.DAT", before);
            if (plan != nullptr) platform::faults_set(*plan);
            else platform::faults_clear();
            const AddResult result = catalogue_add_form(dir, "tax");
            platform::faults_clear();
            return result;
        };
        ASSERT_EQ(add(nullptr), AddResult::added);
        const std::string after = read("QUILLPAD.DAT");
        // The size is the same with and without the partial tail: the new record is written over
        // those 7 bytes and starts at twice the record size.
        ASSERT_EQ(after.size(), 3 * record_size);
        ASSERT_EQ(after.substr(0, 2 * record_size), before.substr(0, 2 * record_size));
        for (const platform::FaultPlan& plan : fault_sweep(platform::faults_call_count())) {
            const AddResult result = add(&plan);
            const std::string now = read("QUILLPAD.DAT");
            EXPECT_TRUE(now == before || now == after) << describe(plan) << ": " << now.size() << " bytes";
            // This is stricter than the rule for copied records: here the result and the file must
            // agree in both directions, so a failed result means that the record was not added.
            EXPECT_EQ(result == AddResult::added, now == after) << describe(plan);
            // Where the record did get in, a second try would be refused as already catalogued, so
            // the retry is checked just for the runs that left the old bytes.
            if (now == after) continue;
            platform::faults_clear();
            EXPECT_EQ(catalogue_add_form(dir, "tax"), AddResult::added) << "the next try, after " << describe(plan);
            EXPECT_EQ(read("QUILLPAD.DAT"), after);
        }
    }
    // Into a directory without a catalogue: a failed append leaves none.
    std::filesystem::remove(form_host("QUILLPAD.DAT"));
    platform::FaultPlan full;
    // The disk fills inside the first record, after the file has been created. The new file has to
    // be removed again, or a catalogue without a whole record would stay.
    full.disk_full_after = 400;
    platform::faults_set(full);
    EXPECT_EQ(catalogue_add_form(dir, "tax"), AddResult::write_failed);
    platform::faults_clear();
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
}

TEST_F(CatalogueTest, RewriteRemovesDecidedRecordsAndKeepsThoseBeyondTheIndex) {
    std::string all;
    for (int i = 0; i < 120; ++i) all += record_bytes({"F" + std::to_string(i)});
    write("QUILLPAD.DAT", all + "tail");
    CatalogueIndex* index = catalogue_index_load(dir);
    ASSERT_NE(index, nullptr);
    // The rewrite asks about processed entries and copies the others without a question, so the
    // callback is called for F3 and F5 alone.
    index->entries[3].processed = index->entries[5].processed = 1;
    std::vector<std::string> asked;
    EXPECT_EQ(catalogue_rewrite(dir, *index, [&](const CatalogueIndexEntry& e) {
                  asked.push_back(std::string(e.name, 8));
                  return e.offset == 3 * 799 ? RewriteDecision::remove : RewriteDecision::keep;
              }), RewriteResult::done);
    catalogue_index_free(index);
    EXPECT_EQ(asked, (std::vector<std::string>{"F3      ", "F5      "}));
    // Just the fourth record is gone. Records 100 to 119 have no index entry and still have to be
    // carried over, while the four bytes of "tail" are no record and are dropped.
    EXPECT_EQ(read("QUILLPAD.DAT"), all.substr(0, 3 * 799) + all.substr(4 * 799));
    EXPECT_EQ(platform::testing::scratch_files_left(), 0);
}

TEST_F(CatalogueTest, StoppedOrFailedRewriteLeavesTheCatalogueAsItWas) {
    const std::string all = records({{"A"}, {"B"}, {"C"}});
    write("QUILLPAD.DAT", all);
    write("qptrn.$$$", "TAGS\n@@@@@@@@");
    CatalogueIndex* index = catalogue_index_load(dir);
    ASSERT_NE(index, nullptr);
    index->entries[0].processed = index->entries[2].processed = 1;
    int asked = 0;
    EXPECT_EQ(catalogue_rewrite(dir, *index, [&](const CatalogueIndexEntry&) {
                  // The first question allows the removal of A, and the second, about C, stops the
                  // rewrite. The removal already agreed to must then have no effect either.
                  return ++asked == 1 ? RewriteDecision::remove : RewriteDecision::stop;
              }), RewriteResult::stopped);
    EXPECT_EQ(read("QUILLPAD.DAT"), all);

    // One pass refuses a rename and the other the creation of a file. Both must report failure,
    // keep the three records and leave no scratch file.
    for (bool rename_fails : {false, true}) {
        platform::FaultPlan plan;
        (rename_fails ? plan.fail_rename : plan.fail_create) = true;
        platform::faults_set(plan);
        EXPECT_EQ(catalogue_rewrite(dir, *index, [](const CatalogueIndexEntry&) { return RewriteDecision::remove; }),
                  RewriteResult::failed);
        platform::faults_clear();
        EXPECT_EQ(read("QUILLPAD.DAT"), all);
    }
    catalogue_index_free(index);
    EXPECT_EQ(platform::testing::scratch_files_left(), 0);
    EXPECT_EQ(read("qptrn.$$$"), "TAGS\n@@@@@@@@") << "the tag list is not the rewrite's scratch file";
}

TEST_F(CatalogueTest, RewriteThatRemovesEveryRecordLeavesNoCatalogue) {
    write("QUILLPAD.DAT", records({{"A"}, {"B"}}));
    CatalogueIndex* index = catalogue_index_load(dir);
    ASSERT_NE(index, nullptr);
    index->entries[0].processed = index->entries[1].processed = 1;
    EXPECT_EQ(catalogue_rewrite(dir, *index, [](const CatalogueIndexEntry&) { return RewriteDecision::remove; }),
              RewriteResult::done);
    catalogue_index_free(index);
    // With no record left the file itself goes, so no catalogue of zero bytes stays behind.
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
}

// Each change of a catalogue killed at each of its file calls, then made again as the user would:
// the catalogue is as it was or as changed (never part of either), and the next try leaves it as
// changed. Reorganize's new record (appended, and through a rewrite behind a partial record), a
// category change, a record copied over one of its name in another catalogue, and the rewrite
// without a deleted form's record.
TEST_F(CatalogueTest, KilledAtEachFileCallTheNextTryLeavesTheChange) {
    write("TAX.FRM", "one\ntwo\n");
    std::filesystem::create_directory(host("OTHER"));
    CategoryTexts texts;
    texts.fill("");
    texts[0] = "Taxes";
    auto copy_tax = [&] {
        // The index is loaded inside the change, so the kill can also fall on one of the calls
        // that load it.
        CatalogueIndex* index = catalogue_index_load(dir);
        if (index == nullptr) return;
        static_cast<void>(catalogue_copy_record(dir, index->entries[0], "C:\\OTHER"));
        catalogue_index_free(index);
    };
    auto delete_b = [&] {
        CatalogueIndex* index = catalogue_index_load(dir);
        if (index == nullptr) return;
        // On the next try B may already be gone, if the kill came after the change was complete.
        // Nothing is marked then, and the rewrite leaves the catalogue as it is.
        if (CatalogueIndexEntry* b = catalogue_index_find(*index, "B")) b->processed = 1;
        static_cast<void>(
            catalogue_rewrite(dir, *index, [](const CatalogueIndexEntry&) { return RewriteDecision::remove; }));
        catalogue_index_free(index);
    };
    const struct {
        const char* what;
        std::string catalogue, other;  // what the forms directory's and OTHER's catalogues hold first
        std::string checked;           // the catalogue the change writes
        std::function<void()> change;
    } cases[] = {
        {"reorganize", records({{"A"}, {"B"}}), "", form_host("QUILLPAD.DAT"),
         [&] { static_cast<void>(catalogue_add_form(dir, "tax")); }},
        {"reorganize behind a partial record", records({{"A"}}) + "partial", "", form_host("QUILLPAD.DAT"),
         [&] { static_cast<void>(catalogue_add_form(dir, "tax")); }},
        {"categories", records({{"A"}, {"TAX"}}), "", form_host("QUILLPAD.DAT"),
         [&] { static_cast<void>(catalogue_set_categories(dir, "TAX", texts)); }},
        {"copy over a record of the name", records({{"TAX", 1}}), records({{"ONE"}, {"tax", 4}}),
         host("OTHER/QUILLPAD.DAT"), copy_tax},
        {"rewrite without a record", records({{"A"}, {"B"}, {"C"}}), "", form_host("QUILLPAD.DAT"), delete_b},
    };
    for (const auto& c : cases) {
        auto prepare = [&] {
            write("QUILLPAD.DAT", c.catalogue);
            std::ofstream(host("OTHER/QUILLPAD.DAT"), std::ios::binary) << c.other;
        };
        prepare();
        const std::string before = harness_read(c.checked);
        // An empty plan makes nothing fail. This run gives the expected bytes and the number of
        // file calls at which to kill the later runs.
        platform::faults_set({});
        c.change();
        const long calls = platform::faults_call_count();
        platform::faults_clear();
        const std::string after = harness_read(c.checked);
        // A change that did nothing would make the old and new bytes equal, and the checks in the
        // loop below would then pass without testing anything.
        ASSERT_NE(after, before) << c.what;
        for (long n = 1; n <= calls; ++n) {
            const std::string where = std::string(c.what) + ", killed at call " + std::to_string(n);
            prepare();
            // The kill point stays within the number of calls the plain run made, so the run is
            // expected to be cut short each time.
            EXPECT_TRUE(pt::run_killed_at(n, c.change)) << where;
            const std::string now = harness_read(c.checked);
            EXPECT_TRUE(now == before || now == after) << where << ": " << now.size() << " bytes";
            // The catalogue is not prepared again here: the next try starts from whatever the
            // killed run left on the disk, as it would for a user.
            c.change();
            EXPECT_EQ(harness_read(c.checked), after) << "the next try, " << where;
        }
    }
}

TEST_F(CatalogueTest, EveryFailedFileCallLeavesTheOldOrTheNewCatalogue) {
    const std::string before = records({{"A"}, {"B"}, {"C"}});
    const std::string after = records({{"A"}, {"C"}});
    auto rewrite = [&] {
        // The load is part of the faulted run, so a failing call can already stop it there. The
        // catalogue is untouched in that case, which the check accepts as the old one.
        CatalogueIndex* index = catalogue_index_load(dir);
        if (index == nullptr) return;
        index->entries[1].processed = 1;
        // Stopped by a fault: the catalogue's bytes are what is checked.
        static_cast<void>(
            catalogue_rewrite(dir, *index, [](const CatalogueIndexEntry&) { return RewriteDecision::remove; }));
        catalogue_index_free(index);
    };
    write("QUILLPAD.DAT", before);
    platform::faults_clear();
    rewrite();
    const long calls = platform::faults_call_count();
    // With a count of 0 the loops below would not run at all, and the test would pass without
    // having checked a failure.
    ASSERT_GT(calls, 0);
    for (bool from_then_on : {false, true}) {
        for (long n = 1; n <= calls; ++n) {
            // An earlier run may have completed the rewrite, so the three records are put back
            // each time, before the next plan is set.
            write("QUILLPAD.DAT", before);
            platform::FaultPlan plan;
            plan.fail_call = n;
            plan.fail_from_then_on = from_then_on;
            platform::faults_set(plan);
            rewrite();
            platform::faults_clear();
            const std::string now = read("QUILLPAD.DAT");
            EXPECT_TRUE(now == before || now == after) << "call " << n << (from_then_on ? " on" : "");
            // A scratch file can stay only when its own removal failed too.
            EXPECT_TRUE(from_then_on || platform::testing::scratch_files_left() == 0) << "call " << n;
        }
    }
}
