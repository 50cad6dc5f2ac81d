// The reconciliation of catalogue and disk, and the rows of the forms list.
#include <map>
#include <random>

#include "common/text.h"
#include "fixture.h"
#include "platform/dos_rewrite.h"
#include "platform/faults.h"
#include "screen/keys.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/form_list.h"
#include "suite/catalogue/list_rows.h"
#include "suite/catalogue/list_window.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace {

class FormsListTest : public CatalogueTest {
protected:
    // This body runs before the base class destroys its environment, so the list is released while
    // the test platform still exists.
    ~FormsListTest() override { forms_release(list); }

    // name -> status, record number
    std::map<std::string, std::pair<int, int>> load(const std::string& filter = "ANY") {
        settings.directory = dir;
        settings.filter = filter;
        forms_load(settings, list);
        std::map<std::string, std::pair<int, int>> got;
        for (FormEntry* e = list.first; e != nullptr; e = e->next) got[e->name] = {e->status, e->record};
        return got;
    }

    // Input and output at once: forms_load reads the directory and filter from here and writes
    // back the form count and the file pattern.
    ListSettings settings;
    FormList list;
};

using Got = std::map<std::string, std::pair<int, int>>;

}  // namespace

TEST_F(FormsListTest, CatalogueAndDiskAreReconciledIntoThreeGroups) {
    write("QUILLPAD.DAT", records({{"P       "}, {"R"}, {"..\\X"}}));
    write("p.frm", "12345");
    write("Q.FRM", "1");
    write("X.FRM", "");
    write("Q.TAB", "");
    write("NOTES.TXT", "");
    EXPECT_EQ(load(), (Got{{"P       ", {15, 0}}, {"R", {75, 1}}, {"..\\X", {75, 2}}, {"Q       ", {45, 0}},
                           {"X       ", {45, 0}}}));
    EXPECT_TRUE(list.group_both && list.group_disk_only && list.group_catalogue_only);
    EXPECT_EQ(settings.form_count, 5);
    EXPECT_EQ(list.first->size, 5);
    EXPECT_NE(list.catalogue, nullptr) << "kept open for the rows";
}

// The nine characters fill the name field and leave no room for a NUL. Cutting the name to eight
// would wrongly pair it with KEEPKEEP.FRM, giving one entry of status 15 instead of these two.
TEST_F(FormsListTest, ANameWithoutItsNulIsNotTheFormOfItsFirstEightCharacters) {
    write("QUILLPAD.DAT", records({{"KEEPKEEPX"}}));
    write("KEEPKEEP.FRM", "");
    EXPECT_EQ(load(), (Got{{"KEEPKEEPX", {75, 0}}, {"KEEPKEEP", {45, 0}}}));
}

// A record number held in 16 bits would wrap, 65536 to 0 and 65537 to 1, and the rows would show
// R0 and R1 in place of ZHIGH and ZTOP.
TEST_F(FormsListTest, RowsPastRecord65535ShowTheirOwnRecords) {
    // Records 0 to 3 and 65,536 and 65,537 named, the ones between all zeros (a sparse file).
    const long records_in_file = 65538;
    write("QUILLPAD.DAT", records({{"R0"}, {"R1"}, {"R2"}, {"R3"}}));
    std::filesystem::resize_file(form_host("QUILLPAD.DAT"), records_in_file * 799);
    {
        // Opening for both input and output keeps the existing contents, where output alone would
        // truncate the file. The block closes the stream, so the two records are written out
        // before the load.
        std::fstream f(form_host("QUILLPAD.DAT"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(65536L * 799);
        f << records({{"ZHIGH", 1}, {"ZTOP", 2}});
    }
    EXPECT_EQ(load("Z*"), (Got{{"ZHIGH", {75, 65536}}, {"ZTOP", {75, 65537}}}));
    list_build_rows(list, settings);
    std::vector<std::string> shown;
    // Position 3 is where the name column starts. The 14 characters are eight of name, one border
    // and five of page size. These names carry no padding in the record and so stand
    // right-aligned.
    for (int i = 0; i < list.row_count; ++i)
        if (list.rows[i].entry != nullptr) shown.push_back(list_row_text(list, i).substr(3, 14));
    EXPECT_EQ(shown, (std::vector<std::string>{"   ZHIGH\xB3" "8\xABx11", "    ZTOP\xB3" "11x8\xAB"}));
}

// The file's mode grants no write permission, yet the record must still be paired with P.FRM. If
// the catalogue were given up, P would appear as a disk-only form with status 45.
TEST_F(FormsListTest, AReadOnlyCatalogueStillLists) {
    write("QUILLPAD.DAT", records({{"P"}}));
    write("P.FRM", "");
    std::filesystem::permissions(form_host("QUILLPAD.DAT"), std::filesystem::perms::owner_read);
    EXPECT_EQ(load(), (Got{{"P", {15, 0}}}));
}

// The record number is the position in the file, not among the matches: Q stays 1 although it is
// the only record selected. Record Q and QA.FRM both pass the filter but are different names, so
// no entry belongs to both sides. Blanks around ANY make no difference.
TEST_F(FormsListTest, FilterSelectsRecordsByNameAndFilesByPattern) {
    write("QUILLPAD.DAT", records({{"P"}, {"Q"}, {"R"}}));
    write("QA.FRM", "");
    write("PA.FRM", "");
    EXPECT_EQ(load("Q*"), (Got{{"Q", {75, 1}}, {"QA      ", {45, 0}}}));
    EXPECT_EQ(settings.pattern, "Q*.FRM");
    EXPECT_FALSE(list.group_both);
    EXPECT_EQ(load(" ANY "), (Got{{"P", {75, 0}}, {"Q", {75, 1}}, {"R", {75, 2}}, {"QA      ", {45, 0}},
                                 {"PA      ", {45, 0}}}));
}

TEST_F(FormsListTest, AnEmptyCatalogueIsDeletedAndTheFormsShowOnDiskOnly) {
    write("QUILLPAD.DAT", "");
    write("A.FRM", "", local(2001, 1, 3));
    EXPECT_EQ(load(), (Got{{"A       ", {45, 0}}}));
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
    // The date is a number built as YYMMDD, so January 3, 2001 is 01 01 03, which without its
    // leading zero is 10103.
    EXPECT_EQ(list.first->date, 10103);
    EXPECT_EQ(list.catalogue, nullptr);
}

TEST_F(FormsListTest, MemoryRunningOutKeepsTheEntriesMadeSoFar) {
    write("QUILLPAD.DAT", records({{"A"}, {"B"}, {"C"}}));
    settings.directory = dir;
    // The refusal surrounds forms_load alone. Going through load() would put the building of its
    // map under the refusal too. Of the three records, the first two remain as entries.
    pt::memory_refuse(3, true);
    forms_load(settings, list);
    pt::memory_refuse(0);
    EXPECT_EQ(settings.form_count, 2);
}

// B has only a TAB and counts 1, C has both and counts 2 with its tab file in lower case, and D
// has a LST without a TAB and counts 0.
TEST_F(FormsListTest, CompanionsNeedATabForTheLst) {
    write("A.FRM", "");
    write("B.FRM", "");
    write("B.TAB", "");
    write("C.FRM", "");
    write("c.tab", "");
    write("C.LST", "");
    write("D.FRM", "");
    write("D.LST", "");
    const std::pair<const char*, int> cases[] = {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 0}};
    for (const auto& [name, n] : cases) EXPECT_EQ(form_companions(dir + name + ".FRM"), n) << name;
}

TEST_F(FormsListTest, RowsAreGroupedAndSortedByDate) {
    write("QUILLPAD.DAT", records({{"NEW"}, {"OLD"}, {"GONE"}}));
    // Dates created: NEW 95/01/01, OLD 93/06/30 (written over the fixture's default).
    std::string cat = read("QUILLPAD.DAT");
    // The created date occupies eight bytes at offset 71, and the second record's copy starts at
    // 799 + 71 = 870. The replacements have the same length, so later offsets do not move. Both
    // changed dates stay equal, which leaves the created date to put OLD before NEW.
    cat.replace(71, 8, "95/01/01");
    cat.replace(799 + 71, 8, "93/06/30");
    write("QUILLPAD.DAT", cat);
    write("NEW.FRM", "");
    write("OLD.FRM", "");
    write("DISK.FRM", "");
    settings.sort_key = "DATE";
    load();
    list_build_rows(list, settings);
    // Four forms and 18 frame rows: three groups with four heading rows and one closing row make
    // 15, then come two rows between groups and the bottom line. Row statuses ascend, so forms of
    // status 15, 45 and 75 fall between the headings (10, 40, 70) and closing rows (20, 50, 80) of
    // their group.
    ASSERT_EQ(list.row_count, 4 + 18);
    std::vector<std::string> got;
    for (int i = 0; i < list.row_count; ++i) {
        const ListRow& r = list.rows[i];
        got.push_back(std::to_string(r.status) + (r.entry ? std::string(" ") + r.entry->name : ""));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"10", "10", "10", "10", "15 OLD", "15 NEW", "20", "30", "40", "40",
                                             "40", "40", "45 DISK    ", "50", "60", "70", "70", "70", "70",
                                             "75 GONE", "80", "90"}));
    EXPECT_EQ(*list.rows[0].text, "Forms on Disk (.FRM) and in Organizer (.DAT) File       ");
    EXPECT_EQ(*list.rows[1].text, "\xC4\xC4\xC2" + std::string(8, '\xC4') + "\xC2" + std::string(5, '\xC4') +
                                      "\xC2\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC2" + std::string(5, '\xC4') + "\xC2" +
                                      std::string(8, '\xC4') + "\xC2" + std::string(8, '\xC4') + "\xC2" +
                                      std::string(6, '\xC4'));
    // The literals are split because a hex escape takes in every hex digit that follows: "\xB3CPI"
    // would read the C as part of the number.
    EXPECT_EQ(*list.rows[2].text, " \xFB\xB3 Name   \xB3Page \xB3" "CPI\xB3LPI\xB3" "ATMDP\xB3" "Created \xB3" "Changed \xB3Size  ");
    EXPECT_EQ(*list.rows[7].text, std::string(56, ' '));
    EXPECT_EQ(*list.rows[8].text, "Forms on Disk (.FRM) and not in Organizer (.DAT) File   ");
    EXPECT_EQ(*list.rows[15].text, "Forms in Organizer (.DAT) File and not on Disk (.FRM)   ");
    EXPECT_EQ(*list.rows[21].text, " " + std::string(19, '\xDF') + " Bottom of List " + std::string(19, '\xDF') + " ");
    for (int i = 0; i < list.row_count; ++i)
        if (list.rows[i].text) {
            EXPECT_EQ(list.rows[i].text->size(), 56u) << i;
        }
}

TEST_F(FormsListTest, OnlyFormsOnDiskStartWithTheirGroupTitle) {
    write("A.FRM", "");
    load();
    list_build_rows(list, settings);
    ASSERT_EQ(list.row_count, 1 + 7);
    EXPECT_EQ(*list.rows[0].text, "Forms on Disk (.FRM) and not in Organizer (.DAT) File   ");
    // The destructor releases this same list again, so forms_release must leave it in a state that
    // a second call can take.
    forms_release(list);
    EXPECT_EQ(list.rows, nullptr);
}

// The panel's figures are those of the forms directory's file system, which need not be the one
// of its drive's current directory.
TEST_F(FormsListTest, TheDiskFiguresAreThoseOfTheFormsDirectory) {
    platform::FaultPlan plan;
    plan.small_disk = platform::FaultPlan::SmallDisk{host("FORMS"), 360 * 1024, 200 * 1024};
    platform::faults_set(plan);
    for (const std::string& d : {dir, std::string("C:\\FORMS\\GONE\\")}) {
        settings.directory = d;
        refresh_disk_figures(settings);
        EXPECT_EQ(settings.disk_size, 360u * 1024) << d;
        EXPECT_EQ(settings.free, 200u * 1024) << d;
    }
    settings.directory = "C:\\";
    refresh_disk_figures(settings);
    EXPECT_NE(settings.disk_size, 360u * 1024);
    // The plan is set outside the fixture's own members, so it is cleared here rather than left
    // for later tests.
    platform::faults_clear();
}

// Keys are eight characters wide and made to compare as text. A page size is right-aligned, so 3
// comes before 12 because a blank is below a digit; a date is filled with zeros. UNSORTED gives
// the same blank key to any entry.
TEST(ListRowsTest, SortKeysOfEachSortChoice) {
    FormEntry e;
    std::memcpy(e.name, "TAX", 4);
    e.page_size = 3;
    e.date = 50103;
    std::memcpy(e.category, "Invoices", 9);
    const std::pair<const char*, const char*> cases[] = {{"NAME", "TAX     "},     {"PAGE", "       3"},
                                                        {"DATE", "00050103"},     {"CATEGORY", "Invoices"},
                                                        {"UNSORTED", "        "}};
    for (const auto& [key, expected] : cases) EXPECT_EQ(row_sort_key(e, key), expected) << key;
    e.page_size = -12;
    // Only three bytes are overwritten, so "oices" remains behind the new NUL. The expected key
    // shows that copying stops at the NUL and pads with blanks.
    std::memcpy(e.category, "AB", 3);
    EXPECT_EQ(row_sort_key(e, "PAGE"), "     -12");
    EXPECT_EQ(row_sort_key(e, "CATEGORY"), "AB      ");
}

TEST(ListRowsTest, RowTextsStandInTheirColumns) {
    FormEntry disk;
    std::memcpy(disk.name, "ABC     ", 9);
    disk.date = 941225;
    disk.size = 1234;
    // Without a record head, the page, option and created columns are blank and CPI and LPI show
    // 0. The changed column then takes the entry's own date, 941225 becoming 12/25/94.
    EXPECT_EQ(form_row_text(disk, nullptr, false),
              "  \xB3" "ABC     \xB3     \xB3" "0  \xB3" "0  \xB3     \xB3        \xB3" "12/25/94\xB3" "1234  ");

    FormEntry cat;
    cat.fields = 1;
    cat.custom_tabs = 1;
    cat.size = 65535;
    CatalogueHead head;
    CatalogueRecord r = record_new("invoice", 0, 0, "94/12/01", "95/01/02");
    record_put_int16(r.bytes, record_page_at, 1);
    record_put_int16(r.bytes, record_cpi_at, 12);
    record_put_int16(r.bytes, record_lpi_at, 8);
    record_put_int16(r.bytes, record_options_at, option_p | option_d);
    std::memcpy(head.bytes, r.bytes, sizeof head.bytes);
    // The first two stars come from the entry's fields and custom_tabs, the last two from the
    // record's option bits; the empty middle one is option_m. The true argument puts the check
    // mark in front.
    EXPECT_EQ(form_row_text(cat, &head, true),
              " \xFB\xB3INVOICE \xB3" "8\xABx11\xB3" "12 \xB3" "8  \xB3** **\xB3" "12/01/94\xB3" "01/02/95\xB3" "65535 ");

    // Damaged: a page size of 9, numbers too wide, a name with a control byte and no NUL.
    record_put_int16(r.bytes, record_page_at, 9);
    record_put_int16(r.bytes, record_cpi_at, -1234);
    record_put_int16(r.bytes, record_options_at, option_m);
    std::memcpy(r.bytes, "AB\x07" "DEFGHI", 9);
    std::memcpy(head.bytes, r.bytes, sizeof head.bytes);
    cat.fields = cat.custom_tabs = 0;
    // Each value is held to its column: page size 9 shows as "Cust.", -1234 is cut to "-12", and
    // the name loses its ninth character while its control byte becomes a blank.
    EXPECT_EQ(form_row_text(cat, &head, false), "  \xB3" "AB DEFGH\xB3" "Cust.\xB3-12\xB3" "8  \xB3  *  \xB3" "12/01/94\xB3" "01/02/95\xB3" "65535 ");
}

TEST_F(FormsListTest, DamagedCataloguesListWithoutReadingPastARecord) {
    // Random bytes as records (every name, number, date and field damaged), an odd length.
    std::mt19937 random(12);
    // With this file and 30 whole records the count must be 31; the 17 odd bytes at the end make
    // no entry. The fixed seed repeats the same bytes on every run.
    write("A.FRM", "");
    for (int round = 0; round < 20; ++round) {
        std::string bytes(799 * 30 + 17, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        write("QUILLPAD.DAT", bytes);
        for (const char* key : {"NAME", "PAGE", "DATE", "CATEGORY", "UNSORTED"}) {
            settings.sort_key = key;
            load();
            ASSERT_EQ(settings.form_count, 31);
            list_build_rows(list, settings);
            for (int i = 0; i < list.row_count; ++i) {
                const ListRow& r = list.rows[i];
                if (r.entry == nullptr) continue;
                CatalogueHead head;
                // A disk-only entry carries record number 0 without owning that record, so reading
                // it would show another form's data. A failed read likewise passes a null head.
                const bool read = r.status != status_disk_only && catalogue_read_head(list.catalogue, r.entry->record, head);
                const std::string text = form_row_text(*r.entry, read ? &head : nullptr, false);
                ASSERT_EQ(text.size(), 56u);
                for (std::size_t at : {2u, 11u, 17u, 21u, 25u, 31u, 40u, 49u}) EXPECT_EQ(text[at], '\xB3');
                // The unsigned type matters: where char is signed, the border byte \xB3 would be
                // negative and fail the comparison.
                for (unsigned char c : text) EXPECT_GE(c, 32) << "no control byte reaches the screen";
            }
        }
        EXPECT_EQ(read("QUILLPAD.DAT"), bytes) << "nothing rewritten";
    }
}

// Surrounding blanks and lower case are accepted. Paths, drive prefixes, inner blanks, dots,
// control bytes, empty names, names over eight characters and the DOS device NUL are refused.
TEST_F(FormsListTest, ANameThatIsNoPlainFormNameIsNeverLookedUp) {
    const std::pair<const char*, bool> names[] = {
        {"TAX", true}, {" tax  ", true}, {"A1_$~", true}, {"..\\X", false}, {"C:X", false}, {"A B", false},
        {"A.B", false}, {"", false}, {"NUL", false}, {"AB\x01", false}, {"ABCDEFGHI", false},
    };
    for (const auto& [name, plain] : names) EXPECT_EQ(form_name_is_plain(name), plain) << name;
}

TEST_F(FormsListTest, ACatalogueChangedUnderTheListIsReadAgainBeforeEnterActsOnARow) {
    write("QUILLPAD.DAT", records({{"A"}, {"B"}, {"C"}}));
    for (const char* f : {"A.FRM", "B.FRM", "C.FRM"}) write(f, "form");
    load();
    list_build_rows(list, settings);
    list_home(list);
    list_down(list);
    list_down(list);
    std::vector<std::pair<std::string, long>> acted;
    BrowseActions actions;
    actions.enter = [&](FormList&, FormEntry& e) {
        acted.emplace_back(copy_upper_trim(e.name), e.record);
        return 0;
    };
    auto enter_then_esc = [&] {
        // The keys are queued before browsing starts; Esc ends the call after Enter has acted, and
        // the selected row carries over to the next call.
        push_keys({key_enter, key_esc});
        list_browse(list, browse_update_categories, actions);
    };
    enter_then_esc();
    EXPECT_EQ(acted, (std::vector<std::pair<std::string, long>>{{"C", 2}}));

    // Another user removes A: C is record 1 now, and Enter acts on it there.
    write("QUILLPAD.DAT", records({{"B"}, {"C"}}));
    enter_then_esc();
    EXPECT_EQ(acted.back(), (std::pair<std::string, long>{"C", 1}));
    // Another user deletes C: Enter on its row acts on nothing, and the list no longer shows it.
    const std::string only_b = records({{"B"}});
    ASSERT_TRUE(platform::file_rewrite(catalogue_path(dir), {only_b.data(), only_b.size()}));
    // The form file goes as well, since C would otherwise still exist as a disk-only form. A.FRM
    // was never removed, which is why the final load lists A with status 45.
    std::filesystem::remove(form_host("C.FRM"));
    enter_then_esc();
    EXPECT_EQ(acted.size(), 2u);
    EXPECT_EQ(load(), (Got{{"A       ", {45, 0}}, {"B", {15, 0}}}));
}
