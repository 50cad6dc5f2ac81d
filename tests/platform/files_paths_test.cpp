// Drives, DOS path names, current directories and case-insensitive resolution.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/detail/files.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

namespace {
// Loads a configuration file, with the default diskette folders inside the test directory.
void configure_with(const std::string& conf) {
    // Derived from the configuration file's path, so the folders stay inside the test directory
    // and each configuration file has its own.
    std::string data = conf + ".data";
    ::setenv("QUILLPAD_CONFIG", conf.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Both variables are set only for this call. Whatever is used later, such as a diskette folder
    // made at first use, must rest on what was read here.
    drives_configure();
    ::unsetenv("QUILLPAD_CONFIG");
    ::unsetenv("XDG_DATA_HOME");
}
}  // namespace

TEST_F(FilesTest, FullPathFoldsSeparatorsDotsAndCase) {
    ::mkdir(c("forms").c_str(), 0777);
    ::mkdir(c("forms/sub").c_str(), 0777);
    // Gives the relative cases a base two levels deep, so that ".." has somewhere to go.
    ASSERT_EQ(change_directory("\\forms\\sub"), 0);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"x.txt", "C:\\FORMS\\SUB\\X.TXT"},
        {"..\\y.frm", "C:\\FORMS\\Y.FRM"},
        {"C:/a/./b/../c.dat", "C:\\A\\C.DAT"},
        {"\\", "C:\\"},
        {"c:", "C:\\FORMS\\SUB"},
        {"a:file.", "A:\\FILE"},
        {"file.txt ", "C:\\FORMS\\SUB\\FILE.TXT"},  // trailing blanks and dots are dropped
        {"\\forms . \\name. .", "C:\\FORMS\\NAME"},
        {"b:\\dir\\", "B:\\DIR"},
    };
    // The work is done on the text alone: directories such as C:\A and B:\DIR do not exist on the
    // host. "C:/a/./b/../c.dat" drops "." and lets ".." cancel "b", which leaves C:\A\C.DAT. A
    // bare "c:" stands for that drive's current directory.
    for (const auto& k : cases) EXPECT_EQ(dos_full_path(k.in).value_or("<none>"), k.out) << k.in;
    // Climbing above the root is an error, not a stop at the root: in "\A\..\..\X" the first ".."
    // cancels A and the second has nothing left. Wildcards are refused too, so a search pattern is
    // no path.
    for (const char* bad : {"Q:\\X", "1:\\X", "\\..\\X", "\\A\\..\\..\\X", "A*.TXT", "X|Y", "..."})
        EXPECT_FALSE(dos_full_path(bad)) << bad;
}

TEST_F(FilesTest, ResolutionChoosesTwinsDeterministically) {
    // Host names that differ only in case: exact case first, else the byte-wise first.
    for (const char* n : {"ReadMe.txt", "readme.txt", "README.TXT", "Notes.Txt", "notes.txt", "only.dat"})
        write_file(c(n), n);
    ::mkdir(c("Forms").c_str(), 0777);
    write_file(c("Forms/Tax.frm"), "tax");
    struct Case {
        const char* dos;
        const char* host;
    } cases[] = {
        {"readme.txt", "readme.txt"},   // exact
        {"ReadMe.txt", "ReadMe.txt"},   // exact
        {"rEADME.TXT", "README.TXT"},   // upper-case form exists
        {"NOTES.TXT", "Notes.Txt"},     // byte-wise first of the twins
        {"nOtEs.tXt", "Notes.Txt"},
        {"ONLY.DAT", "only.dat"},
        {"\\FORMS\\TAX.FRM", "Forms/Tax.frm"},
        {"forms\\tax.FRM", "Forms/Tax.frm"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(resolve_path(k.dos).value_or("<none>"), c(k.host)) << k.dos;
        // What is opened is what was resolved.
        int h = file_open(k.dos, open_read);
        ASSERT_GE(h, 5) << k.dos;
        char buf[32] = {};
        file_read(h, buf, sizeof buf - 1);
        EXPECT_EQ(file_close(h), 0);
        EXPECT_EQ(std::string(buf), read_file(c(k.host))) << k.dos;
    }
    EXPECT_FALSE(resolve_path("MISSING.TXT"));
    EXPECT_EQ(last_error(), err_file_not_found);
    EXPECT_FALSE(resolve_path("\\NODIR\\X.TXT"));
    EXPECT_EQ(last_error(), err_path_not_found);
    EXPECT_FALSE(resolve_path("\\ONLY.DAT\\X"));
    EXPECT_EQ(last_error(), err_path_not_found);
}

TEST_F(FilesTest, CreateReusesTwinAndNewNamesAreUpperCase) {
    write_file(c("Quill.Cfg"), "old contents");
    int h = file_create("QUILL.CFG");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "new", 3), 3);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(read_file(c("Quill.Cfg")), "new");
    struct stat st;
    EXPECT_NE(::stat(c("QUILL.CFG").c_str(), &st), 0) << "no sibling differing only in case";

    EXPECT_EQ(file_create_new("quill.cfg"), -1);
    EXPECT_EQ(last_error(), err_file_exists);

    h = file_create("newfile.txt");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(::stat(c("NEWFILE.TXT").c_str(), &st), 0);
    ASSERT_EQ(make_directory("subdir"), 0);
    EXPECT_TRUE(S_ISDIR((::stat(c("SUBDIR").c_str(), &st), st.st_mode)));
    EXPECT_EQ(make_directory("SubDir"), -1);
    EXPECT_EQ(resolve_path("brand.new", Resolve::create).value_or(""), c("BRAND.NEW"));
}

TEST_F(FilesTest, CurrentDirectoryPerDrive) {
    ::mkdir(c("one").c_str(), 0777);
    ::mkdir((env.host_dir('A') + "/Disk").c_str(), 0777);
    EXPECT_EQ(current_drive(), 'C');
    // The current directory is given without a drive or a leading separator, so the root is the
    // empty string.
    EXPECT_EQ(current_directory().value_or("?"), "");
    EXPECT_EQ(change_directory("ONE"), 0);
    EXPECT_EQ(change_directory("a:\\disk"), 0);
    EXPECT_EQ(current_drive(), 'C') << "changing a directory leaves the drive alone";
    EXPECT_EQ(current_directory().value_or("?"), "ONE");
    EXPECT_EQ(current_directory('a').value_or("?"), "DISK");
    // change_directory returns the error code itself, where file_rename and remove_directory
    // return -1 and leave it in last_error. A failed change keeps the old directory.
    EXPECT_EQ(change_directory("\\missing"), err_path_not_found);
    EXPECT_EQ(current_directory().value_or("?"), "ONE");
    EXPECT_TRUE(set_current_drive('a'));
    EXPECT_EQ(current_drive(), 'A');
    // A: kept the directory it was given while C: was current, so a relative name starts at DISK
    // as soon as the drive is switched.
    EXPECT_EQ(dos_full_path("x").value_or(""), "A:\\DISK\\X");
    EXPECT_FALSE(set_current_drive('Q'));
    EXPECT_EQ(current_drive(), 'A');
    // A drive's current directory cannot be removed, even when it is empty, since relative names
    // on that drive would lose their base.
    EXPECT_EQ(remove_directory("\\DISK"), -1);
    EXPECT_EQ(last_error(), err_current_directory);
    // The mapping names C: though A: is current now, and works for x.txt, which does not exist on
    // the host.
    EXPECT_EQ(host_to_dos_path(c("one/x.txt")).value_or(""), "C:\\ONE\\X.TXT");
}

TEST_F(FilesTest, DeviceNamesAreNeverFiles) {
    for (const char* dev : {"NUL", "nul.txt", "C:\\FORMS\\PRN.FRM", "con", "Aux", "COM1", "com4.x", "LPT1", "lpt3",
                            "C:\\CON\\", "nul//"})
        EXPECT_TRUE(is_device_name(dev)) << dev;
    for (const char* plain : {"NULL", "COM5", "LPT4", "CONFIG.SYS", "PRNX", "A:\\NUL\\X.TXT"})
        EXPECT_FALSE(is_device_name(plain)) << plain;

    int h = file_create("NUL.DAT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "gone", 4), 4);
    EXPECT_EQ(file_close(h), 0);
    h = file_create("lpt1");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "to printer\f", 11), 11);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_TRUE(printer_close());
    EXPECT_EQ(env.printed(), "to printer\f");
    // A separator after the name does not make a host file of it.
    h = file_create("C:\\NUL\\");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(make_directory("C:\\CON\\"), -1);
    struct stat st;
    for (const char* n : {"NUL.DAT", "nul.dat", "LPT1", "lpt1", "NUL", "CON"}) EXPECT_NE(::stat(c(n).c_str(), &st), 0) << n;
    EXPECT_FALSE(resolve_path("PRN", Resolve::create));
    EXPECT_EQ(file_delete("NUL"), -1);
}

TEST_F(FilesTest, ConfigurationFileSetsDrivesAndPrinter) {
    const std::string base = c();
    auto c = [&](const std::string& rel) { return base + "/" + rel; };
    std::string conf = c("platform.conf");
    write_file(conf, "# drives\n"
                     "A: " + c("floppy") + "\n"
                     "d:   " + c("data") + "/  \n"
                     "bogus line\n"
                     "B:\n"
                     "E: relative/dir\n"
                     "H: ~\n"
                     "printer: file " + c("out.prn") + "\n");
    ::mkdir(c("data").c_str(), 0777);
    const char* home = std::getenv("HOME");
    std::string old_home = home ? home : "";
    ::setenv("HOME", c("data").c_str(), 1);
    configure_with(conf);
    ::setenv("HOME", old_home.c_str(), 1);
    EXPECT_EQ(drive_host_dir('H').value_or(""), c("data"));
    // A directory that is not absolute leaves a drive that is never ready, so its first use says so.
    EXPECT_TRUE(drive_host_dir('E'));
    EXPECT_FALSE(drive_ready('E'));
    std::vector<char> asked;
    set_critical_hook([&](char d, CriticalError) {
        asked.push_back(d);
        return CriticalAnswer::fail;
    });
    EXPECT_EQ(file_create("E:\\X.DAT"), -1);
    EXPECT_EQ(last_error(), err_fail_on_int24);
    EXPECT_EQ(asked, std::vector<char>{'E'});
    set_critical_hook({});
    EXPECT_EQ(drive_host_dir('A').value_or(""), c("floppy"));
    EXPECT_FALSE(drive_ready('A')) << "a configured drive whose directory is missing is not ready";
    EXPECT_EQ(drive_host_dir('D').value_or(""), c("data"));
    EXPECT_TRUE(drive_ready('D'));
    EXPECT_FALSE(drive_host_dir('B'));
    EXPECT_EQ(drive_host_dir('C').value_or(""), "/");
    int h = file_open("PRN", open_write);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "x", 1), 1);
    EXPECT_EQ(file_close(h), 0);
    printer_close();
    EXPECT_EQ(read_file(c("out.prn")), "x");
}

TEST_F(FilesTest, StartsInTheHostCurrentDirectory) {
    const std::string base = c();
    auto c = [&](const std::string& rel = "") { return rel.empty() ? base : base + "/" + rel; };
    ::mkdir(c("Home").c_str(), 0777);
    ::mkdir(c("Home/ann").c_str(), 0777);
    // The working directory belongs to the whole process, so it is saved here and restored for the
    // tests that follow.
    char old[4096];
    ASSERT_TRUE(::getcwd(old, sizeof old));
    // Must come before configure_with, since the starting drive and directory are worked out from
    // the host directory at that moment.
    ASSERT_EQ(::chdir(c("Home/ann").c_str()), 0);
    std::string conf = c("p.conf");
    // Home/ann lies under both drives. F:'s directory is the longer prefix, and what remains of
    // the path, "ann", becomes the current directory ANN.
    write_file(conf, "E: " + c() + "\nF: " + c("Home") + "\n");
    configure_with(conf);
    EXPECT_EQ(::chdir(old), 0);
    EXPECT_EQ(current_drive(), 'F') << "the drive with the longest prefix";
    EXPECT_EQ(current_directory().value_or("?"), "ANN");
    // Goes up to F:'s root and down again, which finds the host spelling "ann" from the upper-case
    // name.
    EXPECT_EQ(resolve_path("..\\ANN").value_or(""), c("Home/ann"));
}

TEST_F(FilesTest, DirectoryCacheFollowsChanges) {
    // Host names in lower case are found through the directory; one read serves many lookups.
    ::mkdir(c("big").c_str(), 0777);
    for (int i = 0; i < 50; ++i) write_file(c("big/f" + std::to_string(i) + ".dat"), "x");
    write_file(c("big/gone.dat"), "x");
    // A directory changed within its time stamps' granularity (20 ms here) is not kept.
    ::usleep(50 * 1000);
    auto& stats = detail::lookup_stats();
    ASSERT_TRUE(resolve_path("BIG\\F0.DAT"));
    long reads = stats.directory_reads;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(resolve_path("BIG\\F" + std::to_string(i) + ".DAT").value_or(""),
                                           c("big/f" + std::to_string(i) + ".dat"));
    EXPECT_FALSE(resolve_path("BIG\\NONE.DAT"));
    EXPECT_EQ(stats.directory_reads, reads);

    // A listing of the unchanged directory uses what was read.
    FindData f;
    ASSERT_EQ(find_first("BIG\\*.DAT", 0, f), 0);
    EXPECT_EQ(stats.directory_reads, reads);

    // Changes made through the layer keep the cache right without reading again.
    ASSERT_EQ(file_delete("big\\gone.dat"), 0);
    EXPECT_FALSE(resolve_path("BIG\\GONE.DAT"));
    ASSERT_EQ(file_rename("big\\f1.dat", "big\\moved.dat"), 0);
    EXPECT_FALSE(resolve_path("BIG\\F1.DAT"));
    EXPECT_EQ(resolve_path("big\\moved.dat").value_or(""), c("big/MOVED.DAT"));
    EXPECT_EQ(stats.directory_reads, reads);

    // A change made by someone else is seen.
    ::usleep(20 * 1000);
    write_file(c("big/gone.dat"), "back");
    EXPECT_EQ(resolve_path("BIG\\GONE.DAT").value_or(""), c("big/gone.dat"));
    ::usleep(20 * 1000);
    ::unlink(c("big/f2.dat").c_str());
    EXPECT_FALSE(resolve_path("BIG\\F2.DAT"));
    ::usleep(20 * 1000);
    write_file(c("big/new.dat"), "x");
    reads = stats.directory_reads;
    ASSERT_EQ(find_first("BIG\\NEW*.DAT", 0, f), 0);
    EXPECT_EQ(f.name, "NEW.DAT");
    EXPECT_EQ(stats.directory_reads, reads + 1);
}

// Host directories in lower case are found through their parents' listings; a parent that keeps
// changing (a home directory, /tmp) would be read at every lookup. The directory of a name is
// resolved once per operation instead, checked at each use, and afresh after the next key read.
TEST_F(FilesTest, DirectoriesOnTheWayAreResolvedOncePerOperation) {
    ::mkdir(c("home").c_str(), 0777);
    ::mkdir(c("home/ann").c_str(), 0777);
    ::mkdir(c("home/ann/forms").c_str(), 0777);
    for (int i = 0; i < 20; ++i) write_file(c("home/ann/forms/F" + std::to_string(i) + ".FRM"), "old");
    write_file(c("home/ann/notes.txt"), "the parent has just changed");
    auto& stats = detail::lookup_stats();
    const long reads = stats.directory_reads;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(resolve_path("C:\\HOME\\ANN\\FORMS\\F" + std::to_string(i) + ".FRM").value_or(""),
                  c("home/ann/forms/F" + std::to_string(i) + ".FRM"));
    EXPECT_LE(stats.directory_reads - reads, 3) << "one read for each directory on the way";

    // A twin made meanwhile by another program counts from the next operation on.
    ::mkdir(c("home/ann/Forms").c_str(), 0777);
    write_file(c("home/ann/Forms/F0.FRM"), "twin");
    EXPECT_EQ(resolve_path("C:\\HOME\\ANN\\FORMS\\F0.FRM").value_or(""), c("home/ann/forms/F0.FRM"));
    platform::testing::keys_push(Key{'x', 0});
    key_read();
    EXPECT_EQ(resolve_path("C:\\HOME\\ANN\\FORMS\\F0.FRM").value_or(""), c("home/ann/Forms/F0.FRM"));

    // A directory put in the place of the one resolved is not taken for it.
    ASSERT_EQ(::rename(c("home/ann/Forms").c_str(), c("home/ann/was").c_str()), 0);
    ::mkdir(c("home/ann/Forms").c_str(), 0777);
    write_file(c("home/ann/Forms/F0.FRM"), "new");
    int h = file_open("C:\\HOME\\ANN\\FORMS\\F0.FRM", open_read);
    ASSERT_GE(h, 5);
    char buf[8] = {};
    EXPECT_EQ(file_read(h, buf, sizeof buf), 3);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(std::string(buf), "new");
}

// A directory this program makes is known to be empty: the files then made in it are looked up
// without reading it, however quickly it changes.
TEST_F(FilesTest, ADirectoryJustMadeIsNotReadForTheFilesMadeInIt) {
    ASSERT_EQ(make_directory("NEWDIR"), 0);
    auto& stats = detail::lookup_stats();
    const long reads = stats.directory_reads;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "NEWDIR\\f" + std::to_string(i) + ".dat";
        EXPECT_FALSE(file_exists(name));
        int h = file_create(name);
        ASSERT_GE(h, 5);
        EXPECT_EQ(file_close(h), 0);
        EXPECT_EQ(resolve_path(name).value_or(""), c("NEWDIR/F" + std::to_string(i) + ".DAT"));
    }
    EXPECT_EQ(stats.directory_reads, reads);
    // Another program's file there is found all the same.
    write_file(c("NEWDIR/other.dat"), "x");
    EXPECT_EQ(resolve_path("NEWDIR\\OTHER.DAT").value_or(""), c("NEWDIR/other.dat"));
}

TEST_F(FilesTest, PrinterFileJoinsItsTwinInTheCurrentDirectory) {
    // The default printer file is taken in the DOS current directory; a file of that name in
    // another case (as this layer creates names) gets the bytes, never a second file beside it.
    ::mkdir(c("Suite").c_str(), 0777);
    // Makes the relative name "print.out" mean Suite/print.out on the host.
    ASSERT_EQ(change_directory("\\SUITE"), 0);
    write_file(c("Suite/PRINT.OUT"), "old ");
    detail::printer_configure("file print.out");
    EXPECT_EQ(printer_write("new", 3), 3);
    printer_close();
    // The printer adds to the existing file, so "old " stays in front.
    EXPECT_EQ(read_file(c("Suite/PRINT.OUT")), "old new");
    struct stat st;
    EXPECT_NE(::stat(c("Suite/print.out").c_str(), &st), 0);
    // Configured again so that the second half starts fresh; the twin is then removed and no
    // spelling of the name is left.
    detail::printer_configure("file print.out");
    ::unlink(c("Suite/PRINT.OUT").c_str());
    EXPECT_EQ(printer_write("x", 1), 1);
    printer_close();
    EXPECT_EQ(read_file(c("Suite/print.out")), "x") << "a new file takes the name as configured";
}

TEST_F(FilesTest, DefaultDisketteFoldersAreMadeAtTheirDrivesFirstUse) {
    write_file(c("empty.conf"), "");
    const std::string a = c("empty.conf.data/quillpad/drive_a"), b = c("empty.conf.data/quillpad/drive_b");
    configure_with(c("empty.conf"));
    struct stat st;
    EXPECT_NE(::stat(a.c_str(), &st), 0) << "a program start makes no diskette folder";
    EXPECT_NE(::stat(b.c_str(), &st), 0);
    int h = file_create("B:\\X.DAT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(read_file(b + "/X.DAT"), "");
    EXPECT_NE(::stat(a.c_str(), &st), 0) << "only the drive used";
    EXPECT_TRUE(drive_ready('A'));
    EXPECT_TRUE(::stat(a.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    // Made once: a folder removed later is a diskette taken out.
    ::unlink((b + "/X.DAT").c_str());
    ::rmdir(b.c_str());
    EXPECT_FALSE(drive_ready('B'));
    EXPECT_EQ(file_create("B:\\X.DAT"), -1);
}
