// Copy and move under faults injected through the platform layer (each file call failing in turn,
// once and from then on; the destination full after N bytes) and onto a real 360K tmpfs: every
// form is afterwards whole in the source or whole in the destination, files and record together.
#include "tests/suite/manager/transfer_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/faults.h"

using namespace screen;

namespace {

struct Form {
    const char* name;
    std::vector<std::string> files;
    bool catalogued;
};

const std::vector<Form> forms = {
    {"P", {"P.FRM", "P.TAB", "P.LST"}, true},
    {"S", {"S.FRM"}, false},
    {"T", {"T.FRM"}, true},
};

class TransferFaultsTest : public TransferTest {
protected:
    // Fresh forms and an empty destination drive A:, P, S and T tagged.
    void round() {
        platform::faults_clear();
        std::filesystem::remove_all(host("FORMS"));
        std::filesystem::create_directory(host("FORMS"));
        for (const auto& e : std::filesystem::directory_iterator(env.host_dir('A'))) std::filesystem::remove_all(e);
        standard_forms();
        original = source();
        tag({"P", "S", "T"});
    }

    // Runs the operation with as many keys as its messages may want; typed-ahead keys that are not
    // Esc wait for the messages.
    void run(TransferKind kind, const platform::FaultPlan& plan) {
        pt::keys_push_text("A:\\");
        push_keys({key_enter});
        for (int i = 0; i < 40; ++i) push_keys({'x'});
        platform::faults_set(plan);
        static_cast<void>(forms_transfer(kind, dir, prompts));  // any result: the files are what is checked
        platform::faults_clear();
        while (pt::keys_left() > 0) platform::key_read();
    }

    static bool whole_in(const DirectoryPicture& d, const DirectoryPicture& original, const Form& f) {
        for (const auto& file : f.files) {
            const auto it = d.find(file);
            if (it == d.end() || it->second != original.at(file)) return false;
        }
        if (!f.catalogued) return true;
        const auto cat = d.find("QUILLPAD.DAT");
        return cat != d.end() && record_of(cat->second, f.name) == record_of(original.at("QUILLPAD.DAT"), f.name);
    }

    // Every form whole somewhere; a record left in the source names files that are all there; the
    // source catalogue holds only whole original records.
    void check(const std::string& what) {
        const DirectoryPicture s = source(), d = picture(env.host_dir('A'));
        for (const Form& f : forms) {
            EXPECT_TRUE(whole_in(s, original, f) || whole_in(d, original, f)) << what << ": " << f.name << " lost";
            const auto cat = s.find("QUILLPAD.DAT");
            if (f.catalogued && cat != s.end() && !record_of(cat->second, f.name).empty()) {
                EXPECT_TRUE(whole_in(s, original, f)) << what << ": the source catalogue names " << f.name
                                                      << " without all its files";
            }
        }
        const std::string& cat = s.at("QUILLPAD.DAT");  // R is never moved, so the catalogue stays
        ASSERT_EQ(cat.size() % record_size, 0u) << what;
        for (std::size_t at = 0; at < cat.size(); at += record_size)
            EXPECT_NE(original.at("QUILLPAD.DAT").find(cat.substr(at, record_size)), std::string::npos) << what;
    }

    DirectoryPicture original;
};

}  // namespace

TEST_F(TransferFaultsTest, EachFileCallFailingInTurnLosesNoForm) {
    for (const TransferKind kind : {TransferKind::move, TransferKind::copy}) {
        long calls = 0;
        {
            round();
            pt::keys_push_text("A:\\");
            push_keys({key_enter, 'x'});
            platform::faults_set({});
            EXPECT_EQ(forms_transfer(kind, dir, prompts), TransferResult::done);
            calls = platform::faults_call_count();
            platform::faults_clear();
        }
        ASSERT_GT(calls, 20);
        // A copy changes nothing at the source, so one failing call at a time is enough there.
        for (const bool from_then_on : {false, true}) {
            if (from_then_on && kind == TransferKind::copy) continue;
            for (long n = 1; n <= calls + 1; ++n) {
                const std::string what = std::string(kind == TransferKind::move ? "move" : "copy") + ", call " +
                                         std::to_string(n) + (from_then_on ? " on" : "");
                round();
                platform::FaultPlan plan;
                plan.fail_call = n;
                plan.fail_from_then_on = from_then_on;
                run(kind, plan);
                check(what);
                if (kind == TransferKind::copy) {
                    EXPECT_EQ(source(), original) << what;
                }
            }
        }
    }
}

// The process killed at each file call of a copy and of a move, then the user's next step, the
// same command again answering Y to each question: every form is whole somewhere each time, and
// no form file in the destination is cut short.
TEST_F(TransferFaultsTest, KilledAtEachFileCallThenRunAgainLosesNoForm) {
    auto no_file_cut_short = [&](const std::string& what) {
        for (const auto& [name, bytes] : picture(env.host_dir('A'))) {
            if (name == "QUILLPAD.DAT" || name.rfind(".qp-scratch-", 0) == 0) continue;
            EXPECT_TRUE(original.count(name) && original.at(name) == bytes) << what << ": " << name;
        }
    };
    for (const TransferKind kind : {TransferKind::move, TransferKind::copy}) {
        round();
        pt::keys_push_text("A:\\");
        push_keys({key_enter, 'x'});
        platform::faults_set({});
        ASSERT_EQ(forms_transfer(kind, dir, prompts), TransferResult::done);
        const long calls = platform::faults_call_count();
        platform::faults_clear();
        ASSERT_GT(calls, 20);
        for (long n = 1; n <= calls; ++n) {
            const std::string what = std::string(kind == TransferKind::move ? "move" : "copy") + " killed at call " +
                                     std::to_string(n);
            round();
            pt::keys_push_text("A:\\");
            push_keys({key_enter, 'x'});
            ASSERT_TRUE(pt::run_killed_at(n, [&] { static_cast<void>(forms_transfer(kind, dir, prompts)); })) << what;
            while (pt::keys_left() > 0) platform::key_read();
            check(what);
            no_file_cut_short(what);
            pt::keys_push_text("A:\\");
            push_keys({key_enter});
            for (int i = 0; i < 10; ++i) push_keys({'Y', key_enter});
            static_cast<void>(forms_transfer(kind, dir, prompts));
            while (pt::keys_left() > 0) platform::key_read();
            check(what + ", then again");
            no_file_cut_short(what + ", then again");
        }
    }
}

TEST_F(TransferFaultsTest, DestinationFullAfterAnyNumberOfBytesLosesNoForm) {
    for (long bytes = 0; bytes <= 8000; bytes += 97) {
        const std::string what = "full after " + std::to_string(bytes);
        round();
        platform::FaultPlan plan;
        plan.disk_full_after = bytes;
        run(TransferKind::move, plan);
        check(what);
    }
    // A full destination is reported as the disk being full.
    round();
    platform::FaultPlan plan;
    plan.disk_full_after = 400;
    run(TransferKind::move, plan);
    EXPECT_TRUE(was_shown("Disk is full. Function Aborted... Press any key to continue"));
}

TEST_F(TransferFaultsTest, ARealSmallDisketteFilledDuringTheMove) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    const std::string mount = env.host_dir('A');
    if (std::system(("mount -t tmpfs -o size=360k tmpfs " + mount + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Forms of 100K each: the diskette holds three of them at most.
    write("QUILLPAD.DAT", records({{"A1"}, {"A2"}, {"A3"}, {"A4"}, {"A5"}}));
    std::vector<std::string> names;
    for (int i = 1; i <= 5; ++i) {
        const std::string n = "A" + std::to_string(i);
        write(n + ".FRM", std::string(100 * 1024, static_cast<char>('0' + i)));
        names.push_back(n);
    }
    const DirectoryPicture before = source();
    tag(names);
    pt::keys_push_text("A:\\");
    push_keys({key_enter});
    for (int i = 0; i < 10; ++i) push_keys({'x'});
    EXPECT_EQ(forms_transfer(TransferKind::move, dir, prompts), TransferResult::failed);
    while (pt::keys_left() > 0) platform::key_read();
    EXPECT_TRUE(was_shown("Disk is full. Function Aborted... Press any key to continue"));
    const DirectoryPicture s = source(), d = picture(mount);
    int moved = 0;
    for (const std::string& n : names) {
        const std::string frm = n + ".FRM";
        const bool in_source = s.count(frm) != 0 && s.at(frm) == before.at(frm) &&
                               !record_of(s.at("QUILLPAD.DAT"), n).empty();
        const bool in_destination = d.count(frm) != 0 && d.at(frm) == before.at(frm) && d.count("QUILLPAD.DAT") &&
                                    !record_of(d.at("QUILLPAD.DAT"), n).empty();
        EXPECT_TRUE(in_source != in_destination) << n;
        moved += in_destination;
        // No cut-off copy is left on the diskette.
        if (d.count(frm) != 0) {
            EXPECT_EQ(d.at(frm), before.at(frm)) << n;
        }
    }
    EXPECT_GE(moved, 1);
    EXPECT_LE(moved, 3);
    EXPECT_EQ(std::system(("umount " + mount).c_str()), 0);
}
