// The retrying file operations, the drive-error handler and the copy into a directory, through the
// platform's fault plan.
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/disk.h"
#include "common/safe_file.h"
#include "platform/dos_file.h"
#include "platform/faults.h"
#include "platform/video.h"
#include "screen/drive_prompt.h"
#include "tests/screen/fixture.h"

using namespace common;
using namespace screen;

namespace {

class SafeFileTest : public ScreenTest {
protected:
    // The base fixture comes first because the handler and the file on A: are set up on top of it.
    // The ten digits are what the tests later read, copy or expect to find untouched.
    void SetUp() override {
        ScreenTest::SetUp();
        drive_error_install();
        write_file("DATA.DAT", "0123456789", 'A');
    }

    // Drive A: with its door open until the first key is read; what row 24 showed then.
    void open_door_until_first_key() {
        platform::FaultPlan plan;
        plan.drives_not_ready = "A";
        platform::faults_set(plan);
        // The hook runs while the prompt is still waiting, so it can record row 24 and end the
        // fault before the operation is tried again. With the fault gone, the next try succeeds
        // and one key is enough.
        pt::on_key_read([this] {
            ++prompts;
            prompt_row = pt::screen_row_text(24);
            platform::faults_clear();  // the user closes the door
        });
    }

    int prompts = 0;
    std::string prompt_row;
};

// This is the bare text; the comparison pads it with blanks to the 80 columns of the row.
const std::string prompt = "Drive A not ready(Press any key to retry, 'ESC' to Exit...)";

TEST_F(SafeFileTest, RetryAfterClosingTheDoorCompletesEachOperation) {
    struct Case {
        const char* what;
        // Each run hides its operation's own success value, such as a handle, 0 or a non-null
        // stream, behind a plain true, so that one loop can check them all.
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"safe_open", [] {
             int h = safe_open("A:\\DATA.DAT", platform::open_read);
             bool ok = h >= 0;
             if (ok) {
                 EXPECT_EQ(platform::file_close(h), 0);
             }
             return ok;
         }},
        {"safe_access", [] { return safe_access("A:\\DATA.DAT") == 0; }},
        {"safe_fopen", [] {
             platform::Stream* s = safe_fopen("A:\\DATA.DAT", "rb");
             if (s != nullptr) {
                 EXPECT_EQ(platform::stream_close(s), 0);
             }
             return s != nullptr;
         }},
        {"safe_unlink", [this] { return safe_unlink("A:\\DATA.DAT") == 0 && read_file("DATA.DAT", 'A').empty(); }},
        {"disk_free_retry", [] { return disk_free_retry('A') > 0; }},
        {"copy_file_to_dir", [this] {
             return copy_file_to_dir("C:\\", "A:\\DATA.DAT") == 0 && read_file("DATA.DAT") == "0123456789";
         }},
    };
    for (const Case& c : cases) {
        // The file is written anew for each case because the safe_unlink case deletes it.
        write_file("DATA.DAT", "0123456789", 'A');
        prompts = 0;
        open_door_until_first_key();
        // The key is queued before the call, which would otherwise wait with nobody to press one.
        // Any key but Esc means retry.
        push_key('r');
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(prompts, 1) << c.what;
        EXPECT_EQ(prompt_row, prompt + std::string(80 - prompt.size(), ' ')) << c.what;
        // A retry that succeeds has to leave no error state behind, or the next caller would take
        // the call for a failed one.
        EXPECT_EQ(drive_error_state(), 0) << c.what;
        // The prompt is taken away again.
        EXPECT_EQ(pt::screen_row_text(24), std::string(80, ' ')) << c.what;
        // The hook refers to this fixture object, so it is removed before the object can go away.
        pt::on_key_read(nullptr);
    }
}

// The file calls ask whatever prompt is installed, and draw nothing themselves: true retries until
// the drive is ready, false gives up, and without a prompt a drive that is not ready fails at once.
TEST(FileCallPrompts, ADriveNotReadyAsksTheInstalledPromptAlone) {
    // A bare environment is used instead of the fixture, so the only prompts are those the test
    // installs.
    pt::Environment env;
    harness::write_file(env.host_dir('A') + "/DATA.DAT", "data");
    const std::string screen = pt::screen_dump();
    // These are static so that the prompt lambdas can use them without capturing anything.
    static std::string asked;
    static int retries;
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    FileCallPrompts prompts;
    prompts.drive_not_ready = [](char drive) {
        asked += drive;
        // With retries at 2, the first two answers leave the door open. The third finds 0, clears
        // the fault and says retry as well, which makes three questions and "AAA".
        if (retries-- > 0) return true;
        platform::faults_clear();
        return true;
    };
    drive_error_handler_install(prompts);
    asked.clear();
    retries = 2;
    platform::faults_set(plan);
    EXPECT_EQ(safe_access("A:\\DATA.DAT"), 0);
    EXPECT_EQ(asked, "AAA") << "asked until the drive was ready";

    prompts.drive_not_ready = [](char drive) {
        asked += drive;
        return false;
    };
    drive_error_handler_install(prompts);
    asked.clear();
    // The third answer above cleared the fault, so it has to be set again before the refusal can
    // be tested.
    platform::faults_set(plan);
    EXPECT_EQ(safe_open("A:\\DATA.DAT", platform::open_read), -1);
    EXPECT_EQ(asked, "A");
    // Giving up leaves state 27, the same value that safe_access returns as its result below.
    EXPECT_EQ(drive_error_state(), 27);

    drive_error_handler_install({});
    EXPECT_EQ(safe_access("A:\\DATA.DAT"), 27);
    // The dump from the start still matches, so neither the questions nor the failures drew
    // anything.
    EXPECT_EQ(pt::screen_dump(), screen);
    EXPECT_EQ(pt::keys_left(), 0u);
}

// A printer that did not take a printout is asked about through its own prompt, told whether the
// printout was kept: a yes is answered retry (the printer hands it over again itself), a no or no
// prompt gives up; a drive's yes still fails the DOS call, which the retrying call repeats.
TEST(FileCallPrompts, APrinterNotReadyAsksItsPromptAndARetryIsAnsweredRetry) {
    pt::Environment env;
    static std::string asked;
    struct Case {
        const char* what;
        bool (*printer)(bool kept);
        // A plain function pointer: the lambdas stored here must not capture, which is why they
        // write to the static text.
        platform::CriticalError error;
        platform::CriticalAnswer answer;
        // The state expected after the handler has answered: 1 when the prompt said yes, 27 when
        // it said no or there was none.
        int state;
    };
    auto again = [](bool kept) {
        asked += kept ? "kept " : "lost ";
        return true;
    };
    auto give_up = [](bool kept) {
        asked += kept ? "kept " : "lost ";
        return false;
    };
    const Case cases[] = {
        {"printer, again", again, platform::CriticalError::printer_not_ready, platform::CriticalAnswer::retry, 1},
        {"printer, given up", give_up, platform::CriticalError::printer_not_ready, platform::CriticalAnswer::fail, 27},
        {"printer, no prompt", nullptr, platform::CriticalError::printer_not_ready, platform::CriticalAnswer::fail, 27},
        {"drive, again", again, platform::CriticalError::drive_not_ready, platform::CriticalAnswer::fail, 1},
    };
    for (const Case& c : cases) {
        FileCallPrompts prompts;
        prompts.printer_not_ready = c.printer;
        // The drive prompt says yes in every case, so the last row shows that a drive's yes still
        // comes back as fail, with state 1.
        prompts.drive_not_ready = [](char) { return true; };
        drive_error_handler_install(prompts);
        asked.clear();
        // A printer error has no drive letter, so 0 is passed in its place.
        EXPECT_EQ(drive_error_handler(c.error == platform::CriticalError::drive_not_ready ? 'A' : 0, c.error), c.answer)
            << c.what;
        EXPECT_EQ(drive_error_state(), c.state) << c.what;
        // The last row has a printer prompt too, but a drive error must not reach it, so nothing
        // may be recorded there.
        const bool printer_asked = c.printer != nullptr && c.error == platform::CriticalError::printer_not_ready;
        EXPECT_EQ(asked, printer_asked ? "lost " : "") << c.what << ": nothing was kept in print.out";
    }
    // Empty prompts replace the test's own, so its lambdas do not stay installed after it ends.
    drive_error_handler_install({});
}

TEST_F(SafeFileTest, EscGivesEachFailureResult) {
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    platform::faults_set(plan);
    // One Esc is queued for each call and the fault stays on throughout. If a call did not ask,
    // its key would be left over and the count at the end would not be 0.
    push_key(key_esc);
    EXPECT_EQ(safe_open("A:\\DATA.DAT", platform::open_read), -1);
    EXPECT_EQ(drive_error_state(), 27);
    push_key(key_esc);
    // The failure value depends on the call: 27 from safe_access and safe_unlink, -1 from
    // safe_open and copy_file_to_dir, a null stream from safe_fopen and 0 bytes from
    // disk_free_retry.
    EXPECT_EQ(safe_access("A:\\DATA.DAT"), 27);
    push_key(key_esc);
    EXPECT_EQ(safe_unlink("A:\\DATA.DAT"), 27);
    push_key(key_esc);
    EXPECT_EQ(safe_fopen("A:\\DATA.DAT", "rb"), nullptr);
    push_key(key_esc);
    EXPECT_EQ(disk_free_retry('A'), 0);
    push_key(key_esc);
    EXPECT_EQ(copy_file_to_dir("C:\\", "A:\\DATA.DAT"), -1);
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_EQ(pt::screen_row_text(24), std::string(80, ' '));
    platform::faults_clear();
    // The refused safe_unlink must not have removed or changed the file.
    EXPECT_EQ(read_file("DATA.DAT", 'A'), "0123456789");
}

TEST_F(SafeFileTest, SeveralRetriesWhileTheDoorStaysOpen) {
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    platform::faults_set(plan);
    int reads = 0;
    pt::on_key_read([&] {
        // The door closes only at the third key, so x and y each lead to another failed try and
        // another prompt, and z to the try that succeeds.
        if (++reads == 3) platform::faults_clear();
    });
    push_keys({'x', 'y', 'z'});
    EXPECT_EQ(safe_access("A:\\DATA.DAT"), 0);
    EXPECT_EQ(reads, 3);
}

TEST_F(SafeFileTest, ReadsAndWritesThroughHandlesAndStreams) {
    int h = safe_open("A:\\DATA.DAT", platform::open_read_write);
    ASSERT_GE(h, 0);
    char buffer[16] = {};
    EXPECT_EQ(safe_read(h, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Reading four bytes moved the file position to 4, so "ab" replaces the digits 4 and 5 and the
    // rest stays.
    EXPECT_EQ(safe_write(h, "ab", 2), 2);
    EXPECT_EQ(platform::file_close(h), 0);
    EXPECT_EQ(read_file("DATA.DAT", 'A'), "0123ab6789");

    platform::Stream* s = safe_fopen("A:\\OUT.DAT", "wb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(safe_fwrite("xyz", 1, 3, s), 3u);
    EXPECT_EQ(platform::stream_close(s), 0);
    s = safe_fopen("A:\\OUT.DAT", "rb");
    ASSERT_NE(s, nullptr);
    // Eight items are asked for, but the file holds three; the short count is returned and is not
    // an error.
    EXPECT_EQ(safe_fread(buffer, 1, 8, s), 3u);
    EXPECT_EQ(platform::stream_close(s), 0);
    // A missing file gives -1, which callers can tell from the 27 of a drive that failed.
    EXPECT_EQ(safe_access("A:\\NONE.DAT"), -1);
    // Deleting a file that is not there counts as done.
    EXPECT_EQ(safe_unlink("A:\\NONE.DAT"), 0);
    EXPECT_EQ(safe_access("A:\\"), 0);      // directories exist too
    EXPECT_EQ(safe_open("A:\\NONE.DAT", platform::open_read), -1);
    // Missing files are ordinary results and not critical errors, so the state stays 0 after them.
    EXPECT_EQ(drive_error_state(), 0);
}

TEST_F(SafeFileTest, OtherCriticalErrorsFailAtOnceWithoutAMessage) {
    platform::FaultPlan plan;
    plan.drives_write_protected = "A";
    platform::faults_set(plan);
    std::string before = pt::screen_dump();
    // Write protection cannot be cured by a retry prompt, so the call fails without a question. No
    // key is queued, and the screen must match the dump taken before.
    EXPECT_EQ(safe_unlink("A:\\DATA.DAT"), 27);
    platform::Stream* s = safe_fopen("A:\\NEW.DAT", "wb");
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(drive_error_state(), 27);
    EXPECT_EQ(pt::screen_dump(), before);
    EXPECT_EQ(pt::keys_left(), 0u);
    platform::faults_clear();
    // The protected file is still there with its old contents.
    EXPECT_EQ(read_file("DATA.DAT", 'A'), "0123456789");
}

TEST_F(SafeFileTest, NoMemoryForThePromptFailsTheCall) {
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    platform::faults_set(plan);
    pt::memory_refuse(1, true);
    // Without memory the prompt cannot be put up, so the call gives the same 27 as a refusal. No
    // key is queued because none may be waited for.
    EXPECT_EQ(safe_access("A:\\DATA.DAT"), 27);
    pt::memory_refuse(0);
    EXPECT_EQ(pt::keys_left(), 0u);
}

class CopyFileTest : public ScreenTest {
protected:
    // Every host entry of a drive's root, hidden ones included.
    std::set<std::string> entries(char drive) {
        // A set makes the comparison independent of the order in which the host lists the
        // directory.
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(env.host_dir(drive))) out.insert(e.path().filename());
        return out;
    }
    // The message is on screen while its key is awaited; afterwards the screen is as it was,
    // although it was written at the bottom row, where a line feed scrolls the screen.
    void SetUp() override {
        ScreenTest::SetUp();
        drive_error_install();
        // Every row gets a different text, so a screen that scrolled by even one line no longer
        // matches the dump.
        for (int r = 0; r < 25; ++r) put_text(r, 0, "row " + std::to_string(r), 0x1F);
        platform::video_set_cursor(24, 30);
        before = pt::screen_dump();
        // The dump is taken at the moment of the key read, the only time the message can be seen.
        pt::on_key_read([this] { at_key = pt::screen_dump(); });
    }
    // The hook writes into this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { pt::on_key_read(nullptr); }
    void expect_open_failure_said() {
        EXPECT_EQ(pt::keys_left(), 0u);
        EXPECT_NE(at_key.find("Unable to open file"), std::string::npos) << at_key;
        EXPECT_EQ(pt::screen_dump(), before);
        // The cursor goes back to the bottom row, so that a further failure in the same test meets
        // the same risk of scrolling.
        platform::video_set_cursor(24, 30);
    }
    std::string before, at_key;
};

TEST_F(CopyFileTest, CopiesUnderItsOwnNameAndLeavesNothingElse) {
    std::string data(40000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values, zero and line ends included,
    // so a copy that treated the data as text would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    write_file("TAXES.FRM", data);
    std::filesystem::create_directories(env.host_dir('A') + "/BACK");
    // The directory comes with blanks around it and no closing backslash; both have to be put
    // right before the name is added.
    EXPECT_EQ(copy_file_to_dir(" A:\\BACK ", "C:\\TAXES.FRM"), 0);
    EXPECT_EQ(read_file("BACK/TAXES.FRM", 'A'), data);
    EXPECT_EQ(copy_file_to_dir("A:", "C:TAXES.FRM"), 0);  // the name after the ":"
    EXPECT_EQ(read_file("TAXES.FRM", 'A'), data);
    // The exact set of entries shows that no working file is left beside the two copies.
    EXPECT_EQ(entries('A'), (std::set<std::string>{"BACK", "TAXES.FRM"}));

    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\MISSING.FRM"), -1);
    pt::memory_refuse(1);
    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\TAXES.FRM"), -1);
}

// A file copied onto itself is refused before anything is written; a user's file with a
// scratch-like name (QPCOPY.$$$) is an ordinary file.
TEST_F(CopyFileTest, OntoItselfIsRefusedAndNoScratchNameIsAUsersFile) {
    write_file("TAXES.FRM", "taxes");
    push_key('x');
    // The source is named without drive or directory, so the two paths differ as text although
    // they mean the same file.
    EXPECT_EQ(copy_file_to_dir("C:\\", "TAXES.FRM"), -1);
    EXPECT_EQ(read_file("TAXES.FRM"), "taxes");
    write_file("QPCOPY.$$$", "a user's file");
    push_key('x');
    EXPECT_EQ(copy_file_to_dir("C:\\", "QPCOPY.$$$"), -1);
    EXPECT_EQ(read_file("QPCOPY.$$$"), "a user's file");
    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\QPCOPY.$$$"), 0);
    EXPECT_EQ(read_file("QPCOPY.$$$", 'A'), "a user's file");
    EXPECT_EQ(entries('A'), (std::set<std::string>{"QPCOPY.$$$"}));
}

TEST_F(CopyFileTest, FullDiskKeepsTheOldTargetAndLeavesNoPartialFile) {
    write_file("TAXES.FRM", std::string(40000, 'n'));
    write_file("TAXES.FRM", "old contents", 'A');
    platform::FaultPlan plan;
    // The limit is below the 40000 bytes of the source, so the disk fills up in the middle of the
    // copy.
    plan.disk_full_after = 20000;
    platform::faults_set(plan);
    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\TAXES.FRM"), -1);
    platform::faults_clear();
    EXPECT_EQ(read_file("TAXES.FRM", 'A'), "old contents");
    EXPECT_EQ(entries('A'), (std::set<std::string>{"TAXES.FRM"}));

    // B: has no earlier target, so here the failed copy must leave the directory empty instead of
    // keeping an old file.
    platform::faults_set(plan);
    EXPECT_EQ(copy_file_to_dir("B:\\", "C:\\TAXES.FRM"), -1);
    platform::faults_clear();
    EXPECT_TRUE(std::filesystem::is_empty(env.host_dir('B')));
}

// A target that cannot be made says so and waits for a key: no such directory, a directory in the
// way, a read-only file (left as it was).
TEST_F(CopyFileTest, TargetThatCannotBeMadeSaysSoAndWaitsForAKey) {
    write_file("TAXES.FRM", "new");
    push_key('x');
    EXPECT_EQ(copy_file_to_dir("A:\\NODIR", "C:\\TAXES.FRM"), -1);
    expect_open_failure_said();

    // A directory that bears the target's name stands in the way of the file.
    std::filesystem::create_directories(env.host_dir('A') + "/TAXES.FRM");
    push_key('x');
    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\TAXES.FRM"), -1);
    expect_open_failure_said();
    std::filesystem::remove(env.host_dir('A') + "/TAXES.FRM");

    write_file("TAXES.FRM", "old", 'B');
    // The permission is set on the host file itself, which makes the target read-only for the
    // copy.
    ASSERT_EQ(::chmod((env.host_dir('B') + "/TAXES.FRM").c_str(), 0444), 0);
    push_key('x');
    EXPECT_EQ(copy_file_to_dir("B:\\", "C:\\TAXES.FRM"), -1);
    expect_open_failure_said();
    EXPECT_EQ(read_file("TAXES.FRM", 'B'), "old");
    struct stat st;
    ASSERT_EQ(::stat((env.host_dir('B') + "/TAXES.FRM").c_str(), &st), 0);
    // The mode is checked along with the contents, because a target made writable or created anew
    // would also be a change.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

}  // namespace
