// QP3.SYS: writing, reading, defaults, damaged and oversized files, failed rewrites.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/faults.h"
#include "platform/testing.h"
#include "suite/setup/settings_file.h"
#include "tests/harness/host_files.h"

namespace {

using setup::Settings;
using harness::file_exists;
using harness::read_file;
using harness::write_file;

// The environment must stay declared before the path: members are initialised in order of
// declaration, and the path asks the environment for the directory of drive C.
class SettingsFile : public ::testing::Test {
protected:
    platform::testing::Environment env;
    std::string sys = env.host_dir('C') + "/QP3.SYS";
};

TEST_F(SettingsFile, SixBytesWhenPostScriptIsOff) {
    Settings s;
    s.monitor = 0;
    s.port_init = 1;
    s.sounds = 0;
    s.preview = 1;
    s.postscript = 0;
    ASSERT_EQ(setup::settings_write(s), 0);
    // The four digits are monitor, port initialisation, sounds and preview, in that order. The
    // length 6 is given explicitly because a string built from the literal alone would end at its
    // first zero byte.
    EXPECT_EQ(read_file(sys), std::string("0101\0\0", 6));
}

TEST_F(SettingsFile, PostScriptTextWithItsZeroByteAndReadBack) {
    Settings s = setup::settings_defaults();
    s.monitor = 2;
    s.options.port = 3;
    // The text is built again after the port changes, so that the options and the text agree on
    // COM1 when the settings read back are compared with these.
    s.postscript_text = setup::postscript_text_build(s.options);
    ASSERT_EQ(setup::settings_write(s), 0);
    EXPECT_EQ(read_file(sys), std::string("2011P 11 12.0 COM1 9600 N 8 X 66 0.0 0.0 0.0") + '\0');

    Settings back;
    EXPECT_EQ(setup::settings_read(back), setup::settings_ok);
    EXPECT_EQ(back, s);
}

TEST_F(SettingsFile, MissingFileGivesTheDefaults) {
    Settings s;
    // Monitor 0 is not the default, so finding 1 afterwards shows that a missing file overwrites
    // what the caller passed in.
    s.monitor = 0;
    EXPECT_EQ(setup::settings_read(s), setup::settings_missing);
    EXPECT_EQ(s, setup::settings_defaults());
    EXPECT_EQ(s.monitor, 1);
    EXPECT_EQ(s.sounds, 1);
    EXPECT_EQ(s.preview, 1);
    EXPECT_EQ(s.postscript, 1);
    EXPECT_EQ(s.postscript_text, "P 11 12.0 LPT1 66 0.0 0.0 0.0");
}

TEST_F(SettingsFile, ReadsAnyCaseAndTheOffForm) {
    write_file(env.host_dir('C') + "/qp3.sys", std::string("1010\0\0", 6));
    Settings s;
    // The file has a lower-case name and is still found. A zero byte where the text would start
    // means PostScript is off, and the text is then empty.
    EXPECT_EQ(setup::settings_read(s), setup::settings_ok);
    EXPECT_EQ(s.monitor, 1);
    EXPECT_EQ(s.port_init, 0);
    EXPECT_EQ(s.sounds, 1);
    EXPECT_EQ(s.preview, 0);
    EXPECT_EQ(s.postscript, 0);
    EXPECT_EQ(s.postscript_text, "");
}

TEST_F(SettingsFile, DamagedFilesAreNotSettingsFiles) {
    struct Case {
        std::string bytes;
        int status;
    } cases[] = {
        {"", setup::settings_invalid},
        {"0101", setup::settings_invalid},
        {"0101" + std::string(87, ' ') , setup::settings_invalid},  // 91 bytes
        {"0101" + std::string("P 11 12.0 LPT1 66 0.0 0.0 0.0") + std::string(56, ' ') + '\0',
         setup::settings_repaired},                                  // 90 bytes: read, text too long
        {"7101" + std::string("P 11 12.0 LPT1 66 0.0 0.0 0.0") + '\0', setup::settings_repaired},
        {"0101" + std::string("P 11 12.0 LPT7 66 0.0 0.0 0.0") + '\0', setup::settings_repaired},
        {std::string("0101\0", 5), setup::settings_ok},
        {"0101" + std::string("L 14 10.0 COM2 19200 E 7 B 999 10.0 20.0 30.0") + '\0',
         setup::settings_ok},                                        // the longest text: 45 characters
    };
    for (const Case& k : cases) {
        // The size is checked at both ends: 4 bytes are too few and 5 are enough, 90 are still
        // read and 91 are refused. The 90 bytes are 4 digits, 29 characters of text, 56 blanks and
        // the zero byte, so only the text is at fault and the result is repaired.
        write_file(sys, k.bytes);
        Settings s;
        EXPECT_EQ(setup::settings_read(s), k.status) << k.bytes.size() << " bytes";
        // Full defaults are required only for an invalid file. A repaired one keeps its good
        // values, and a monitor digit of 7 must be brought back into 0 to 2.
        if (k.status == setup::settings_invalid) {
            EXPECT_EQ(s, setup::settings_defaults());
        }
        EXPECT_GE(s.monitor, 0);
        EXPECT_LE(s.monitor, 2);
        EXPECT_EQ(read_file(sys), k.bytes) << "reading never changes the file";
    }
}

TEST_F(SettingsFile, RepairedTextKeepsTheValidFields) {
    write_file(sys, std::string("0101L 14 10.0 COM2 19200 Q 7 D 51 1.0 2.0 3.0") + '\0');
    Settings s;
    EXPECT_EQ(setup::settings_read(s), setup::settings_repaired);
    // Monitor 0 comes from the file, since the default would be 1. In the text only the parity Q
    // changes, to N.
    EXPECT_EQ(s.monitor, 0);
    EXPECT_EQ(s.postscript_text, "L 14 10.0 COM2 19200 N 7 D 51 1.0 2.0 3.0");
}

TEST_F(SettingsFile, FailedRewriteKeepsTheOldFile) {
    const std::string old = std::string("0101\0\0", 6);
    Settings s = setup::settings_defaults();
    struct Case {
        const char* what;
        platform::FaultPlan plan;
    } cases[] = {
        {"disk full", [] { platform::FaultPlan p; p.disk_full_after = 10; return p; }()},
        {"rename", [] { platform::FaultPlan p; p.fail_rename = true; return p; }()},
        {"create", [] { platform::FaultPlan p; p.fail_create = true; return p; }()},
    };
    for (const Case& k : cases) {
        write_file(sys, old);
        platform::faults_set(k.plan);
        EXPECT_EQ(setup::settings_write(s), -1) << k.what;
        // The faults are cleared before the checks, so that these see the real state of the disk.
        // Whichever step failed, the old bytes must be in place and no scratch file left behind.
        platform::faults_clear();
        EXPECT_EQ(read_file(sys), old) << k.what;
        EXPECT_EQ(platform::testing::scratch_files_left(), 0) << k.what;
    }
}

// A rewrite keeps the file's permissions; a read-only file is not written at all.
TEST_F(SettingsFile, RewriteKeepsPermissionsAndNeverWritesAReadOnlyFile) {
    const std::string old = std::string("0101\0\0", 6);
    // The mask keeps the permission bits only. The structure starts zeroed, so a failed call gives
    // mode 0, which matches neither expected mode.
    auto mode = [&] {
        struct stat st {};
        ::stat(sys.c_str(), &st);
        return st.st_mode & 0777;
    };
    write_file(sys, old);
    ASSERT_EQ(::chmod(sys.c_str(), 0600), 0);
    ASSERT_EQ(setup::settings_write(setup::settings_defaults()), 0);
    // This proves that the file was really rewritten; otherwise the unchanged mode below would say
    // nothing.
    EXPECT_NE(read_file(sys), old);
    EXPECT_EQ(mode(), 0600u);

    write_file(sys, old);
    // The mode is set after the old content is written, since the file could not be opened for
    // writing later. The refusal has to come from the settings code: on POSIX systems replacing a
    // file by a rename depends on the directory's permissions, not on the file's own.
    ASSERT_EQ(::chmod(sys.c_str(), 0444), 0);
    EXPECT_EQ(setup::settings_write(setup::settings_defaults()), -1);
    EXPECT_EQ(read_file(sys), old);
    EXPECT_EQ(mode(), 0444u);
    EXPECT_EQ(platform::testing::scratch_files_left(), 0);
}

}  // namespace
