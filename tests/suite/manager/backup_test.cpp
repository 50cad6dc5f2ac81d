// Backup and restore: the diskette counts and texts, the restore's stream reader as bytes, whole
// runs on directory-backed drives (one diskette, several, the questions, a form holding the
// marker, hostile and damaged streams), and real 360K tmpfs diskettes when root.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <random>

#include "platform/dos_path.h"
#include "suite/manager/backup.h"
#include "suite/manager/backup_stream.h"
#include "suite/manager/screen_prompts.h"
#include "tests/harness/scratch_dir.h"
#include "tests/suite/manager/archive_fixture.h"

using namespace screen;
using namespace manager;

namespace {

// The length is given because the marker contains zero bytes; built from a plain C string, it
// would stop at the first of them.
const std::string marker(reinterpret_cast<const char*>(backup_file_end), sizeof backup_file_end);

// One file as it lies in the stream: the name, a NUL, the bytes, the marker. No length is stored,
// so the marker alone tells where the data ends, and data that contains it cannot be represented.
std::string entry(const std::string& name, const std::string& bytes) { return name + '\0' + bytes + marker; }
// The stream closes with a name that has no data and no marker after it. The count of 6 keeps the
// NUL that ends the name: five characters and the zero.
const std::string stream_end("@END@\0", 6);

// What parse() made of a stream. When neither flag is set, the bytes ran out before the end name,
// as they do on a diskette that is continued on another.
struct Parsed {
    // Name and bytes in stream order. The bytes are filled in when the file's marker has been met,
    // so a file cut off by the end of the stream is listed with empty contents.
    std::vector<std::pair<std::string, std::string>> files;
    bool ended = false, damaged = false;
};

// The files of a stream as the restore reads them, the stream taken in pieces of `piece` bytes.
Parsed parse(const std::string& stream, std::size_t piece = 4096) {
    Parsed p;
    // The parser and `out` live across the calls, so a name, a marker or a file's data may be
    // split between two pieces.
    RestoreParser parser;
    std::vector<uint8_t> out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    for (std::size_t at = 0; at < stream.size();) {
        // Pieces end at fixed multiples of `piece`, wherever the parser stopped. With pieces of 7,
        // a call starting at offset 3 gets the 4 bytes up to 7, and the next one starting at 7
        // gets those up to 14.
        const std::size_t end = std::min(stream.size(), (at / piece + 1) * piece);
        std::size_t used = 0;
        const StreamEvent e = restore_take(parser, bytes + at, end - at, used, out);
        // An event can come in the middle of a piece. Moving on by what was used, not by the piece
        // length, hands the remaining bytes to the next call.
        at += used;
        if (e == StreamEvent::damaged) {
            p.damaged = true;
            break;
        }
        if (e == StreamEvent::name_read) {
            // The end name is tested before a file is added, otherwise the end of the stream would
            // show up as one more empty file.
            if (parser.name == backup_end_name) {
                p.ended = true;
                break;
            }
            p.files.emplace_back(parser.name, "");
            // The data of a file gathers in `out` over several calls, so it is emptied when a new
            // name begins; without this the next file would start with the bytes of the one
            // before.
            out.clear();
        }
        if (e == StreamEvent::file_ended) p.files.back().second.assign(out.begin(), out.end());
    }
    return p;
}

// Adds to the archive fixture the key sequences of the two commands, access to the control files
// on drive A:, and diskette changes that are triggered by the prompts on the bottom row.
class BackupTest : public ArchiveTest {
protected:
    // Answers in the order the questions come: Y to backing up, C at the diskette count, the drive
    // letter, C at the insert prompt for diskette 1. Each further prompt needs keys pushed after
    // these.
    static void backup_keys(char drive = 'A') {
        push_keys({'Y', key_enter, 'C', drive, key_enter, 'C'});
    }
    // Starts at the question for the drive, which comes first only when the forms directory has no
    // catalogue. With one there, 'N' and Enter must be pushed before, for the question about
    // closing the open FormSet.
    static void restore_keys(char drive = 'A') { push_keys({drive, key_enter, 'C'}); }
    // The host path of a file on A:. An existing file is found in whatever case it was stored; if
    // there is none, the name is used as given, so the result also serves to create the file.
    std::string a(const std::string& name) const {
        const auto found = harness::find_any_case(env.host_dir('A'), name);
        return found ? found->string() : env.host_dir('A') + "/" + name;
    }
    static std::string file(const std::string& path) { return harness::read_file(path); }

    // The stream of the three-form fixture.
    std::string fixture_stream() const {
        // The catalogue comes first, then for each form its .LST, .TAB and .FRM. C.LST is absent
        // because C has no .TAB. The files are read at the time of the call, so take the stream
        // before changing or emptying the directory.
        return entry("QUILLPAD.DAT", read("QUILLPAD.DAT")) + entry("A.LST", read("A.LST")) +
               entry("A.TAB", read("A.TAB")) + entry("A.FRM", read("A.FRM")) + entry("B.FRM", read("B.FRM")) +
               entry("C.FRM", read("C.FRM")) + stream_end;
    }
    // Removes the catalogue along with the forms, so a following restore does not ask about an
    // open FormSet.
    void empty_forms() const {
        std::filesystem::remove_all(host("FORMS"));
        std::filesystem::create_directory(host("FORMS"));
    }
    // At the insert prompt for diskette n, runs swap once.
    void on_insert(int n, std::function<void()> swap) { on_inserts({{{n, 1}, std::move(swap)}}); }
    // At the k-th showing of the insert prompt for diskette n ({n, k}), runs its swap.
    void on_inserts(std::map<std::pair<int, int>, std::function<void()>> swaps) {
        // The counts sit behind a shared pointer because a lambda's by-value captures are const
        // when it runs, and because copies of the std::function must go on counting together.
        auto shown_times = std::make_shared<std::map<int, int>>();
        auto all = std::make_shared<std::map<std::pair<int, int>, std::function<void()>>>(std::move(swaps));
        at_key = [=] {
            const std::string row = pt::screen_row_text(24);
            for (int n = 1; n <= 9; ++n) {
                // The first 16 characters reach just past the number: " Insert disk #1 " ends in a
                // space where diskette 12 has its '2', so 1 does not match 12. The drive letter
                // comes later in the text and plays no part.
                if (row.find(insert_prompt_text(n, 'A').substr(0, 16)) == std::string::npos) continue;
                // The count is raised before the lookup, so the first showing is 1. Each key read
                // while the prompt is on the row counts as a showing, also when the same prompt is
                // merely asked again.
                const auto it = all->find({n, ++(*shown_times)[n]});
                if (it != all->end()) it->second();
            }
        };
    }
    // The control files of A: taken out to a host directory (a diskette taken out of the drive), or
    // put back.
    void take_out(const std::string& store) const {
        std::filesystem::create_directories(store);
        // The files are moved, so A: is empty afterwards, like a drive without a diskette.
        for (const auto& e : std::filesystem::directory_iterator(env.host_dir('A')))
            std::filesystem::rename(e.path(), store + "/" + e.path().filename().string());
    }
    // Moves the files back, which empties the store: a diskette must be taken out again before it
    // can be put in a second time. The store directory has to exist.
    void put_in(const std::string& store) const {
        for (const auto& e : std::filesystem::directory_iterator(store))
            std::filesystem::rename(e.path(), env.host_dir('A') + "/" + e.path().filename().string());
    }
    void clear_a() const {
        std::filesystem::remove_all(env.host_dir('A'));
        std::filesystem::create_directory(env.host_dir('A'));
    }
    // Whether a failure was said: a message, the full-diskette question or the prompt for another
    // diskette.
    bool told() const {
        // The prompt for diskette 2 counts as a report because the three-form stream fits on one
        // diskette when nothing fails. The rows searched are those since bottom_rows was last
        // cleared, so clear it before the run in question.
        for (const char* text : {"Press any key to continue", "The backup disk is full", "Insert disk #2",
                                 "No QUILLPAD.DAT found"})
            if (shown(text)) return true;
        return false;
    }
};

}  // namespace

TEST(BackupStream, DiskCountsTextsAndNames) {
    // Each count is the size divided by the capacity, rounded up. 368640 is exactly 360 * 1024 and
    // fits on one; a byte more takes two. 1228801 is one byte over 1200 * 1024, so it needs 4, 2,
    // 2 and 1 diskettes. Zero bytes need none.
    const struct {
        unsigned long bytes;
        long k360, k720, m12, m14;
    } counts[] = {{3064, 1, 1, 1, 1}, {368640, 1, 1, 1, 1}, {368641, 2, 1, 1, 1}, {1228801, 4, 2, 2, 1},
                  {1474561, 5, 3, 2, 2}, {0, 0, 0, 0, 0}};
    for (const auto& c : counts) {
        const DiskCounts d = disk_counts(c.bytes);
        EXPECT_EQ((std::vector<long>{d.k360, d.k720, d.m12, d.m14}), (std::vector<long>{c.k360, c.k720, c.m12, c.m14}))
            << c.bytes;
    }
    // 3 * 368640 is 1105920 bytes: exactly three 360K diskettes, one and a half of 720K rounded up
    // to 2, and one of either larger size.
    EXPECT_EQ(disks_needed_text(disk_counts(3 * 368640)),
              "Disks needed : 360K= 3  720K= 2  1.2M= 1  1.4M= 1 ('C'=Continue ESC=Exit)");
    EXPECT_EQ(control_file_name('A', 1), "A:qpcntrl1.qpb");
    // The drive letter is put in upper case, and the number is written without padding, so the
    // name grows with the second digit.
    EXPECT_EQ(control_file_name('b', 12), "B:qpcntrl12.qpb");
    // The number is padded on the right to two columns, so the rest of the prompt stays in place
    // between diskette 9 and 10.
    EXPECT_EQ(insert_prompt_text(1, 'A'), " Insert disk #1  in drive 'A'  ('C'=Continue  ESC=Exit)");
    EXPECT_EQ(insert_prompt_text(12, 'b'), " Insert disk #12 in drive 'B'  ('C'=Continue  ESC=Exit)");
}

TEST(BackupStream, FileDataEndsOnlyAtAWholeMarker) {
    // One byte short of a whole marker: the longest beginning a reader must hold back before it
    // knows whether the bytes are data.
    const std::string m7 = marker.substr(0, 7);
    const std::string cases[] = {
        std::string("abc\0", 4),                     // ends in a 0: the marker's own 0 follows
        std::string("abc\0\0\0", 6),                 // several
        std::string("\0", 1),
        std::string("\0\xFAX", 3) + "other bytes",   // the start of a marker, then data
        m7 + "x", m7 + std::string("\0", 1) + "", m7,
        std::string("\0\xFA\0\xFAXa", 6),
        "",
    };
    // Read whole and in pieces that cut the marker and the data anywhere.
    for (const std::string& data : cases) {
        // Skips data that would not survive, such as the bare m7, so the loop holds exactly for
        // what backup accepts. Those cases are checked one by one below.
        if (cut_on_restore(reinterpret_cast<const uint8_t*>(data.data()), data.size())) continue;
        // Pieces of 1 byte put a cut between every two bytes of the stream, while 4096 hands over
        // these short streams whole.
        for (std::size_t piece : {1, 2, 3, 7, 4096}) {
            const Parsed p = parse(entry("X.FRM", data) + entry("Y", "next") + stream_end, piece);
            ASSERT_EQ(p.files.size(), 2u) << piece;
            EXPECT_EQ(p.files[0].second, data) << piece;
            // The second file shows that the reader took exactly the marker: a byte too many or
            // too few would spoil the next name.
            EXPECT_EQ(p.files[1], (std::pair<std::string, std::string>{"Y", "next"})) << piece;
            EXPECT_TRUE(p.ended) << piece;
        }
    }
    // A file holding the whole marker is cut there, which is why backup refuses it.
    const std::string holding = "ab" + marker + "cd";
    const auto cut = [](const std::string& d) { return cut_on_restore(reinterpret_cast<const uint8_t*>(d.data()), d.size()); };
    EXPECT_TRUE(cut(holding));
    EXPECT_TRUE(cut(m7)) << "its last 0 comes from the real marker";
    // The seven bytes and the first byte of the real marker make a whole marker at offset 0, so
    // the file reads back as empty. This is why the check must consider the data together with the
    // marker that will follow it.
    EXPECT_TRUE(parse(entry("X", m7) + stream_end).files[0].second.empty());
    EXPECT_FALSE(cut(m7 + "x"));
    // Without its leading zero the same run of bytes no longer begins a marker, so the file may be
    // backed up.
    EXPECT_FALSE(cut(m7.substr(1)));
    // A name that goes past the limit without a NUL is reported as damage, which keeps a stream of
    // arbitrary bytes from growing the name without end.
    EXPECT_TRUE(parse(std::string(backup_name_max + 1, 'N')).damaged);

    // Random files made of the marker's own bytes read back whole.
    std::mt19937 rng(25);
    // With so few different bytes, beginnings of the marker turn up often. The generator has a
    // fixed seed, so a failing case comes back on the next run.
    const char alphabet[] = {0, '\xFA', 'X', 'a', 'N', '_', 'q'};
    for (int n = 0; n < 300; ++n) {
        std::string data;
        for (int i = static_cast<int>(rng() % 60); i > 0; --i) data += alphabet[rng() % sizeof alphabet];
        if (cut(data)) continue;
        // Pieces of 1 to 9 bytes, so that the cuts fall at changing places in and around the
        // marker.
        const Parsed p = parse(entry("R.FRM", data) + stream_end, 1 + rng() % 9);
        ASSERT_EQ(p.files.size(), 1u);
        ASSERT_EQ(p.files[0].second, data);
    }
}

TEST_F(BackupTest, OneDisketteHoldsTheExactStreamAndRestoresByteForByte) {
    three_forms();
    write("DISKONLY.FRM", "on disk only: neither counted nor backed up");
    const Tree before = forms_tree();
    backup_keys();
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    // The count is made from the texts of the forms, with 32 bytes added for each: 5000 for A, 305
    // for B (300 and five zeros) and 20000 for C, 25401 in all. The companions of A are not
    // counted though they are backed up.
    const unsigned long s = 5000 + 32 + 305 + 32 + 20000 + 32;
    EXPECT_TRUE(shown(disks_needed_text(disk_counts(s))));
    EXPECT_TRUE(shown(" Insert disk #1  in drive 'A'  ('C'=Continue  ESC=Exit)"));
    EXPECT_EQ(file(a("QPCNTRL1.QPB")), fixture_stream());

    empty_forms();
    restore_keys();
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    Tree after = forms_tree();
    Tree expected = before;
    // What the stream leaves out: a form that is not catalogued, a .LST without its .TAB, and a
    // file of no form.
    for (const char* loose : {"DISKONLY.FRM", "C.LST", "NOTES.TXT"}) expected.erase(loose);
    EXPECT_EQ(after, expected);

    // Restoring over the open directory after declining to close it replaces the files.
    write("A.FRM", "changed");
    // The catalogue is in place again after the first restore, so the question about the open
    // FormSet comes first; 'N' leaves it open and the restore goes on.
    push_keys({'N', key_enter});
    restore_keys();
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    EXPECT_EQ(read("A.FRM"), before.at("A.FRM"));
}

TEST_F(BackupTest, QuestionsEndTheBackup) {
    three_forms();
    push_keys({'N', key_enter});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::not_complete);
    // Y passes the first question, and Esc then meets the line with the diskette count.
    push_keys({'Y', key_enter, key_esc});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::not_complete) << "Esc at the diskette count";

    std::ofstream(a("qpcntrl1.qpb")) << "older backup";
    backup_keys();
    // 'x' is no answer and the question stays; the small 'n' is accepted as No.
    push_keys({'x', 'n'});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::not_complete);
    EXPECT_TRUE(shown(" Backup files already exist, Overwrite (Y/N)? "));
    EXPECT_EQ(file(a("qpcntrl1.qpb")), "older backup");
    backup_keys();
    push_keys({'Y'});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    EXPECT_EQ(file(a("qpcntrl1.qpb")), fixture_stream());

    empty_forms();
    // With the catalogue gone the backup stops with a message after the first question, and the
    // second Enter dismisses it.
    push_keys({'Y', key_enter, key_enter});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::not_complete);
    EXPECT_TRUE(shown("No QUILLPAD.DAT found in the current directory"));
    // A catalogue whose one form has no text on disk: there is nothing to back up, which is told
    // apart from a missing catalogue.
    write("QUILLPAD.DAT", records({RecordFields("GONE")}));
    push_keys({'Y', key_enter, key_enter});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::not_complete);
    EXPECT_TRUE(shown(" No files found for this FormSet... Press any key to continue"));
}

// Esc at the first insert prompt, a disk that fills while a file is written, a read-only file in
// the way: each ends the restore with its message, and the older file of that name stays whole.
TEST_F(BackupTest, RestoreFailuresEndWithTheirMessageAndKeepTheOlderFile) {
    const std::string catalogue = records({RecordFields("A")});
    harness::write_file(a("QPCNTRL1.QPB"),
                        entry("QUILLPAD.DAT", catalogue) + entry("A.FRM", form_text(4, 3000)) + stream_end);
    const std::string cant_open = " Error opening/writing to backup file... Press any key to continue";

    write("A.FRM", "older A");
    // There is no catalogue here, so the drive letter is the first answer. Esc ends the insert
    // prompt, and the last Enter dismisses the message.
    push_keys({'A', key_enter, key_esc, key_enter});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::file_error);
    EXPECT_TRUE(shown(cant_open));
    EXPECT_EQ(forms_tree(), (Tree{{"A.FRM", "older A"}}));

    bottom_rows.clear();
    platform::FaultPlan full;
    // Room for the whole catalogue and 100 bytes more, so the disk fills inside the 3000 bytes of
    // A.FRM.
    full.disk_full_after = static_cast<long>(catalogue.size() + 100);
    platform::faults_set(full);
    restore_keys();
    push_keys({key_enter});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::disk_full);
    platform::faults_clear();
    EXPECT_TRUE(shown("Disk is full. Function Aborted... Press any key to continue"));
    // Files are put in place one by one: the catalogue, complete before the disk filled, stays,
    // while A.FRM keeps its older contents because its new ones were not complete.
    EXPECT_EQ(forms_tree(), (Tree{{"A.FRM", "older A"}, {"QUILLPAD.DAT", catalogue}}));

    bottom_rows.clear();
    // Without this the restore would begin with the question about the open FormSet, and the keys
    // pushed below would answer the wrong prompts.
    std::filesystem::remove(form_host("QUILLPAD.DAT"));
    ASSERT_EQ(::chmod(form_host("A.FRM").c_str(), 0444), 0);
    restore_keys();
    push_keys({key_enter});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::file_error);
    EXPECT_TRUE(shown(cant_open));
    EXPECT_EQ(forms_tree(), (Tree{{"A.FRM", "older A"}, {"QUILLPAD.DAT", catalogue}}));
}

TEST_F(BackupTest, AFormContinuesOnTheNextDisketteAndRestoreJoinsBothParts) {
    three_forms();
    const Tree before = forms_tree();
    const std::string stream = fixture_stream();
    // The name and its NUL take 6 bytes, so 1994 of the 5000 bytes of A.FRM go on the first
    // diskette and the rest on the second.
    const long cut = static_cast<long>(stream.find("A.FRM")) + 2000;  // inside A.FRM's data
    platform::FaultPlan full;
    full.disk_full_after = cut;
    platform::faults_set(full);
    const std::string disk1 = host("DISK1");
    std::filesystem::create_directory(disk1);
    on_insert(2, [&] {
        // The user takes diskette 1 out, and the fresh one is low on space at first.
        std::filesystem::rename(a("QPCNTRL1.QPB"), disk1 + "/QPCNTRL1.QPB");
        platform::FaultPlan low;
        // Less room than the backup accepts on a new diskette, so it asks for another one before
        // writing.
        low.free_bytes = 100;
        platform::faults_set(low);
        at_key = [] {
            if (pt::screen_row_text(24).find("The backup disk is full") != std::string::npos) platform::faults_clear();
        };
    });
    backup_keys();
    // 'C' for the prompt for diskette 2, then any key for the question about the full diskette,
    // whose appearance lifts the shortage.
    push_keys({'C', ' '});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    EXPECT_TRUE(shown("The backup disk is full... Please insert a new one. (ESC=Exit)"));
    // The two control files are the stream cut at one byte, with no header and nothing repeated on
    // the second; joined, they give the stream again.
    EXPECT_EQ(file(disk1 + "/QPCNTRL1.QPB"), stream.substr(0, static_cast<std::size_t>(cut)));
    EXPECT_EQ(file(a("QPCNTRL2.QPB")), stream.substr(static_cast<std::size_t>(cut)));

    // Restore: diskette 2 is in the drive; diskette 1 goes in first, then 2 again.
    const std::string disk2 = host("DISK2");
    std::filesystem::create_directory(disk2);
    std::filesystem::rename(a("QPCNTRL2.QPB"), disk2 + "/QPCNTRL2.QPB");
    std::filesystem::rename(disk1 + "/QPCNTRL1.QPB", a("QPCNTRL1.QPB"));
    on_insert(2, [&] {
        std::filesystem::remove(a("QPCNTRL1.QPB"));
        std::filesystem::rename(disk2 + "/QPCNTRL2.QPB", a("QPCNTRL2.QPB"));
    });
    empty_forms();
    restore_keys();
    // One more 'C' than a single diskette takes, for the prompt at which the swap above happens.
    push_keys({'C'});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    Tree expected = before;
    for (const char* loose : {"C.LST", "NOTES.TXT"}) expected.erase(loose);
    EXPECT_EQ(forms_tree(), expected);
}

TEST_F(BackupTest, AFileHoldingTheMarkerIsReportedAndLeftOut) {
    three_forms();
    write("B.FRM", "form text " + marker + " more");
    backup_keys();
    // The message about B waits for a key; the backup then goes on with C.
    push_keys({key_enter});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    EXPECT_TRUE(shown(" B holds the file-end marker; not backed up"));
    const std::string stream = file(a("QPCNTRL1.QPB"));
    EXPECT_EQ(stream.find("B.FRM"), std::string::npos);
    // C comes after B in the stream, so its whole entry shows that leaving B out did not end or
    // upset the backup.
    EXPECT_NE(stream.find(entry("C.FRM", read("C.FRM"))), std::string::npos);
}

TEST_F(BackupTest, HostileAndDamagedStreamsStayInsideTheFormsDirectory) {
    const char* const hostile[] = {
        "\\SENTRY.TXT", "..\\SENTRY.TXT", "../SENTRY.TXT", "..\\..\\SENTRY", "C:SENTRY.TXT", "C:\\SENTRY.TXT",
        "C:\\OUT\\SENTRY.TXT", "A:QPCNTRL1.QPB", "B:\\X", "/SENTRY.TXT", "OUT\\SENTRY.TXT", "OUT/SENTRY.TXT", "..",
        ".", "", "   ", "CON", "PRN", "NUL.FRM", "AUX", "COM1", "LPT2.TAB", "LONGERTHAN8.FRM", "A.FRMS", "\x01X",
        "X\x1B.FRM", "*", "?.FRM", "A|B", ".qp-scratch-1", "\xE9T\xE9",
        // plain names of the directory that are not a form's files
        "QP3.SYS", "QUILLPAD.TBL", "OTHER.SET", "RUN.BAT"};
    std::string stream = entry("QUILLPAD.DAT", records({RecordFields("GOOD")}));
    // Every entry is well formed, so the name alone decides whether it is written; the reader must
    // skip the data of a refused one and find the next name.
    for (const char* name : hostile) stream += entry(name, "planted");
    stream += entry("GOOD", "good form") + stream_end;
    std::filesystem::create_directory(host("OUT"));
    // Files at places some of the names point to, with contents that differ from "planted", so
    // that overwriting one of them shows in the comparison.
    std::ofstream(host("SENTRY.TXT")) << "sentinel";
    std::ofstream(host("OUT/SENTRY.TXT")) << "sentinel";
    harness::write_file(a("QPCNTRL1.QPB"), stream);
    const Tree c_before = tree_of(env.host_dir('C')), a_before = tree_of(env.host_dir('A'));

    restore_keys();
    // Each refused name shows a message that waits for a key, so one key is needed for each.
    for (std::size_t i = 0; i < std::size(hostile); ++i) push_keys({key_enter});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    EXPECT_EQ(read("GOOD.FRM"), "good form") << "a name without a dot gets .FRM";
    Tree now = tree_of(env.host_dir('C'));
    // The two files the restore may add are taken out of the picture; the rest of the drive must
    // then be exactly as it was, with nothing added, changed or removed.
    now.erase("FORMS/GOOD.FRM");
    now.erase("FORMS/QUILLPAD.DAT");
    EXPECT_EQ(now, c_before);
    EXPECT_EQ(tree_of(env.host_dir('A')), a_before);

    // A stream cut anywhere: complete files only, no scratch file, and the insert prompt for the
    // next diskette (answered with Esc).
    const std::string good = entry("QUILLPAD.DAT", records({RecordFields("A")})) + entry("A.FRM", form_text(4, 3000)) +
                             stream_end;
    for (std::size_t cut = 0; cut < good.size(); cut += 97) {
        empty_forms();
        write("A.FRM", "older A");
        harness::write_file(a("QPCNTRL1.QPB"), good.substr(0, cut));
        push_keys({'N', key_enter});
        restore_keys();
        push_keys({key_esc, key_esc, key_enter});
        EXPECT_NE(restore_forms(dir, prompts), RestoreResult::complete) << cut;
        while (pt::keys_left() > 0) wait_key();
        const Tree t = forms_tree();
        for (const auto& [name, bytes] : t)
            EXPECT_TRUE(name == "A.FRM" || name == "QUILLPAD.DAT") << "no scratch file left: " << name;
        EXPECT_TRUE(t.at("A.FRM") == "older A" || t.at("A.FRM") == form_text(4, 3000)) << cut;
    }
}

// Real diskettes: 360K tmpfs mounts at A:, a fresh one mounted between the insert prompts.
TEST_F(BackupTest, RealDiskettesOf360K) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    harness::ScratchDir scratch("qp-diskettes");
    const std::string drive = (scratch.path() / "drive").string(), store = (scratch.path() / "store").string();
    std::filesystem::create_directories(drive);
    std::filesystem::create_directories(store);
    // The size option limits the mount to 360K, so here the diskette fills because the file system
    // is full and not through a fault plan.
    auto mount_fresh = [&] { return std::system(("mount -t tmpfs -o size=360k tmpfs " + drive + " 2>/dev/null").c_str()) == 0; };
    if (!mount_fresh()) GTEST_SKIP() << "cannot mount a tmpfs here";
    platform::drive_map('A', drive);
    // Swaps the diskette: what is on it goes to the store under its number, a fresh one goes in
    // (holding the store's copy of diskette `next` when there is one).
    auto swap = [&](int out, int next) {
        // Copied before the unmount, which discards all that a tmpfs holds. The prefix tells the
        // diskettes apart: QPCNTRL1.QPB of diskette 1 is stored as 1_QPCNTRL1.QPB.
        for (const auto& e : std::filesystem::directory_iterator(drive))
            std::filesystem::copy_file(e.path(), store + "/" + std::to_string(out) + "_" + e.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        ::umount(drive.c_str());
        ASSERT_TRUE(mount_fresh());
        for (const auto& e : std::filesystem::directory_iterator(store)) {
            const std::string n = e.path().filename().string();
            // Picks the files of diskette `next` and drops the prefix again. During the backup the
            // store has nothing for diskette 2 yet, so the new one stays empty.
            if (n.rfind(std::to_string(next) + "_", 0) == 0)
                std::filesystem::copy_file(e.path(), drive + "/" + n.substr(n.find('_') + 1));
        }
    };

    std::string catalogue;
    // Eight texts of 60000 bytes make 480000, more than the 368640 of one 360K diskette and less
    // than two.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "F" + std::to_string(i);
        catalogue += records({RecordFields(name)});
        std::string text = form_text(10 + i, 60000);
        write(name + ".FRM", text);
    }
    write("QUILLPAD.DAT", catalogue);
    const Tree before = forms_tree();
    on_insert(2, [&] { swap(1, 2); });
    backup_keys();
    push_keys({'C'});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    EXPECT_TRUE(shown("Disks needed : 360K= 2"));
    // Saves diskette 2 in the store and puts diskette 1 back into the drive, where the restore
    // expects it first.
    swap(2, 1);
    const std::string d1 = file(store + "/1_QPCNTRL1.QPB"), d2 = file(store + "/2_QPCNTRL2.QPB");
    EXPECT_GT(d1.size(), 300000u);
    // The last form name on diskette 1. No marker follows it, so its data was cut by the end of
    // the diskette.
    const std::size_t crossing = d1.rfind(".FRM");
    ASSERT_NE(crossing, std::string::npos);
    EXPECT_EQ(d1.find(marker, crossing), std::string::npos) << "the last form on diskette 1 continues on 2";

    empty_forms();
    on_insert(2, [&] { swap(1, 2); });
    restore_keys();
    push_keys({'C'});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    // The whole directory can be compared here, since it holds nothing but the catalogue and the
    // texts of catalogued forms.
    EXPECT_EQ(forms_tree(), before);
    ::umount(drive.c_str());
}

TEST_F(BackupTest, TheDiskettesNeededCountTheTextsOfCataloguedFormsOnly) {
    // Companions, a catalogued form without its text, a form on disk only and the file of the
    // first 8 characters of a name without its NUL add nothing.
    write("QUILLPAD.DAT", records({RecordFields("A"), RecordFields("GONE"), RecordFields("KEEPKEEPX")}));
    write("A.TAB", std::string(5000, 't'));
    write("A.LST", std::string(5000, 'l'));
    write("DISKONLY.FRM", std::string(1000, 'd'));
    write("KEEPKEEP.FRM", std::string(1000, 'k'));
    // The sizes sit on the boundary once the 32 bytes added per form are counted: 368640 - 32
    // comes to exactly one 360K diskette, 368640 - 31 to one byte more and so to two. The last one
    // exceeds 1474560 by one byte, hence two of the largest.
    const std::pair<std::size_t, std::string> cases[] = {
        {368640 - 32, "Disks needed : 360K= 1  720K= 1  1.2M= 1  1.4M= 1 ('C'=Continue ESC=Exit)"},
        {368640 - 31, "Disks needed : 360K= 2  720K= 1  1.2M= 1  1.4M= 1 ('C'=Continue ESC=Exit)"},
        {1474560 - 31, "Disks needed : 360K= 5  720K= 3  1.2M= 2  1.4M= 2 ('C'=Continue ESC=Exit)"},
    };
    for (const auto& [size, text] : cases) {
        write("A.FRM", std::string(size, 'a'));
        bottom_rows.clear();
        push_keys({key_esc});
        EXPECT_EQ(disks_needed(dir, prompts), DisksNeeded::ended) << size;
        EXPECT_TRUE(shown(text)) << size;
    }
    push_keys({'x', 'c'});
    EXPECT_EQ(disks_needed(dir, prompts), DisksNeeded::go_on) << "C goes on; other keys are not answers";
}

TEST_F(BackupTest, ACompanionHoldingTheMarkerLeavesItsWholeFormOut) {
    for (const char* companion : {"A.LST", "A.TAB"}) {
        // Written afresh for each companion, because the round before left a marker in the other
        // one.
        three_forms();
        write(companion, "companion " + marker + " more");
        write("C.LST", marker);  // C has no .TAB: its .LST is no companion and C still goes
        // A control file left from the round before would bring up the question about overwriting,
        // for which no key is pushed.
        clear_a();
        bottom_rows.clear();
        backup_keys();
        push_keys({key_enter});
        EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete) << companion;
        EXPECT_TRUE(shown(" A holds the file-end marker; not backed up")) << companion;
        // None of A's three files is in the stream, though two of them are without a marker. The
        // catalogue goes in unchanged and still lists A.
        EXPECT_EQ(file(a("QPCNTRL1.QPB")), entry("QUILLPAD.DAT", read("QUILLPAD.DAT")) + entry("B.FRM", read("B.FRM")) +
                                               entry("C.FRM", read("C.FRM")) + stream_end)
            << companion;
    }
}

TEST_F(BackupTest, ALetterOfNoDriveIsSaidToBeInvalidAndAskedAgain) {
    three_forms();
    const std::string invalid = " Invalid drive letter... Press any key to continue";
    ASSERT_FALSE(platform::drive_host_dir('Q'));
    // 'Q' is refused with a message, the space dismisses it, and 'A' answers the drive question
    // when it is asked again.
    push_keys({'Y', key_enter, 'C', 'Q', key_enter, ' ', 'A', key_enter, 'C'});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    EXPECT_TRUE(shown(invalid));
    // A drive that does not exist has no free space to report either; it must not be mistaken for
    // a full diskette.
    EXPECT_FALSE(shown("The backup disk is full"));
    EXPECT_EQ(file(a("QPCNTRL1.QPB")), fixture_stream());
    // Every key was used, so no question was skipped. One question too many would have run out of
    // keys.
    EXPECT_EQ(pt::keys_left(), 0u);

    bottom_rows.clear();
    push_keys({'N', key_enter, 'Q', key_enter, ' ', key_esc});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::cancelled);
    EXPECT_TRUE(shown(invalid));
    EXPECT_FALSE(shown("in drive 'Q'"));
    EXPECT_EQ(pt::keys_left(), 0u);
}

// Esc at each question and insert prompt ends the command there: nothing more is asked, the forms
// stay as they were, and a diskette keeps what it had (or what was written before the Esc).
TEST_F(BackupTest, EscAtEveryQuestionEndsTheBackup) {
    three_forms();
    const Tree before = forms_tree();
    const std::string stream = fixture_stream();
    const long cut = static_cast<long>(stream.find("A.FRM")) + 2000;
    // The key lists follow the same path, and Esc comes at a later question from row to row. The
    // last three rows need a condition to get there: an older control file, a diskette with too
    // little room, and one that fills within A.FRM.
    const struct {
        std::vector<int> keys;
        std::string question;
        std::string older;  // a control file already on the diskette
        platform::FaultPlan plan;
        std::string left;  // the control file afterwards ("" none)
    } cases[] = {
        {{key_esc}, " Backup the current FormSet (Y/N) ? ", "", {}, ""},
        {{'Y', key_enter, key_esc}, "Disks needed : ", "", {}, ""},
        {{'Y', key_enter, 'C', key_esc}, " Enter backup disk drive :", "", {}, ""},
        {{'Y', key_enter, 'C', 'A', key_enter, key_esc}, " Insert disk #1 ", "", {}, ""},
        {{'Y', key_enter, 'C', 'A', key_enter, 'C', key_esc}, " Backup files already exist, Overwrite (Y/N)? ",
         "older backup", {}, "older backup"},
        {{'Y', key_enter, 'C', 'A', key_enter, 'C', key_esc}, "The backup disk is full", "",
         [] { platform::FaultPlan p; p.free_bytes = 100; return p; }(), ""},
        {{'Y', key_enter, 'C', 'A', key_enter, 'C', key_esc}, " Insert disk #2 ", "",
         [&] { platform::FaultPlan p; p.disk_full_after = cut; return p; }(), stream.substr(0, static_cast<std::size_t>(cut))},
    };
    for (const auto& c : cases) {
        clear_a();
        if (!c.older.empty()) harness::write_file(a("QPCNTRL1.QPB"), c.older);
        bottom_rows.clear();
        platform::faults_set(c.plan);
        for (int k : c.keys) push_keys({k});
        EXPECT_EQ(backup_forms(dir, prompts), BackupResult::not_complete) << c.question;
        platform::faults_clear();
        EXPECT_TRUE(shown(c.question)) << c.question;
        EXPECT_EQ(pt::keys_left(), 0u) << c.question;
        EXPECT_EQ(forms_tree(), before) << c.question;
        const auto control = harness::find_any_case(env.host_dir('A'), "QPCNTRL1.QPB");
        // A missing control file and an empty one both compare as "", so the rows that expect ""
        // accept either.
        EXPECT_EQ(control ? file(control->string()) : "", c.left) << c.question;
        // The second control file must not be created before the prompt for its diskette has been
        // answered.
        EXPECT_FALSE(harness::find_any_case(env.host_dir('A'), "QPCNTRL2.QPB")) << c.question;
    }
}

TEST_F(BackupTest, EscAtEveryQuestionEndsTheRestore) {
    three_forms();
    const std::string stream = fixture_stream();
    const std::size_t cut = stream.find("C.FRM") + 100;  // A and B whole on diskette 1
    write("A.FRM", "older A");
    write("C.FRM", "older C");
    const Tree before = forms_tree();
    const struct {
        std::vector<int> keys;
        std::string question;
        std::string diskette;
        RestoreResult result;
    } cases[] = {
        {{key_esc}, "An open FormSet already exist, do you want to close now (Y/N) ?", stream,
         RestoreResult::cancelled},
        {{'N', key_enter, key_esc}, " Enter disk drive to restore from :", stream, RestoreResult::cancelled},
        {{'N', key_enter, 'A', key_enter, key_esc, ' '}, " Insert disk #1 ", stream, RestoreResult::file_error},
        {{'N', key_enter, 'A', key_enter, 'C', key_esc}, " Insert disk #2 ", stream.substr(0, cut),
         RestoreResult::ended_at_insert},
    };
    for (const auto& c : cases) {
        // Puts back what the row before may have restored. Rewriting the known files is enough, as
        // the stream holds no name that is not among them.
        for (const auto& [name, bytes] : before) write(name, bytes);
        clear_a();
        harness::write_file(a("QPCNTRL1.QPB"), c.diskette);
        bottom_rows.clear();
        for (int k : c.keys) push_keys({k});
        EXPECT_EQ(restore_forms(dir, prompts), c.result) << c.question;
        EXPECT_TRUE(shown(c.question)) << c.question;
        EXPECT_EQ(pt::keys_left(), 0u) << c.question;
        Tree expected = before;
        // The expected bytes come from reading the full stream with the test's parser. C.FRM is
        // left out because only its beginning is on diskette 1, so the older text must remain.
        if (c.result == RestoreResult::ended_at_insert)  // the files whole on diskette 1 stay restored
            for (const auto& [name, bytes] : parse(stream).files)
                if (name != "C.FRM") expected[name] = bytes;
        EXPECT_EQ(forms_tree(), expected) << c.question;
    }
}

TEST_F(BackupTest, AStreamOverThreeDisketteRestoresFromThree) {
    three_forms();
    const Tree before = forms_tree();
    const std::string stream = fixture_stream();
    const std::size_t cut1 = stream.find("A.FRM") + 2000, cut2 = cut1 + 6000;  // into A, then past B into C
    platform::FaultPlan full;
    full.disk_full_after = static_cast<long>(cut1);
    platform::faults_set(full);
    const std::string disk1 = host("DISK1"), disk2 = host("DISK2"), disk3 = host("DISK3");
    on_inserts({{{2, 1},
                 [&] {
                     take_out(disk1);
                     platform::FaultPlan second;
                     // The limit counts from the moment the plan is set, so it is the length of
                     // the second part, 6000, and not its end in the stream.
                     second.disk_full_after = static_cast<long>(cut2 - cut1);
                     platform::faults_set(second);
                 }},
                {{3, 1}, [&] {
                     take_out(disk2);
                     platform::faults_clear();
                 }}});
    backup_keys();
    // One 'C' for the prompt of diskette 2 and one for diskette 3.
    push_keys({'C', 'C'});
    EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    take_out(disk3);
    EXPECT_EQ(file(disk1 + "/QPCNTRL1.QPB"), stream.substr(0, cut1));
    EXPECT_EQ(file(disk2 + "/QPCNTRL2.QPB"), stream.substr(cut1, cut2 - cut1));
    // The third control file takes the rest of the stream, the end name included.
    EXPECT_EQ(file(disk3 + "/QPCNTRL3.QPB"), stream.substr(cut2));

    empty_forms();
    put_in(disk1);
    on_inserts({{{2, 1},
                 [&] {
                     // The diskette before is removed first, so the drive holds a single control
                     // file at any time, as a real one would.
                     clear_a();
                     put_in(disk2);
                 }},
                {{3, 1}, [&] {
                     clear_a();
                     put_in(disk3);
                 }}});
    restore_keys();
    push_keys({'C', 'C'});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    Tree expected = before;
    for (const char* loose : {"C.LST", "NOTES.TXT"}) expected.erase(loose);
    EXPECT_EQ(forms_tree(), expected);
}

// C at an insert prompt with the drive still empty asks again; once the diskette is in, C goes on.
TEST_F(BackupTest, RestoreAsksAgainUntilTheControlFileIsThere) {
    three_forms();
    const std::string stream = fixture_stream();
    const std::size_t cut = stream.find("C.FRM") + 100;
    const std::string disk1 = host("DISK1"), disk2 = host("DISK2");
    // Made here because the stores are read before anything has been moved into them.
    std::filesystem::create_directories(disk1);
    std::filesystem::create_directories(disk2);
    harness::write_file(disk1 + "/QPCNTRL1.QPB", stream.substr(0, cut));
    harness::write_file(disk2 + "/QPCNTRL2.QPB", stream.substr(cut));
    // Taken while the forms are still there; the directory is emptied next.
    Tree expected = forms_tree();
    for (const char* loose : {"C.LST", "NOTES.TXT"}) expected.erase(loose);
    empty_forms();
    // The numbers are the diskette and the showing of its prompt. Diskette 1 arrives at the second
    // showing, so the first 'C' meets an empty drive; at the first prompt for 2 the drive is
    // emptied, and diskette 2 arrives at the second.
    on_inserts({{{1, 2}, [&] { put_in(disk1); }},
                {{2, 1}, [&] { take_out(disk1); }},
                {{2, 2}, [&] { put_in(disk2); }}});
    push_keys({'A', key_enter, 'C', 'C', 'C', 'C'});
    EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    EXPECT_EQ(forms_tree(), expected);
    EXPECT_EQ(pt::keys_left(), 0u) << "each prompt was shown twice";
}

// Each file call of a backup failed in turn, once and from then on: the forms never change, a
// backup that says it is complete is the whole stream, any other is reported, and the next backup
// is whole.
TEST_F(BackupTest, EveryFailedFileCallOfABackupIsReportedAndTheNextOneIsWhole) {
    three_forms();
    const Tree before = forms_tree();
    const std::string stream = fixture_stream();
    // An empty plan makes nothing fail. The run under it gives the number of file calls a whole
    // backup makes, which is the range of the loop below.
    platform::faults_set({});
    backup_keys();
    ASSERT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    const long calls = platform::faults_call_count();
    // Guards against a count of nearly nothing, with which the loop would pass without testing
    // much.
    ASSERT_GT(calls, 10);
    // A single failure shows whether the error is noticed where it happens; failing from then on
    // also hits the calls made while cleaning up and reporting.
    for (const bool from_then_on : {false, true}) {
        for (long k = 1; k <= calls; ++k) {
            clear_a();
            bottom_rows.clear();
            platform::FaultPlan plan;
            plan.fail_call = k;
            plan.fail_from_then_on = from_then_on;
            platform::faults_set(plan);
            backup_keys();
            // Which questions follow depends on the call that failed, so there are enough Esc keys
            // to end them all; those not used are read away afterwards.
            for (int i = 0; i < 8; ++i) push_keys({key_esc});
            BackupResult result = BackupResult::not_complete;
            try {
                result = backup_forms(dir, prompts);
            } catch (const pt::KeysExhausted&) {
                // Running out of keys means the command keeps asking in spite of the Escs. Caught
                // here, it is recorded as a failure and the remaining calls are still tried.
                ADD_FAILURE() << "still asking after call " << k << " failed";
            }
            platform::faults_clear();
            while (pt::keys_left() > 0) wait_key();
            const std::string where = "call " + std::to_string(k) + (from_then_on ? " on" : "");
            EXPECT_EQ(forms_tree(), before) << where;
            const auto control = harness::find_any_case(env.host_dir('A'), "QPCNTRL1.QPB");
            // A failed call need not spoil the backup, so success is allowed, but then the control
            // file must be the exact stream.
            if (result == BackupResult::complete) EXPECT_TRUE(control && file(control->string()) == stream) << where;
            else EXPECT_TRUE(told()) << where;

            // The remains of the failed run are cleared away, so the keys meet the same questions
            // as in an undisturbed backup.
            clear_a();
            backup_keys();
            EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete) << "the next backup, after " << where;
            EXPECT_EQ(file(a("QPCNTRL1.QPB")), stream) << where;
        }
    }
}

// Each file call of a restore failed in turn: every file of the forms directory is its older self
// or the restored one (never part of one, no scratch file), a restore that is not complete is
// reported, and the next restore is whole.
TEST_F(BackupTest, EveryFailedFileCallOfARestoreKeepsEachFileWholeAndTheNextOneIsWhole) {
    three_forms();
    harness::write_file(a("QPCNTRL1.QPB"), fixture_stream());
    Tree older = forms_tree();
    // Older contents that differ from the stream's, so a restored file can be told from one left
    // alone. B.FRM is missing altogether, so the case of a file newly created is covered as well.
    for (const char* f : {"QUILLPAD.DAT", "A.TAB", "A.FRM", "C.FRM"}) older[f] = std::string("older ") + f;
    older.erase("B.FRM");
    auto put_older = [&] {
        empty_forms();
        for (const auto& [name, bytes] : older) write(name, bytes);
    };
    // The older state includes a catalogue, so 'N' and Enter for the question about the open
    // FormSet come before the usual answers.
    auto restore_keys_after_question = [] { push_keys({'N', key_enter, 'A', key_enter, 'C'}); };
    put_older();
    platform::faults_set({});
    restore_keys_after_question();
    ASSERT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    const long calls = platform::faults_call_count();
    const Tree restored = forms_tree();
    ASSERT_GT(calls, 10);
    for (const bool from_then_on : {false, true}) {
        for (long k = 1; k <= calls; ++k) {
            put_older();
            bottom_rows.clear();
            platform::FaultPlan plan;
            plan.fail_call = k;
            plan.fail_from_then_on = from_then_on;
            platform::faults_set(plan);
            restore_keys_after_question();
            for (int i = 0; i < 8; ++i) push_keys({key_esc});
            RestoreResult result = RestoreResult::file_error;
            try {
                result = restore_forms(dir, prompts);
            } catch (const pt::KeysExhausted&) {
                ADD_FAILURE() << "still asking after call " << k << " failed";
            }
            platform::faults_clear();
            while (pt::keys_left() > 0) wait_key();
            const std::string where = "call " + std::to_string(k) + (from_then_on ? " on" : "");
            const Tree now = forms_tree();
            for (const auto& [name, bytes] : now) {
                // A file with part of its bytes, or under a name found in neither state, such as a
                // scratch file, matches neither and fails.
                const bool old_one = older.count(name) != 0 && older.at(name) == bytes;
                const bool new_one = restored.count(name) != 0 && restored.at(name) == bytes;
                EXPECT_TRUE(old_one || new_one) << name << ", " << where;
            }
            // The loop above looks at files that are present; this one catches a file removed
            // without its replacement being put in place.
            for (const auto& [name, bytes] : older) EXPECT_EQ(now.count(name), 1u) << name << " lost, " << where;
            if (result == RestoreResult::complete) EXPECT_EQ(now, restored) << where;
            else EXPECT_TRUE(told()) << where;

            // Runs on the directory as the failed restore left it, without putting the older files
            // back, so that leftovers of the failure would show.
            restore_keys_after_question();
            EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete) << "the next restore, after " << where;
            EXPECT_EQ(forms_tree(), restored) << where;
        }
    }
}

// A backup and a restore killed at each of their file calls, then run again as the user would:
// the forms directory holds each file as it was or as restored (never part of one), nothing is
// lost, and the next backup or restore is whole. A killed run's scratch files are hidden from
// every DOS name and wait for the sweep of stale ones, so they are left out of the comparison.
TEST_F(BackupTest, KilledAtEachFileCallTheNextBackupOrRestoreIsWhole) {
    auto without_scratch = [](Tree t) {
        std::erase_if(t, [](const auto& f) { return f.first.rfind(".qp-scratch-", 0) == 0; });
        return t;
    };
    three_forms();
    const Tree before = forms_tree();
    const std::string stream = fixture_stream();
    platform::faults_set({});
    backup_keys();
    ASSERT_EQ(backup_forms(dir, prompts), BackupResult::complete);
    long calls = platform::faults_call_count();
    // Ends the counting run's plan, so the backups that follow are not run under it.
    platform::faults_clear();
    for (long k = 1; k <= calls; ++k) {
        const std::string where = "backup killed at call " + std::to_string(k);
        clear_a();
        backup_keys();
        EXPECT_TRUE(pt::run_killed_at(k, [&] { static_cast<void>(backup_forms(dir, prompts)); })) << where;
        while (pt::keys_left() > 0) wait_key();
        EXPECT_EQ(without_scratch(forms_tree()), before) << where;
        clear_a();
        backup_keys();
        EXPECT_EQ(backup_forms(dir, prompts), BackupResult::complete) << "the next backup, after " << where;
        EXPECT_EQ(file(a("QPCNTRL1.QPB")), stream) << where;
    }

    // The rounds above cleared the drive again and again; the restore part starts from a control
    // file known to be whole.
    harness::write_file(a("QPCNTRL1.QPB"), stream);
    Tree older = forms_tree();
    for (const char* f : {"QUILLPAD.DAT", "A.TAB", "A.FRM", "C.FRM"}) older[f] = std::string("older ") + f;
    older.erase("B.FRM");
    auto put_older = [&] {
        empty_forms();
        for (const auto& [name, bytes] : older) write(name, bytes);
    };
    auto restore_keys_after_question = [] { push_keys({'N', key_enter, 'A', key_enter, 'C'}); };
    put_older();
    platform::faults_set({});
    restore_keys_after_question();
    ASSERT_EQ(restore_forms(dir, prompts), RestoreResult::complete);
    calls = platform::faults_call_count();
    platform::faults_clear();
    const Tree restored = forms_tree();
    for (long k = 1; k <= calls; ++k) {
        const std::string where = "restore killed at call " + std::to_string(k);
        // The directory is emptied and filled anew in each round, so scratch files of a killed
        // restore do not pile up.
        put_older();
        restore_keys_after_question();
        EXPECT_TRUE(pt::run_killed_at(k, [&] { static_cast<void>(restore_forms(dir, prompts)); })) << where;
        while (pt::keys_left() > 0) wait_key();
        const Tree now = without_scratch(forms_tree());
        for (const auto& [name, bytes] : now) {
            const bool old_one = older.count(name) != 0 && older.at(name) == bytes;
            const bool new_one = restored.count(name) != 0 && restored.at(name) == bytes;
            EXPECT_TRUE(old_one || new_one) << name << ", " << where;
        }
        for (const auto& [name, bytes] : older) EXPECT_EQ(now.count(name), 1u) << name << " lost, " << where;
        restore_keys_after_question();
        EXPECT_EQ(restore_forms(dir, prompts), RestoreResult::complete) << "the next restore, after " << where;
        // The second restore starts beside the scratch files of the killed one and must complete
        // in spite of them; they are filtered out here because it need not remove them.
        EXPECT_EQ(without_scratch(forms_tree()), restored) << where;
    }
}
