// The retrying file operations and the drive-error handler, through the platform's fault plan.
#include <string>

#include "fixture.h"
#include "platform/dos_file.h"
#include "platform/faults.h"
#include "screen/disk.h"
#include "screen/safe_file.h"

namespace {

// Runs the retrying file calls against a drive A that a fault plan makes fail, then checks three
// things: the call's result, drive_error_state and screen row 24. SetUp installs the drive-error
// handler after the base fixture is ready and puts a ten-byte DATA.DAT on drive A. The retry tests
// lift the fault from inside the key-read hook, so the drive becomes ready between the prompt and
// the retry. Keys have to be pushed before the call under test, because the call itself reads
// them.
class SafeFileTest : public ScreenTest {
protected:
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
        // Row 24 is copied inside the hook because the prompt is taken away once the key has been
        // handled. The counter counts key reads, so a second prompt for the same operation would
        // make it 2.
        pt::on_key_read([this] {
            ++prompts;
            prompt_row = pt::screen_row_text(24);
            platform::faults_clear();  // the user closes the door
        });
    }

    int prompts = 0;
    std::string prompt_row;
};

const std::string prompt = "Drive A not ready(Press any key to retry, 'ESC' to Exit...)";

TEST_F(SafeFileTest, RetryAfterClosingTheDoorCompletesEachOperation) {
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"safe_open", [] {
             int h = safe_open("A:\\DATA.DAT", platform::open_read);
             bool ok = h >= 0;
             if (ok) platform::file_close(h);
             return ok;
         }},
        {"safe_access", [] { return safe_access("A:\\DATA.DAT") == 0; }},
        {"safe_fopen", [] {
             platform::Stream* s = safe_fopen("A:\\DATA.DAT", "rb");
             if (s != nullptr) platform::stream_close(s);
             return s != nullptr;
         }},
        {"safe_unlink", [this] { return safe_unlink("A:\\DATA.DAT") == 0 && read_file("DATA.DAT", 'A').empty(); }},
        {"disk_free_retry", [] { return disk_free_retry('A') > 0; }},
    };
    for (const Case& c : cases) {
        // The safe_unlink case deletes the file, so it is written anew before each case and while
        // the drive is still ready.
        write_file("DATA.DAT", "0123456789", 'A');
        prompts = 0;
        open_door_until_first_key();
        push_key('r');
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(prompts, 1) << c.what;
        // The prompt has 59 characters, so 21 spaces must fill the row to its 80 columns.
        EXPECT_EQ(prompt_row, prompt + std::string(80 - prompt.size(), ' ')) << c.what;
        EXPECT_EQ(drive_error_state(), 0) << c.what;
        // The prompt is taken away again.
        EXPECT_EQ(pt::screen_row_text(24), std::string(80, ' ')) << c.what;
        pt::on_key_read(nullptr);
    }
}

TEST_F(SafeFileTest, EscGivesEachFailureResult) {
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    platform::faults_set(plan);
    // One ESC is queued per call. Each call reports the failure in its own way: safe_open gives -1
    // and leaves 27 in drive_error_state, safe_access and safe_unlink return 27 itself, safe_fopen
    // gives a null pointer and disk_free_retry gives 0.
    push_key(key_esc);
    EXPECT_EQ(safe_open("A:\\DATA.DAT", platform::open_read), -1);
    EXPECT_EQ(drive_error_state(), 27);
    push_key(key_esc);
    EXPECT_EQ(safe_access("A:\\DATA.DAT"), 27);
    push_key(key_esc);
    EXPECT_EQ(safe_unlink("A:\\DATA.DAT"), 27);
    push_key(key_esc);
    EXPECT_EQ(safe_fopen("A:\\DATA.DAT", "rb"), nullptr);
    push_key(key_esc);
    EXPECT_EQ(disk_free_retry('A'), 0);
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_EQ(pt::screen_row_text(24), std::string(80, ' '));
    platform::faults_clear();
    EXPECT_EQ(read_file("DATA.DAT", 'A'), "0123456789");
}

TEST_F(SafeFileTest, SeveralRetriesWhileTheDoorStaysOpen) {
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    platform::faults_set(plan);
    int reads = 0;
    // The fault goes away during the third read, so the retries after 'x' and 'y' fail again and
    // the one after 'z' succeeds.
    pt::on_key_read([&] {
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
    // Reading and writing share the handle's position: after 4 bytes are read, "ab" lands on
    // offsets 4 and 5 and replaces "45".
    EXPECT_EQ(safe_write(h, "ab", 2), 2);
    platform::file_close(h);
    EXPECT_EQ(read_file("DATA.DAT", 'A'), "0123ab6789");

    platform::Stream* s = safe_fopen("A:\\OUT.DAT", "wb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(safe_fwrite("xyz", 1, 3, s), 3u);
    platform::stream_close(s);
    s = safe_fopen("A:\\OUT.DAT", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(safe_fread(buffer, 1, 8, s), 3u);
    platform::stream_close(s);
    // A missing file is no drive error, so the state stays 0 to the end. safe_access answers -1
    // here, not 27, and safe_unlink counts a file that is already gone as deleted.
    EXPECT_EQ(safe_access("A:\\NONE.DAT"), -1);
    EXPECT_EQ(safe_unlink("A:\\NONE.DAT"), 0);
    EXPECT_EQ(safe_access("A:\\"), 0);      // directories exist too
    EXPECT_EQ(safe_open("A:\\NONE.DAT", platform::open_read), -1);
    EXPECT_EQ(drive_error_state(), 0);
}

TEST_F(SafeFileTest, OtherCriticalErrorsFailAtOnceWithoutAMessage) {
    platform::FaultPlan plan;
    plan.drives_write_protected = "A";
    platform::faults_set(plan);
    // The whole screen is compared, so a prompt drawn anywhere would show. No key is pushed, as
    // these errors must not wait for one.
    std::string before = pt::screen_dump();
    EXPECT_EQ(safe_unlink("A:\\DATA.DAT"), 27);
    platform::Stream* s = safe_fopen("A:\\NEW.DAT", "wb");
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(drive_error_state(), 27);
    EXPECT_EQ(pt::screen_dump(), before);
    EXPECT_EQ(pt::keys_left(), 0u);
    platform::faults_clear();
    EXPECT_EQ(read_file("DATA.DAT", 'A'), "0123456789");
}

TEST_F(SafeFileTest, NoMemoryForThePromptFailsTheCall) {
    platform::FaultPlan plan;
    plan.drives_not_ready = "A";
    platform::faults_set(plan);
    // When the prompt cannot get its memory, the call ends with the same 27 that ESC gives, and it
    // does so without reading a key.
    pt::memory_refuse(1, true);
    EXPECT_EQ(safe_access("A:\\DATA.DAT"), 27);
    pt::memory_refuse(0);
    EXPECT_EQ(pt::keys_left(), 0u);
}

}  // namespace
