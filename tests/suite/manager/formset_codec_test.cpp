// The FormSet member packing and decoding as bytes: exact codes and data for the characteristic
// files, round trips of random and real-looking texts, and damaged members.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "suite/manager/formset_codec.h"

using namespace manager;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The one member of a buffer, decoded; fails the test when it does not read back whole.
Bytes round_trip(const Bytes& file) {
    Bytes member;
    EXPECT_TRUE(member_append(member, "C:\\FORMS\\X.FRM", file.data(), file.size()));
    MemberView m;
    EXPECT_EQ(member_read(member.data(), member.size(), 0, m), MemberRead::ok);
    EXPECT_EQ(m.name, "X.FRM");
    EXPECT_EQ(m.end, member.size());
    Bytes out;
    EXPECT_TRUE(member_decode(member.data(), m, out));
    return out;
}

}  // namespace

TEST(FormSetCodec, CharacteristicFilesPackToExactBytes) {
    const struct {
        const char* what;
        Bytes file, table, data;
    } cases[] = {
        {"300 blanks and a line end", bytes_of(std::string(300, ' ') + "\r\n"), {' ', 128, 0, 129},
         {128, 255, 128, 45, 129}},
        {"byte 128 present: the first run gets 129", Bytes{128, 'a', 'a', 'a', 'a'}, {'a', 129, 0, 130},
         {128, 129, 4}},
        {"no runs, line ends or high bytes", bytes_of("AB AB"), {0, 128}, bytes_of("AB AB")},
        {"a bare CR or LF is not a line end", bytes_of("a\rb\nc\n\r"), {0, 128}, bytes_of("a\rb\nc\n\r")},
        // 4 saves 3 for 'x' and 'b' each: the smaller value first; 'a' saves 5.
        {"savings order the codes, ties by value", bytes_of("xxxxx-bbbbb-aaaaaaa"), {'a', 128, 'b', 129, 'x', 130, 0, 131},
         {130, 5, '-', 129, 5, '-', 128, 7}},
        {"256 blanks: a run of 255 and one byte", bytes_of(std::string(256, ' ')), {' ', 128, 0, 129},
         {128, 255, ' '}},
        {"258 blanks: two runs", bytes_of(std::string(258, ' ')), {' ', 128, 0, 129}, {128, 255, 128, 3}},
        {"two equal bytes stay bytes", bytes_of("aab"), {0, 128}, bytes_of("aab")},
        {"empty file", Bytes{}, {0, 128}, Bytes{}},
    };
    for (const auto& c : cases) {
        const MemberCodes codes = member_codes(c.file.data(), c.file.size());
        EXPECT_EQ(member_table(codes), c.table) << c.what;
        EXPECT_EQ(member_pack(c.file.data(), c.file.size(), codes), c.data) << c.what;
        EXPECT_EQ(round_trip(c.file), c.file) << c.what;
    }
}

TEST(FormSetCodec, MemberLayoutIsLengthNameDataTableLengthTable) {
    const Bytes file = bytes_of(std::string(300, ' ') + "\r\n");
    Bytes member;
    ASSERT_TRUE(member_append(member, "C:\\FORMS\\INVOICE.FRM", file.data(), file.size()));
    const Bytes expected = {5, 0, 'I', 'N', 'V', 'O', 'I', 'C', 'E', '.', 'F', 'R', 'M', 0,
                            128, 255, 128, 45, 129, 4, 0, ' ', 128, 0, 129};
    EXPECT_EQ(member, expected);
}

TEST(FormSetCodec, UsedUpFreeCodes) {
    // Every value 128..254 but 253 and 254 occurs: two free codes for three run values, none left
    // for line ends.
    Bytes file;
    for (int v = 128; v <= 252; ++v) file.push_back(static_cast<uint8_t>(v));
    for (const char* run : {"aaaaaa", "bbbbb", "cccc"}) file.insert(file.end(), run, run + std::strlen(run));
    file.push_back('\r');
    file.push_back('\n');
    MemberCodes codes = member_codes(file.data(), file.size());
    EXPECT_EQ(member_table(codes), (Bytes{'a', 253, 'b', 254}));
    EXPECT_EQ(codes.line_end, -1);
    EXPECT_EQ(round_trip(file), file);

    // A run of 0 bytes that would take the last code would read as the line-end pair: it stays
    // uncoded and its code becomes the line-end code.
    Bytes zeros;
    for (int v = 128; v <= 252; ++v) zeros.push_back(static_cast<uint8_t>(v));
    for (int i = 0; i < 6; ++i) zeros.push_back('a');
    for (int i = 0; i < 3; ++i) zeros.push_back(0);
    zeros.insert(zeros.end(), {'\r', '\n', 0, 0, 0, 0});
    codes = member_codes(zeros.data(), zeros.size());
    EXPECT_EQ(member_table(codes), (Bytes{'a', 253, 0, 254}));
    EXPECT_EQ(member_pack(zeros.data(), zeros.size(), codes).back(), 0) << "the zeros stay bytes";
    EXPECT_EQ(round_trip(zeros), zeros);

    // Every free code used by runs: 127 run values of 3 bytes each in values 0..126.
    Bytes full;
    for (int v = 0; v < 127; ++v) full.insert(full.end(), 3, static_cast<uint8_t>(v));
    full.insert(full.end(), {'\r', '\n'});
    codes = member_codes(full.data(), full.size());
    EXPECT_EQ(codes.runs.size() + (codes.line_end >= 0 ? 1 : 0), 127u);
    EXPECT_EQ(round_trip(full), full);
}

TEST(FormSetCodec, RandomAndFormLikeTextsRoundTrip) {
    std::mt19937 rng(1994);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Bytes> files;
    Bytes every;
    for (int v = 0; v < 256; ++v) every.push_back(static_cast<uint8_t>(v));
    files.push_back(every);
    for (int n = 0; n < 200; ++n) {
        Bytes f;
        const int kind = n % 4;
        const int length = pick(6000);
        while (static_cast<int>(f.size()) < length) {
            if (kind == 0) {
                f.push_back(static_cast<uint8_t>(rng()));  // any byte
            } else if (kind == 1) {
                f.insert(f.end(), static_cast<std::size_t>(1 + pick(700)), static_cast<uint8_t>(rng()));  // long runs
            } else {
                // form text: words, runs of blanks, box lines, CR LF, now and then a high byte
                const int what = pick(10);
                if (what < 4) f.insert(f.end(), static_cast<std::size_t>(pick(60)), ' ');
                else if (what < 6) f.insert(f.end(), {'\r', '\n'});
                else if (what < 7) f.insert(f.end(), static_cast<std::size_t>(pick(80)), kind == 3 ? 0xC4 : '_');
                else if (what < 8) f.push_back(static_cast<uint8_t>(128 + pick(128)));
                else for (int i = pick(12); i > 0; --i) f.push_back(static_cast<uint8_t>('A' + pick(26)));
            }
        }
        files.push_back(f);
    }
    for (const Bytes& f : files) ASSERT_EQ(round_trip(f), f);
}

TEST(FormSetCodec, DataThatWouldNotFitSixteenBitsIsRefused) {
    std::mt19937 rng(7);
    Bytes noise(70000);
    for (auto& b : noise) b = static_cast<uint8_t>(rng() % 128);  // no runs to speak of
    Bytes member = {1, 2, 3};
    EXPECT_FALSE(member_append(member, "BIG.FRM", noise.data(), noise.size()));
    EXPECT_EQ(member, (Bytes{1, 2, 3}));
    // The same length of blanks packs small and is kept.
    const Bytes blanks(70000, ' ');
    EXPECT_TRUE(member_append(member, "BIG.FRM", blanks.data(), blanks.size()));
}

TEST(FormSetCodec, DamagedMembersAreReportedWithoutReadingPastTheBuffer) {
    const Bytes file = bytes_of(std::string(300, ' ') + "\r\nabc");
    Bytes good;
    member_append(good, "A.FRM", file.data(), file.size());
    MemberView m;
    for (std::size_t cut = 1; cut < good.size(); ++cut)
        EXPECT_EQ(member_read(good.data(), cut, 0, m), MemberRead::damaged) << "cut at " << cut;
    EXPECT_EQ(member_read(good.data(), good.size(), good.size(), m), MemberRead::end);

    const auto with_table = [&](uint16_t table_size) {
        Bytes b = {1, 0, 'A', 0, 'x', static_cast<uint8_t>(table_size & 0xFF), static_cast<uint8_t>(table_size >> 8)};
        b.insert(b.end(), table_size, 0);
        return b;
    };
    const Bytes ok_table = with_table(256), long_table = with_table(258), odd_table = with_table(3);
    EXPECT_EQ(member_read(ok_table.data(), ok_table.size(), 0, m), MemberRead::ok);
    EXPECT_EQ(member_read(long_table.data(), long_table.size(), 0, m), MemberRead::damaged);
    EXPECT_EQ(member_read(odd_table.data(), odd_table.size(), 0, m), MemberRead::damaged);

    // A run code as the last data byte has no count.
    const Bytes no_count = {1, 0, 'A', 0, 128, 4, 0, ' ', 128, 0, 129};
    ASSERT_EQ(member_read(no_count.data(), no_count.size(), 0, m), MemberRead::ok);
    Bytes out;
    EXPECT_FALSE(member_decode(no_count.data(), m, out));
}

TEST(FormSetCodec, HeadNeedsMarkerAndWholeCatalogue) {
    Bytes set;
    formset_put_head(set, 3, 5);
    EXPECT_EQ(set, (Bytes{3, 0, 'X', 'a', 'N', '_', 5, 0, 0, 0}));
    FormSetHead head;
    EXPECT_FALSE(formset_read_head(set.data(), set.size(), head)) << "the catalogue runs past the end";
    set.insert(set.end(), 5, 'c');
    ASSERT_TRUE(formset_read_head(set.data(), set.size(), head));
    EXPECT_EQ(head.forms, 3);
    EXPECT_EQ(head.catalogue_size, 5u);
    set[4] = 'n';
    EXPECT_FALSE(formset_read_head(set.data(), set.size(), head));
    EXPECT_FALSE(formset_read_head(set.data(), 9, head));
}

TEST(FormSetCodec, NamesFromArchivesMustBePlainFileNames) {
    const char* const hostile[] = {
        "", "   ", ".", "..", "\\EVIL.FRM", "/EVIL.FRM", "..\\EVIL.FRM", "../EVIL.FRM", "..\\..\\X", "C:EVIL.FRM",
        "C:\\EVIL.FRM", "A:", "SUB\\X.FRM", "SUB/X.FRM", "X.FRM\\", "CON", "NUL.FRM", "PRN", "AUX.TXT", "COM1",
        "LPT1.FRM", "LONGNAME12.FRM", "A.FRMX", ".FRM", ("\x01" "BAD.FRM"), "BAD\x1F.FRM", "*.FRM", "?.FRM", "A|B.FRM",
        "A+B.FRM", "A(B).FRM", "\xFF.FRM", "A.B.C", "X.\x7F", "A:B:C"};
    for (const char* name : hostile) EXPECT_EQ(member_file_name(name), "") << "'" << name << "'";
    EXPECT_EQ(member_file_name("INVOICE.FRM"), "INVOICE.FRM");
    EXPECT_EQ(member_file_name(" TAX .TAB "), "TAX.TAB");
    EXPECT_EQ(member_file_name("QUILLPAD.DAT"), "QUILLPAD.DAT");
    // Only a form's own files come out of an archive.
    for (const char* other : {"QUILLPAD.DAT", "QP3.SYS", "QPMAIN", "QUILLPAD.TBL", "OTHER.SET", "RUN.BAT"})
        EXPECT_EQ(form_file_name(other), "") << other;
    for (const char* form : {"INVOICE.FRM", "tax.tab", "A.LST"}) EXPECT_EQ(form_file_name(form), form);
}
