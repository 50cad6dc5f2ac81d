// Directory search, 8.3 names and wildcards, packed dates.
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/detail/files.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

namespace {
std::vector<std::string> find_all(const std::string& pattern, uint8_t attributes = 0) {
    std::vector<std::string> names;
    FindData f;
    for (int r = find_first(pattern, attributes, f); r == 0; r = find_next(f)) names.push_back(f.name);
    return names;
}
using Names = std::vector<std::string>;
}  // namespace

TEST(DosNames, WildcardsMatchAsDosDoes) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"TAXES.FRM", "*.*", true},     {"TAXES", "*.*", true},       {"TAXES.FRM", "*.FRM", true},
        {"TAXES.FRM", "*.frm", true},   {"TAXES.TAB", "*.FRM", false}, {"TAXES", "*", true},
        {"TAXES.FRM", "*", false},      {"TAXES.FRM", "TAX*.*", true}, {"TAXES.FRM", "T?XES.FRM", true},
        {"TAXES.FRM", "T?X.FRM", false}, {"A.B", "A*.?", true},         {"A", "A*.?", true},
        {"AB.CD", "A*.?", false},       {"ABC", "A?C", true},          {"AC", "A?C", false},
        {"AC", "A??", true},            {"TAXES.FRM", "*ES.FRM", true}, // text after "*" is ignored
        {"QPTRN.$$$", "*.$$$", true},   {"LONGNAMEX.TXT", "LONGNAME.TXT", true},
    };
    for (const auto& k : cases) EXPECT_EQ(dos_name_matches(k.name, k.pattern), k.match) << k.name << " " << k.pattern;
}

TEST(DosNames, ValidEightDotThreeNames) {
    for (const char* ok : {"A", "README.TXT", "qptrn.$$$", "x-1_2.a", "12345678.123", "{A}~!.#"})
        EXPECT_TRUE(is_valid_83_name(ok)) << ok;
    for (const char* bad : {"", ".hidden", "toolongname.txt", "a.long", "two.dots.x", "sp ace", "trail.",
                            "a+b", "a,b", "a;b", "a=b", "a[1]", "caf\xc3\xa9"})
        EXPECT_FALSE(is_valid_83_name(bad)) << bad;
}

TEST(DosDates, PackedAtTheBoundaries) {
    auto local = [](int y, int mo, int d, int h, int mi, int s) {
        struct tm tm {};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        tm.tm_isdst = -1;
        return static_cast<long long>(std::mktime(&tm));
    };
    struct Case {
        long long t;
        uint16_t date, time;
    } cases[] = {
        {local(1980, 1, 1, 0, 0, 0), 0x0021, 0x0000},
        {local(1979, 12, 31, 23, 59, 59), 0x0021, 0x0000},  // before 1980: clamped
        {0, 0x0021, 0x0000},
        {local(2001, 1, 3, 13, 7, 43), ((2001 - 1980) << 9) | (1 << 5) | 3, (13 << 11) | (7 << 5) | 21},
        {local(2107, 12, 31, 23, 59, 58), 0xFF9F, 0xBF7D},
        {local(2108, 1, 1, 0, 0, 0), 0xFF9F, 0xBF7D},        // after 2107: clamped
        {local(1999, 12, 31, 23, 59, 59), (19 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
        {local(2000, 2, 29, 12, 0, 1), (20 << 9) | (2 << 5) | 29, (12 << 11)},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(pack_dos_date(k.t), k.date) << k.t;
        EXPECT_EQ(pack_dos_time(k.t), k.time) << k.t;
    }
    long long t = local(2001, 1, 3, 13, 7, 42);
    EXPECT_EQ(unpack_dos_time(pack_dos_date(t), pack_dos_time(t)), t);
}

TEST_F(FilesTest, FindReportsDosVisibleNamesSorted) {
    for (const char* n : {"zeta.frm", "Alpha.FRM", "ALPHA.frm", "beta.tab", "long_name.frm", ".hidden.frm",
                          "two.dots.frm", "Gamma.Frm"})
        write_file(c(n), n);
    ::mkdir(c("Sub.frm").c_str(), 0777);
    EXPECT_EQ(find_all("*.FRM"), (Names{"ALPHA.FRM", "GAMMA.FRM", "ZETA.FRM"}));
    EXPECT_EQ(find_all("*.frm", attr_directory), (Names{"ALPHA.FRM", "GAMMA.FRM", "SUB.FRM", "ZETA.FRM"}));
    EXPECT_EQ(find_all("C:\\*.*"), (Names{"ALPHA.FRM", "BETA.TAB", "GAMMA.FRM", "ZETA.FRM"}));
    // The twin listed is the one a lookup of the listed name opens.
    EXPECT_EQ(resolve_path("ALPHA.FRM").value_or(""), c("ALPHA.frm"));
    FindData f;
    ASSERT_EQ(find_first("alpha.frm", 0, f), 0);
    EXPECT_EQ(f.size, 9u);
    EXPECT_EQ(f.attributes & attr_directory, 0);
    EXPECT_EQ(find_first("*.XYZ", 0, f), err_no_more_files);
    EXPECT_EQ(find_first("\\NODIR\\*.*", 0, f), err_path_not_found);
}

TEST_F(FilesTest, FindSubdirectoryDotsLabelAndSnapshot) {
    ::mkdir(c("forms").c_str(), 0777);
    write_file(c("forms/a.frm"), "a");
    write_file(c("forms/b.frm"), "b");
    EXPECT_EQ(find_all("FORMS\\*.*", attr_directory), (Names{".", "..", "A.FRM", "B.FRM"}));
    EXPECT_EQ(find_all("FORMS\\*.*"), (Names{"A.FRM", "B.FRM"}));
    EXPECT_EQ(find_all("*.*", attr_directory), (Names{"FORMS"})) << "no dots at the root";
    Names label = find_all("C:\\*.*", attr_volume);
    ASSERT_EQ(label.size(), 1u);
    FindData f;
    ASSERT_EQ(find_first("C:\\*.*", attr_volume, f), 0);
    EXPECT_EQ(f.attributes, attr_volume);
    EXPECT_EQ(find_all("FORMS\\*.*", attr_volume), Names{}) << "a label only at the root";

    // The search goes on over the snapshot taken at find-first.
    ASSERT_EQ(find_first("forms\\*.frm", 0, f), 0);
    EXPECT_EQ(f.name, "A.FRM");
    ASSERT_EQ(file_delete("FORMS\\B.FRM"), 0);
    write_file(c("forms/c.frm"), "c");
    ASSERT_EQ(find_next(f), 0);
    EXPECT_EQ(f.name, "B.FRM");
    EXPECT_EQ(find_next(f), err_no_more_files);
    EXPECT_EQ(find_all("forms\\*.frm"), (Names{"A.FRM", "C.FRM"})) << "each search reads the directory again";
}

TEST_F(FilesTest, ListingAndOpenAgreeOnEveryTwin) {
    // Groups of host names that differ only in case, each spelling with its own length: whatever
    // a search reports under a name is what an open of that name reads, in a directory reached
    // through twin directories too.
    ::mkdir(c("forms").c_str(), 0777);
    ::mkdir(c("Forms").c_str(), 0777);
    const std::vector<std::vector<std::string>> groups = {
        {"ab.txt", "Ab.txt", "aB.txt"},  // no upper-case spelling: the byte-wise first
        {"cd.txt", "CD.TXT"},            // the upper-case spelling
        {"eF.tXt", "Ef.Txt"},
        {"gh.txt"},
    };
    for (const char* dir : {"forms", "Forms"}) {
        std::size_t len = 1;
        for (const auto& group : groups)
            for (const auto& n : group) write_file(c(std::string(dir) + "/" + n), std::string(len++, 'x'));
    }
    FindData f;
    int found = 0;
    for (int r = find_first("FORMS\\*.TXT", 0, f); r == 0; r = find_next(f), ++found) {
        int h = file_open("FORMS\\" + f.name, open_read);
        ASSERT_GE(h, 5) << f.name;
        EXPECT_EQ(file_length(h), static_cast<long>(f.size)) << f.name;
        EXPECT_EQ(file_close(h), 0);
        EXPECT_EQ(read_file(resolve_path("forms\\" + f.name).value_or("?")).size(), f.size) << f.name;
    }
    EXPECT_EQ(found, 4);
    // The chosen spellings: the twin directory "Forms" sorts first; "Ab.txt" and "CD.TXT" win.
    EXPECT_EQ(resolve_path("FORMS\\AB.TXT").value_or(""), c("Forms/Ab.txt"));
    EXPECT_EQ(resolve_path("FORMS\\CD.TXT").value_or(""), c("Forms/CD.TXT"));
    EXPECT_EQ(resolve_path("FORMS\\EF.TXT").value_or(""), c("Forms/Ef.Txt"));
    // Creating over a listed name rewrites that file, and no new spelling appears.
    int h = file_create("FORMS\\ef.TXT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(read_file(c("Forms/Ef.Txt")), "");
    EXPECT_EQ(read_file(c("Forms/eF.tXt")).size(), 6u);
}

// A search for one plain name looks that name up (a name found directly reads no directory), with
// the twin rule of an open of that name, and reports it as a listing would.
TEST_F(FilesTest, SearchForOneNameLooksItUp) {
    ::mkdir(c("forms").c_str(), 0777);
    for (int i = 0; i < 30; ++i) write_file(c("forms/f" + std::to_string(i) + ".frm"), "x");
    write_file(c("forms/tax.frm"), "lower");
    write_file(c("forms/TAX.FRM"), "upper!");
    write_file(c("forms/toolongname.frm"), "long");
    ::mkdir(c("forms/Sub").c_str(), 0777);
    struct Case {
        const char* pattern;
        uint8_t attributes;
        const char* name;  // "" when nothing is found
        uint32_t size;
        bool direct;       // found without reading a directory
    } cases[] = {
        {"forms\\TAX.FRM", 0, "TAX.FRM", 6, true},
        {"forms\\tax.frm", 0, "TAX.FRM", 5, true},  // the exact spelling, as an open of it reads
        {"forms\\F7.FRM", 0, "F7.FRM", 1, false},
        {"forms\\NONE.FRM", 0, "", 0, false},
        {"forms\\SUB", 0, "", 0, false},
        {"forms\\SUB", attr_directory, "SUB", 0, false},
        {"forms\\TOOLONGNAME.FRM", 0, "", 0, false},  // no 8.3 name: searched as a pattern
    };
    auto& stats = detail::lookup_stats();
    for (const Case& k : cases) {
        const long reads = stats.directory_reads;
        FindData f;
        int r = find_first(k.pattern, k.attributes, f);
        if (k.direct) {
            EXPECT_EQ(stats.directory_reads, reads) << k.pattern;
        }
        if (*k.name == '\0') {
            EXPECT_EQ(r, err_no_more_files) << k.pattern;
            continue;
        }
        ASSERT_EQ(r, 0) << k.pattern;
        EXPECT_EQ(f.name, k.name) << k.pattern;
        EXPECT_EQ(f.size, k.size) << k.pattern;
        EXPECT_EQ(find_next(f), err_no_more_files) << k.pattern;
    }
}
