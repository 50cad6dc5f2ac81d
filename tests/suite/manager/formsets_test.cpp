// FormSet close and open on fixture directories: byte-exact round trips, the questions, a missing
// .FRM, forms carried from the set a close overwrites, spare files an open finds, a stop at every
// file call (failed, or the process killed) and the user's next step, an end asked for in the
// middle, a full disk, hostile and damaged archives against a sentinel directory, and the listing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "platform/bytes.h"
#include "suite/manager/formset_codec.h"
#include "suite/manager/formset_listing.h"
#include "suite/manager/formsets.h"
#include "tests/harness/child_process.h"
#include "tests/suite/manager/archive_fixture.h"

using namespace screen;
using namespace manager;

namespace {

class FormSetTest : public ArchiveTest {
protected:
    // Closes under a typed name (the field is preset from OPENSET.DAT: Home clears nothing, so the
    // name is typed over it).
    CloseResult close_as(const std::string& name, std::initializer_list<int> after = {}) {
        pt::keys_push_text(name);
        push_keys({key_enter});
        push_keys(after);
        return formset_close(dir, prompts);
    }

    // The files a FormSet holds, decoded: name to bytes ("" key: the catalogue copy).
    static Tree members_of(const std::string& set) {
        Tree t;
        const auto* b = reinterpret_cast<const uint8_t*>(set.data());
        FormSetHead head;
        // A missing or broken head gives an empty tree, so callers may pass an empty string for a
        // FormSet that is not there.
        if (!formset_read_head(b, set.size(), head)) return t;
        t[""] = set.substr(formset_head_size, head.catalogue_size);
        std::size_t at = formset_head_size + head.catalogue_size;
        MemberView m;
        std::vector<uint8_t> out;
        // The end of the archive, a damaged member and a failed decode all stop the walk alike,
        // and what was read so far is returned. A caller who needs the whole set must check the
        // number of entries.
        while (member_read(b, set.size(), at, m) == MemberRead::ok && member_decode(b, m, out)) {
            t[m.name] = std::string(out.begin(), out.end());
            at = m.end;
        }
        return t;
    }

    // A FormSet file built member by member: (stored name, file bytes).
    static std::string formset_bytes(const std::string& catalogue,
                                     const std::vector<std::pair<std::string, std::string>>& members, uint16_t forms) {
        std::vector<uint8_t> set;
        formset_put_head(set, forms, static_cast<uint32_t>(catalogue.size()));
        set.insert(set.end(), catalogue.begin(), catalogue.end());
        for (const auto& [name, bytes] : members)
            member_append(set, name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return std::string(set.begin(), set.end());
    }
    // Forms F00, F01, ... catalogued in that order, of a few hundred bytes to 2 KB each.
    void many_forms(int n) {
        std::string catalogue;
        for (int i = 0; i < n; ++i) {
            const std::string name = (i < 10 ? "F0" : "F") + std::to_string(i);
            catalogue += record_bytes(RecordFields(name));
            write(name + ".FRM", form_text(i + 10, 300 + static_cast<std::size_t>(i * 97 % 1700)));
        }
        write("QUILLPAD.DAT", catalogue);
    }
    // The forms directory made to hold exactly the tree.
    void set_forms_tree(const Tree& tree) {
        std::filesystem::remove_all(host("FORMS"));
        std::filesystem::create_directory(host("FORMS"));
        for (const auto& [name, bytes] : tree) write(name, bytes);
    }
    // The names whose files differ between two trees ("" when the trees are equal), for messages
    // that stay short. Scratch files a killed run left are hidden from every DOS name and search,
    // and never reused: they do not count.
    static std::string differences(const Tree& now, const Tree& expected) {
        std::string names;
        for (const auto& [name, bytes] : now)
            if (name.rfind(".qp-scratch-", 0) != 0 && (!expected.count(name) || expected.at(name) != bytes))
                names += " " + name + (expected.count(name) ? "(differs)" : "(more)");
        for (const auto& [name, bytes] : expected)
            if (!now.count(name)) names += " " + name + "(missing)";
        return names;
    }
    void drain_keys() {
        while (pt::keys_left() > 0) wait_key();
    }
    // Every file of forms (the forms' files and the catalogue, as they were) is loose or in the
    // FormSet file byte for byte, no loose one differs, and a directory that is not open holds no
    // OPENSET.DAT (a close would offer that name for another set's forms).
    void expect_nothing_lost(const Tree& forms, const std::string& set_file) {
        const Tree now = forms_tree();
        const Tree packed = members_of(now.count(set_file) ? now.at(set_file) : "");
        for (const auto& [name, bytes] : forms) {
            const std::string key = name == "QUILLPAD.DAT" ? "" : name;
            const bool loose = now.count(name) && now.at(name) == bytes;
            const bool stored = packed.count(key) && packed.at(key) == bytes;
            EXPECT_TRUE(loose || stored) << name << " lost";
            EXPECT_TRUE(now.count(name) == 0 || now.at(name) == bytes) << name << " changed";
        }
        EXPECT_TRUE(now.count("QUILLPAD.DAT") || !now.count("OPENSET.DAT")) << "OPENSET.DAT in a closed directory";
    }

    // A member stored under exactly this name (bytes without runs or line ends).
    static std::string raw_member(const std::string& name, const std::string& bytes) {
        std::string m;
        m += static_cast<char>(bytes.size() & 0xFF);
        m += static_cast<char>(bytes.size() >> 8);
        m += name;
        m += '\0';
        m += bytes;
        return m + std::string("\x02\x00\x00\x80", 4);
    }
};

}  // namespace

TEST_F(FormSetTest, CloseThenOpenGivesBackEveryFileByteForByte) {
    three_forms();
    const Tree before = forms_tree();
    ASSERT_EQ(close_as("SET1"), CloseResult::done);

    Tree left = forms_tree();
    ASSERT_EQ(left.count("SET1.SET"), 1u);
    const std::string set = left["SET1.SET"];
    left.erase("SET1.SET");
    EXPECT_EQ(left, (Tree{{"C.LST", "stray list"}, {"NOTES.TXT", "not a form"}}))
        << "the forms and the catalogue are packed and deleted; other files stay";

    const auto* b = reinterpret_cast<const uint8_t*>(set.data());
    EXPECT_EQ(platform::read_le16(b), 3) << "three .FRM members";
    EXPECT_EQ(set.substr(2, 4), "XaN_");
    EXPECT_EQ(platform::read_le32(b + 6), 3 * record_size);
    EXPECT_EQ(set.substr(10, 3 * record_size), before.at("QUILLPAD.DAT"));
    std::vector<std::string> order;
    MemberView m;
    for (std::size_t at = 10 + 3 * record_size; member_read(b, set.size(), at, m) == MemberRead::ok; at = m.end)
        order.push_back(m.name);
    EXPECT_EQ(order, (std::vector<std::string>{"A.LST", "A.TAB", "A.FRM", "B.FRM", "C.FRM"}));
    EXPECT_LT(set.size(), 20000u) << "the form texts pack";

    ASSERT_EQ(formset_open(dir, "set1", prompts), OpenResult::done);
    Tree after = forms_tree();
    EXPECT_EQ(after["OPENSET.DAT"], "SET1");
    after.erase("OPENSET.DAT");
    after.erase("SET1.SET");
    EXPECT_EQ(after, before);

    // Closing again offers the name from OPENSET.DAT and asks before overwriting.
    push_keys({key_enter, 'Y', key_enter});
    EXPECT_EQ(formset_close(dir, prompts), CloseResult::done);
    EXPECT_TRUE(shown("Compress FormSet already exists, Overwrite (Y/N) ? "));
    EXPECT_EQ(read("SET1.SET"), set);
    EXPECT_FALSE(exists("OPENSET.DAT"));
}

TEST_F(FormSetTest, ACatalogueOnlyFormIsPassedOverAndTheCatalogueStillGoes) {
    write("QUILLPAD.DAT", records({RecordFields("A"), RecordFields("GONE")}));
    write("A.FRM", "form a");
    EXPECT_EQ(close_as("S"), CloseResult::last_file_missing) << "the last file was missing";
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
    EXPECT_FALSE(exists("A.FRM"));
    EXPECT_EQ(members_of(read("S.SET")).at("A.FRM"), "form a");
}

TEST_F(FormSetTest, QuestionsAndRefusals) {
    push_keys({key_enter});
    EXPECT_EQ(formset_close(dir, prompts), CloseResult::done);
    EXPECT_TRUE(shown("No Open FormSets found... Press any key to continue"));

    three_forms();
    const Tree before = forms_tree();
    push_keys({key_esc});
    EXPECT_EQ(formset_close(dir, prompts), CloseResult::cancelled);
    // A name with a blank inside is asked for again; then an existing FormSet is kept on N.
    write("OLD.SET", "older");
    pt::keys_push_text("A B");
    push_keys({key_enter});
    EXPECT_EQ(close_as("OLD", {'N', key_enter}), CloseResult::refused);
    Tree now = forms_tree();
    EXPECT_EQ(now["OLD.SET"], "older");
    now.erase("OLD.SET");
    EXPECT_EQ(now, before);

    // A form whose packed data would not fit the member's 16-bit length is refused; nothing goes.
    std::string noise(70000, ' ');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>('A' + (i * 7919 % 26));
    write("B.FRM", noise);
    const Tree large = forms_tree();
    EXPECT_EQ(close_as("NEW", {key_enter}), CloseResult::not_packed);
    EXPECT_TRUE(shown(" B.FRM is too large for a FormSet"));
    EXPECT_EQ(forms_tree(), large);

    // A name in OPENSET.DAT that is not a FormSet name is not offered.
    write("OPENSET.DAT", "..\\..\\X");
    EXPECT_EQ(openset_name(dir), "");
    write("OPENSET.DAT", "TAXES2");
    EXPECT_EQ(openset_name(dir), "TAXES2");
}

TEST_F(FormSetTest, ACatalogueLargerThan64KBGoesIntoTheSetWholeAndComesBack) {
    many_forms(90);
    const Tree before = forms_tree();
    ASSERT_EQ(before.at("QUILLPAD.DAT").size(), 90 * record_size);
    ASSERT_GT(before.at("QUILLPAD.DAT").size(), 65536u);
    ASSERT_EQ(close_as("BIG"), CloseResult::done);
    const std::string set = read("BIG.SET");
    const auto* b = reinterpret_cast<const uint8_t*>(set.data());
    EXPECT_EQ(platform::read_le16(b), 90);
    EXPECT_EQ(platform::read_le32(b + 6), 90 * record_size);
    const Tree packed = members_of(set);
    EXPECT_EQ(packed.size(), 91u);
    EXPECT_EQ(packed.count("") ? packed.at("") : "", before.at("QUILLPAD.DAT"));
    EXPECT_EQ(packed.count("F89.FRM") ? packed.at("F89.FRM") : "", before.at("F89.FRM"));
    ASSERT_EQ(formset_open(dir, "BIG", prompts), OpenResult::done);
    Tree after = forms_tree();
    after.erase("BIG.SET");
    after.erase("OPENSET.DAT");
    EXPECT_EQ(differences(after, before), "");
}

TEST_F(FormSetTest, ACloseOverItsOldSetCarriesTheCataloguedFormsThatAreNotLoose) {
    // The set holds A (with .TAB and .LST), B, D and E; the catalogue now names A, G (in neither
    // place), B (loose, newer) and E; D was deleted by the user.
    const std::string a = form_text(7, 4000);
    write("S.SET", formset_bytes(records({RecordFields("A"), RecordFields("B"), RecordFields("D"), RecordFields("E")}),
                                 {{"A.LST", "list a"}, {"A.TAB", "tab a"}, {"A.FRM", a}, {"B.FRM", "old b"},
                                  {"D.FRM", "deleted d"}, {"E  .FRM", "old e"}},
                                 4));
    const std::string catalogue = records({RecordFields("A"), RecordFields("G"), RecordFields("B"), RecordFields("E")});
    write("QUILLPAD.DAT", catalogue);
    write("B.FRM", "new b");
    write("OPENSET.DAT", "S");
    push_keys({key_enter, 'Y', key_enter, key_enter});
    EXPECT_EQ(formset_close(dir, prompts), CloseResult::done);
    EXPECT_TRUE(shown(" 2 forms came from the old S.SET... Press any key to continue"));
    const std::string set = read("S.SET");
    EXPECT_EQ(forms_tree(), (Tree{{"S.SET", set}}));
    EXPECT_EQ(platform::read_le16(reinterpret_cast<const uint8_t*>(set.data())), 3);
    EXPECT_EQ(members_of(set), (Tree{{"", catalogue}, {"A.LST", "list a"}, {"A.TAB", "tab a"}, {"A.FRM", a},
                                     {"B.FRM", "new b"}, {"E.FRM", "old e"}}));
}

TEST_F(FormSetTest, AnOpenTakesSpareFilesTheSetHoldsAndNeverWritesOverOneThatDiffers) {
    three_forms();
    write("OPENSET.DAT", "S");
    const Tree open_dir = forms_tree();
    ASSERT_EQ(close_as("S"), CloseResult::done);
    // Spares as a stopped close leaves them, one of them read-only; and a C.FRM of the user's own.
    write("A.FRM", open_dir.at("A.FRM"));
    std::filesystem::permissions(form_host("A.FRM"), std::filesystem::perms::owner_read);
    write("B.FRM", open_dir.at("B.FRM"));
    write("C.FRM", "the user's own C");
    const Tree blocked = forms_tree();
    push_keys({key_enter});
    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::not_opened);
    EXPECT_TRUE(shown(" C.FRM is in the way. Function Aborted... Press any key to continue"));
    EXPECT_EQ(forms_tree(), blocked) << "the files it made are removed again, the spares stay";

    std::filesystem::rename(form_host("C.FRM"), form_host("C.OLD"));
    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    Tree expected = open_dir;
    expected["S.SET"] = blocked.at("S.SET");
    expected["C.OLD"] = "the user's own C";
    EXPECT_EQ(forms_tree(), expected);
}

// The report's first loss: an open stopped at F02.FRM left F00 and F01 with the catalogue, and the
// close that the second open offered kept 3 of 12 forms.
TEST_F(FormSetTest, AnOpenStoppedPartWayThenOpenedAgainLosesNoForm) {
    many_forms(12);
    write("OPENSET.DAT", "S");
    const Tree open_dir = forms_tree();
    ASSERT_EQ(close_as("S"), CloseResult::done);
    const Tree closed_dir = forms_tree();
    Tree opened = open_dir;
    opened["S.SET"] = closed_dir.at("S.SET");

    // A read-only F02.FRM of the user's own in the way: the open says so and undoes itself, and
    // again when tried again (no close is offered: the directory is not open).
    write("F02.FRM", "the user's F02");
    std::filesystem::permissions(form_host("F02.FRM"), std::filesystem::perms::owner_read);
    Tree blocked = closed_dir;
    blocked["F02.FRM"] = "the user's F02";
    for (int attempt = 0; attempt < 2; ++attempt) {
        push_keys({key_enter});
        EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::not_opened);
        EXPECT_TRUE(shown(" F02.FRM is in the way. Function Aborted... Press any key to continue"));
        EXPECT_EQ(forms_tree(), blocked) << "attempt " << attempt;
    }
    EXPECT_FALSE(shown("An open FormSet already exist"));
    std::filesystem::rename(form_host("F02.FRM"), form_host("F02.OLD"));
    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    Tree with_old = opened;
    with_old["F02.OLD"] = "the user's F02";
    EXPECT_EQ(forms_tree(), with_old);

    // A full disk at F02.FRM: the same, then the open goes through once there is room.
    set_forms_tree(closed_dir);
    platform::FaultPlan plan;
    plan.disk_full_after = static_cast<long>(open_dir.at("F00.FRM").size() + open_dir.at("F01.FRM").size() + 10);
    platform::faults_set(plan);
    push_keys({key_enter});
    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::not_opened);
    EXPECT_TRUE(shown(" Error writing F02.FRM. Function Aborted... Press any key to continue"));
    platform::faults_clear();
    EXPECT_EQ(forms_tree(), closed_dir);
    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    EXPECT_EQ(forms_tree(), opened);

    // The directory as such an open of the landed build left it: opening again offers the close,
    // which carries F02 to F11 from the set.
    Tree half = closed_dir;
    for (const char* name : {"F00.FRM", "F01.FRM", "QUILLPAD.DAT", "OPENSET.DAT"}) half[name] = open_dir.at(name);
    set_forms_tree(half);
    push_keys({'Y', key_enter, key_enter, 'Y', key_enter, key_enter});
    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    EXPECT_TRUE(shown(" 10 forms came from the old S.SET... Press any key to continue"));
    EXPECT_EQ(forms_tree(), opened);
}

// The report's second loss: a close killed while it deleted the loose files left the catalogue,
// and closing again made a set of 22 of 40 forms.
TEST_F(FormSetTest, ACloseStoppedWhileDeletingThenTriedAgainLosesNoForm) {
    many_forms(40);
    ASSERT_EQ(close_as("S"), CloseResult::done);
    ASSERT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    const Tree open_dir = forms_tree();
    platform::faults_set({});
    ASSERT_EQ(close_as("S", {'Y', key_enter}), CloseResult::done);
    const long calls = platform::faults_call_count();
    const Tree closed_dir = forms_tree();

    // Killed three quarters through (reading the forms and deleting them take about as many file
    // calls): a closed directory with spare files.
    set_forms_tree(open_dir);
    push_keys({key_enter, 'Y', key_enter});
    const harness::ChildEnd end = harness::run_in_child([&](int) {
        platform::FaultPlan plan;
        plan.signal_call = calls * 3 / 4;
        plan.signal_number = SIGKILL;
        platform::faults_set(plan);
        static_cast<void>(formset_close(dir, prompts));  // killed part way
        return 0;
    });
    drain_keys();
    ASSERT_EQ(end.signal, SIGKILL);
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
    EXPECT_FALSE(exists("OPENSET.DAT"));
    int spares = 0;
    for (const auto& [name, bytes] : forms_tree()) spares += name.size() == 7 && name.substr(3) == ".FRM";
    EXPECT_GT(spares, 5);
    EXPECT_LT(spares, 35);
    EXPECT_EQ(read("S.SET"), closed_dir.at("S.SET"));
    push_keys({key_enter});
    EXPECT_EQ(formset_close(dir, prompts), CloseResult::done);
    EXPECT_TRUE(shown("No Open FormSets found... Press any key to continue"));
    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    EXPECT_EQ(forms_tree(), open_dir);

    // The directory as such a close of the landed build left it: half the forms gone, the
    // catalogue and OPENSET.DAT still there. Closing again carries the other half.
    Tree half = open_dir;
    half["S.SET"] = closed_dir.at("S.SET");
    for (int i = 0; i < 20; ++i) half.erase("F" + std::to_string(10 + i) + ".FRM");
    set_forms_tree(half);
    push_keys({key_enter, 'Y', key_enter, key_enter});
    EXPECT_EQ(formset_close(dir, prompts), CloseResult::done);
    EXPECT_TRUE(shown(" 20 forms came from the old S.SET... Press any key to continue"));
    EXPECT_EQ(forms_tree(), closed_dir);
}

// A close and an open stopped at each of their file calls: the call failed once, every call failed
// from there on, or the process killed there (SIGKILL). Then the user's next step: a directory
// still open is closed again (Y at Overwrite), one that is not is opened again (and an open that
// finds the directory open offers the close first). Every form is there at each stop, and the next
// step gives the whole closed or opened directory.
TEST_F(FormSetTest, AStopAtAnyFileCallOfACloseOrOpenAndTheNextStepLoseNothing) {
    three_forms();
    write("OPENSET.DAT", "S");
    write("S.SET", formset_bytes(records({RecordFields("A")}), {{"A.FRM", "an older A"}}, 1));
    const Tree open_dir = forms_tree();
    Tree forms = open_dir;
    for (const char* other : {"S.SET", "OPENSET.DAT", "C.LST", "NOTES.TXT"}) forms.erase(other);
    platform::faults_set({});
    ASSERT_EQ(close_as("S", {'Y', key_enter}), CloseResult::done);
    const long close_calls = platform::faults_call_count();
    const Tree closed_dir = forms_tree();
    platform::faults_set({});
    ASSERT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    const long open_calls = platform::faults_call_count();
    Tree opened = open_dir;
    opened["S.SET"] = closed_dir.at("S.SET");
    ASSERT_EQ(forms_tree(), opened);

    auto close_keys = [] {
        pt::keys_push_text("S");
        push_keys({key_enter, 'Y', key_enter, key_enter, key_enter});
    };
    enum class Stop { fail_once, fail_from_then_on, kill };
    struct Operation {
        const char* name;
        bool close;
        const Tree& start;
        long calls;
        std::function<void()> keys;
        std::function<void()> run;  // stopped part way: what it returns is not what is checked
    } const operations[] = {
        {"close", true, open_dir, close_calls, close_keys, [&] { static_cast<void>(formset_close(dir, prompts)); }},
        {"open", false, closed_dir, open_calls, [] { push_keys({key_enter, key_enter}); },
         [&] { static_cast<void>(formset_open(dir, "S", prompts)); }},
    };
    for (const Operation& op : operations) {
        for (const Stop stop : {Stop::fail_once, Stop::fail_from_then_on, Stop::kill}) {
            for (long k = 1; k <= op.calls; ++k) {
                SCOPED_TRACE(std::string(op.name) + (stop == Stop::kill ? " killed" : " failed") +
                             (stop == Stop::fail_from_then_on ? " from" : " at") + " call " + std::to_string(k));
                set_forms_tree(op.start);
                op.keys();
                platform::FaultPlan plan;
                if (stop == Stop::kill) {
                    plan.signal_call = k;
                    plan.signal_number = SIGKILL;
                    const harness::ChildEnd end = harness::run_in_child([&](int) {
                        platform::faults_set(plan);
                        op.run();
                        return 0;
                    });
                    EXPECT_EQ(end.signal, SIGKILL);
                } else {
                    plan.fail_call = k;
                    plan.fail_from_then_on = stop == Stop::fail_from_then_on;
                    platform::faults_set(plan);
                    op.run();
                    platform::faults_clear();
                    EXPECT_EQ(pt::scratch_files_left(), 0);
                }
                drain_keys();
                expect_nothing_lost(forms, "S.SET");
                // A directory the stop left as it was: its next step is the run counted above.
                if (differences(forms_tree(), op.start).empty()) continue;

                const bool still_open = exists("QUILLPAD.DAT");
                if (still_open && op.close) {
                    close_keys();
                    EXPECT_EQ(formset_close(dir, prompts), CloseResult::done);
                    EXPECT_EQ(differences(forms_tree(), closed_dir), "");
                } else {
                    if (still_open) {
                        push_keys({'Y', key_enter});  // the open offers the close first
                        close_keys();
                    }
                    push_keys({key_enter, key_enter});
                    EXPECT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
                    EXPECT_EQ(differences(forms_tree(), opened), "");
                }
                drain_keys();
            }
        }
    }
}

// SIGHUP or SIGTERM (a closed terminal, a shutdown) in the middle of a close or an open of 50
// forms: the operation goes through, the program then ends by the signal, and the directory is
// wholly closed or opened. With a full disk as well, the message it shows does not wait for a key
// and the directory stays as it was.
TEST_F(FormSetTest, AnEndAskedForInTheMiddleWaitsForAConsistentDirectory) {
    many_forms(50);
    const Tree open_dir = forms_tree();
    platform::faults_set({});
    ASSERT_EQ(close_as("S"), CloseResult::done);
    const long close_calls = platform::faults_call_count();
    const Tree closed_dir = forms_tree();
    platform::faults_set({});
    ASSERT_EQ(formset_open(dir, "S", prompts), OpenResult::done);
    const long open_calls = platform::faults_call_count();
    const Tree opened = forms_tree();

    struct Case {
        bool close;
        int signal;
        long call;
        bool disk_full;
    } const cases[] = {
        {true, SIGHUP, close_calls / 4, false},     {true, SIGHUP, close_calls / 2, false},
        {true, SIGHUP, close_calls * 3 / 4, false}, {true, SIGTERM, close_calls, false},
        {true, SIGHUP, 5, true},                    {false, SIGTERM, open_calls / 2, false},
        {false, SIGHUP, open_calls, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.close ? "close" : "open") + " signal " + std::to_string(c.signal) + " at call " +
                     std::to_string(c.call) + (c.disk_full ? " on a full disk" : ""));
        set_forms_tree(c.close ? open_dir : closed_dir);
        const harness::ChildEnd end = harness::run_in_child([&](int report) {
            platform::FaultPlan plan;
            plan.signal_call = c.call;
            plan.signal_number = c.signal;
            if (c.disk_full) plan.disk_full_after = 1000;
            platform::faults_set(plan);
            if (c.close) {
                pt::keys_push_text("S");
                push_keys({key_enter});
                static_cast<void>(formset_close(dir, prompts));  // the program ends with it
            } else {
                static_cast<void>(formset_open(dir, "S", prompts));
            }
            harness::tell_parent(report, "went on after the operation");
            return 0;
        });
        EXPECT_EQ(end.signal, c.signal);
        EXPECT_EQ(end.said, "");
        EXPECT_EQ(differences(forms_tree(), c.disk_full ? open_dir : c.close ? closed_dir : opened), "");
    }
}

TEST_F(FormSetTest, AFullDiskKeepsTheFormsAndTheOlderFormSet) {
    three_forms();
    write("S.SET", "an older FormSet");
    const Tree before = forms_tree();
    platform::FaultPlan plan;
    plan.disk_full_after = 4000;
    platform::faults_set(plan);
    EXPECT_EQ(close_as("S", {'Y', key_enter, key_enter}), CloseResult::refused);
    EXPECT_TRUE(shown("Disk is full. Function Aborted... Press any key to continue"));
    platform::faults_clear();
    EXPECT_EQ(forms_tree(), before);
}

TEST_F(FormSetTest, HostileMemberNamesNeverReachOutsideTheFormsDirectory) {
    const char* const hostile[] = {
        "\\SENTRY.TXT", "..\\SENTRY.TXT", "../SENTRY.TXT", "..\\..\\SENTRY.TXT", "C:SENTRY.TXT", "C:\\SENTRY.TXT",
        "C:\\OUT\\SENTRY.TXT", "A:SENTRY.TXT", "B:\\SENTRY.TXT", "/SENTRY.TXT", "OUT\\SENTRY.TXT", "OUT/SENTRY.TXT",
        "..", ".", "", "   ", "CON", "PRN", "NUL.FRM", "AUX", "COM1.TAB", "LPT2", "LONGERTHAN8.FRM", "A.FRMS",
        "\x01X.FRM", "X\x1B.FRM", "X.F\x7F", "*.FRM", "?.FRM", "A|B.FRM", "A:B", ".qp-scratch-1", "\xE9T\xE9.FRM",
        // plain names of the directory that are not a form's files
        "QP3.SYS", "QPMAIN", "QUILLPAD.TBL", "OTHER.SET", "QUILLPAD.DAT", "OPENSET.DAT"};
    std::string set = formset_bytes(records({RecordFields("GOOD")}), {}, 1);
    for (const char* name : hostile) set += raw_member(name, "planted");
    set += raw_member("GOOD.FRM", "good form");
    std::filesystem::create_directory(host("OUT"));
    std::ofstream(host("SENTRY.TXT")) << "sentinel";
    std::ofstream(host("OUT/SENTRY.TXT")) << "sentinel";
    write("EVIL.SET", set);
    std::filesystem::create_directory(env.host_dir('A') + "/x");
    const Tree outside_c = tree_of(env.host_dir('C')), drive_a = tree_of(env.host_dir('A')),
               drive_b = tree_of(env.host_dir('B'));

    for (std::size_t i = 0; i < std::size(hostile); ++i) push_keys({key_enter});
    EXPECT_EQ(formset_open(dir, "EVIL", prompts), OpenResult::done);
    EXPECT_TRUE(shown("A member with a bad file name was skipped"));
    EXPECT_EQ(read("GOOD.FRM"), "good form");
    EXPECT_NE(read("QUILLPAD.DAT"), "planted");
    EXPECT_NE(read("OPENSET.DAT"), "planted");

    Tree now = tree_of(env.host_dir('C'));
    for (const char* made : {"FORMS/GOOD.FRM", "FORMS/QUILLPAD.DAT", "FORMS/OPENSET.DAT"}) now.erase(made);
    EXPECT_EQ(now, outside_c);
    EXPECT_EQ(tree_of(env.host_dir('A')), drive_a);
    EXPECT_EQ(tree_of(env.host_dir('B')), drive_b);
}

TEST_F(FormSetTest, DamagedArchivesStopWithAMessageAndLeaveTheDirectoryAsItWas) {
    const std::string catalogue = records({RecordFields("A"), RecordFields("B")});
    const std::string good = formset_bytes(catalogue, {{"A.FRM", form_text(5, 3000)}, {"B.FRM", form_text(6, 900)}}, 2);
    EXPECT_EQ(formset_open(dir, "NONE", prompts), OpenResult::not_a_formset);
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        std::filesystem::remove_all(host("FORMS"));
        std::filesystem::create_directory(host("FORMS"));
        write("CUT.SET", good.substr(0, cut));
        push_keys({key_enter, key_enter});
        const OpenResult result = formset_open(dir, "CUT", prompts);
        while (pt::keys_left() > 0) wait_key();
        if (cut < 10 + catalogue.size()) {
            EXPECT_EQ(result, OpenResult::not_a_formset) << cut;
            EXPECT_EQ(forms_tree().size(), 1u) << cut;
            continue;
        }
        // Stopped by the damage: the directory as the open found it. Whole (the cut between two
        // members): the forms before the cut, whole, with the catalogue.
        Tree expected{{"CUT.SET", good.substr(0, cut)}};
        if (result == OpenResult::done) {
            const Tree packed = members_of(good);
            expected["QUILLPAD.DAT"] = catalogue;
            expected["OPENSET.DAT"] = "CUT";
            expected["A.FRM"] = packed.at("A.FRM");
            if (cut == good.size()) expected["B.FRM"] = packed.at("B.FRM");
        } else {
            EXPECT_EQ(result, OpenResult::not_opened) << cut;
        }
        EXPECT_EQ(differences(forms_tree(), expected), "") << "cut " << cut;
        EXPECT_EQ(pt::scratch_files_left(), 0) << cut;
    }
    // A table of more than 128 pairs, and a wrong marker.
    std::string long_table = formset_bytes("", {}, 0) + std::string("\x01\x00X.FRM\x00" "a\x02\x01", 11) +
                             std::string(258, '\x01');
    std::filesystem::remove_all(host("FORMS"));
    std::filesystem::create_directory(host("FORMS"));
    write("LONG.SET", long_table);
    push_keys({key_enter});
    EXPECT_EQ(formset_open(dir, "LONG", prompts), OpenResult::not_opened);
    EXPECT_TRUE(shown("LONG.SET is damaged"));
    std::filesystem::remove(form_host("QUILLPAD.DAT"));
    write("BAD.SET", "\x01\x00XAN_\x00\x00\x00\x00");
    EXPECT_EQ(formset_open(dir, "BAD", prompts), OpenResult::not_a_formset);
}

TEST_F(FormSetTest, OpeningWhileOpenAsksToCloseFirst) {
    three_forms();
    write("NEXT.SET", formset_bytes(records({RecordFields("N")}), {{"N.FRM", "next"}}, 1));
    const Tree before = forms_tree();
    push_keys({'N', key_enter});
    EXPECT_EQ(formset_open(dir, "NEXT", prompts), OpenResult::not_opened);
    EXPECT_TRUE(shown("An open FormSet already exist, do you want to close now (Y/N) ?"));
    EXPECT_EQ(forms_tree(), before);

    // Esc at the name the close asks for: nothing is closed, nothing opened.
    bottom_rows.clear();
    push_keys({'Y', key_enter, key_esc});
    EXPECT_EQ(formset_open(dir, "NEXT", prompts), OpenResult::not_opened);
    EXPECT_TRUE(shown("Enter the name of the Closed FormSet : "));
    EXPECT_EQ(forms_tree(), before);

    push_keys({'Y', key_enter});
    pt::keys_push_text("CUR");
    push_keys({key_enter});
    EXPECT_EQ(formset_open(dir, "NEXT", prompts), OpenResult::done);
    EXPECT_TRUE(shown("Enter the name of the Closed FormSet : "));
    EXPECT_TRUE(exists("CUR.SET"));
    EXPECT_EQ(read("N.FRM"), "next");
    EXPECT_FALSE(exists("A.FRM"));
    EXPECT_EQ(read("OPENSET.DAT"), "NEXT");
}

TEST_F(FormSetTest, ListingShowsTheFormSetsAndPicksOne) {
    push_keys({key_enter});
    EXPECT_EQ(formset_listing(dir), std::nullopt);
    EXPECT_TRUE(shown("No Closed FormSets found... Press any key to continue"));

    const std::string three = formset_bytes("", {}, 3);
    write("TAXES.SET", three, local(2001, 1, 3));
    write("ALPHA.SET", formset_bytes("", {}, 12), local(1994, 12, 24));
    // Without the marker this file must stay out of the list, which is why the count further down
    // is 3 with four .SET files present.
    write("NOTSET.SET", "no marker here");
    write("B.SET", three);
    std::vector<Snapshot> shots;
    // A picture is taken at each wait for a key, so shots[0] is the first screen and shots[n]
    // shows the effect of the first n keys.
    at_key = [&] { shots.push_back(screen_snapshot()); };
    push_keys({key_down, key_down, key_up, key_ctrl_end, key_ctrl_home, key_down, key_enter});
    // After Ctrl+Home one Down leads to the second name in order: ALPHA, B, TAXES.
    EXPECT_EQ(formset_listing(dir), std::optional<std::string>("B"));
    ASSERT_FALSE(shots.empty());
    const Snapshot& s = shots[0];
    EXPECT_EQ(s.text(1, 2, 15), "FormSet Listing");
    EXPECT_EQ(s.ch(1, 0), 0xC9);
    EXPECT_EQ(s.text(2, 2, 54), "      Compressed FormSets in Current Directory        ");
    EXPECT_EQ(s.text(4, 2, 31), "               Set Name  \xB3" "Forms");
    // The size is 10 because this archive is a bare head, with no catalogue and no members.
    EXPECT_EQ(s.text(6, 2, 55), std::string(17, ' ') + "ALPHA   \xB3  12 \xB3" "12/24/94\xB3" "    10" + std::string(8, ' '));
    EXPECT_EQ(s.attr(6, 2), screen_colour(7)) << "the first FormSet is selected";
    // Rows start at 6 in name order, so TAXES, written first, is third.
    EXPECT_EQ(s.text(8, 2, 25), std::string(17, ' ') + "TAXES   ");
    EXPECT_EQ(s.text(8, 34, 8), "01/03/01");
    EXPECT_EQ(s.attr(7, 2), screen_colour(2));
    EXPECT_EQ(s.text(16, 59, 19), "FormSets:         3");
    EXPECT_EQ(s.text(18, 59, 9), "Disksize:");
    EXPECT_EQ(s.text(20, 59, 5), "Free:");
    // After Down, Down, Up the second row is the selected one.
    EXPECT_EQ(shots[3].attr(7, 2), screen_colour(7));
    EXPECT_EQ(shots[4].attr(8, 2), screen_colour(7)) << "Ctrl+End: the last";
    for (const Snapshot& shot : shots)
        for (int r = 2; r <= 21; ++r) EXPECT_EQ(shot.ch(r, 57), 0xBA) << "the right frame on row " << r;
}

TEST_F(FormSetTest, ListingStopsAt199AndScrolls) {
    const std::string set = formset_bytes("", {}, 1);
    for (int i = 0; i < 205; ++i) {
        char name[16];
        // Zero-padded numbers make the name order equal the number order, which the expected names
        // below depend on.
        std::snprintf(name, sizeof name, "S%03d.SET", i);
        write(name, set);
    }
    std::vector<Snapshot> shots;
    at_key = [&] { shots.push_back(screen_snapshot()); };
    push_keys({key_ctrl_end, key_up, key_enter});
    // The list holds S000 to S198, so Ctrl+End selects S198 and Up moves to S197; the last six
    // files are left out.
    EXPECT_EQ(formset_listing(dir), std::optional<std::string>("S197"));
    EXPECT_EQ(shots[0].text(16, 59, 19), "FormSets:       199");
    EXPECT_EQ(shots[1].text(21, 16, 8), "    S198") << "the last visible row after Ctrl+End";
    EXPECT_EQ(shots[1].attr(21, 2), screen_colour(7));
    // Rows 6 to 21 show 16 names, so with S198 at the bottom the top one is 198 - 15 = 183.
    EXPECT_EQ(shots[1].text(6, 16, 8), "    S183");
}
