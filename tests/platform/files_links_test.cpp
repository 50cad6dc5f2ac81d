// Symbolic links on a drive: followed when they stay inside the drive's host directory, never
// when they lead out of it (A: and B: hold media from elsewhere).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "platform/dos_stream.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

namespace {

namespace fs = std::filesystem;

// C: holds a directory REAL and links of every kind; a sentinel directory lies beside the drive.
class LinksTest : public FilesTest {
protected:
    // Builds the tree that each test starts from. A failed link() returns only from link() itself,
    // so the remaining lines still run, but the fatal failure it records keeps the test body from
    // starting.
    void SetUp() override {
        outside = fs::path(c()).parent_path().string() + "/outside";
        // Making SUB makes the sentinel directory above it as well. SUB stays empty, so an attempt
        // to remove it through LINKDIR could not fail merely for its having contents.
        fs::create_directories(outside + "/SUB");
        write_file(outside + "/FILE.TXT", "sentinel");
        fs::create_directories(c("REAL"));
        write_file(c("REAL/IN.TXT"), "inside");
        link(outside, "LINKDIR");                   // a directory outside, absolute
        // A relative target is resolved from the directory that holds the link, so this reaches
        // the same sibling directory as LINKDIR.
        link("../outside", "RELDIR");               // the same, relative
        link(outside + "/FILE.TXT", "OUT.TXT");     // a file outside
        link(outside + "/FILE.TXT", "HOP.TXT");
        // The text of this link names a neighbour on the drive; only following HOP.TXT one step
        // further shows that the chain leaves it.
        link("HOP.TXT", "CHAIN.TXT");               // a chain that ends outside
        link("NOPE.TXT", "DANGLE.TXT");             // dangling
        link("REAL", "INDIR");                      // a directory inside
        link("REAL/IN.TXT", "INFILE.TXT");          // a file inside
        link("INFILE.TXT", "INCHAIN.TXT");          // a chain inside
        // Taken once the sentinel directory is complete, since the tests compare against it at
        // their end.
        before = snapshot();
    }
    void link(const std::string& to, const std::string& name) {
        ASSERT_EQ(::symlink(to.c_str(), c(name).c_str()), 0) << name;
    }
    // Every entry below the sentinel directory with its contents.
    std::map<std::string, std::string> snapshot() const {
        // Keyed by host path, so the comparison does not depend on the order of the directory
        // walk, and an added, removed or altered file makes two snapshots differ.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(outside))
            out[e.path().string()] = e.is_regular_file() ? read_file(e.path().string()) : "<dir>";
        return out;
    }
    bool is_link(const std::string& rel) const { return fs::is_symlink(c(rel)); }

    std::string outside;
    std::map<std::string, std::string> before;
};

// Collects names in the order the search delivers them, and the callers compare that order too.
// The first nonzero result ends the loop, so a search that fails at once gives an empty list.
std::vector<std::string> find_all(const std::string& pattern, uint8_t attributes = 0) {
    std::vector<std::string> names;
    FindData f;
    for (int r = find_first(pattern, attributes, f); r == 0; r = find_next(f)) names.push_back(f.name);
    return names;
}

FileBytes bytes_of(const std::string& s) { return {s.data(), s.size()}; }

// Turns a handle into success or failure. A failed open returns without another platform call,
// leaving last_error() as the open set it; a successful one is closed so that no handle stays
// open.
bool opened(int handle) {
    if (handle < 0) return false;
    EXPECT_EQ(file_close(handle), 0);
    return true;
}

TEST_F(LinksTest, LinksLeavingTheDriveAreMissingForReadsAndRefusedForWrites) {
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when the call succeeded
        int error;
    };
    const std::string bytes = "written";
    // The expected error depends on the use and on where the link stands. For reading, a last name
    // that leads out is a missing file, while a directory on the way that leads out is a missing
    // path. Anything that would write, create, rename or delete gets access denied, even deleting
    // OUT.TXT, whose link itself lies on the drive.
    const Case cases[] = {
        {"open a file outside", [] { return opened(file_open("OUT.TXT", open_read)); }, err_file_not_found},
        {"open through a chain", [] { return opened(file_open("CHAIN.TXT", open_read)); }, err_file_not_found},
        {"open a dangling link", [] { return opened(file_open("DANGLE.TXT", open_read)); }, err_file_not_found},
        {"open in a directory outside", [] { return opened(file_open("LINKDIR\\FILE.TXT", open_read)); },
         err_path_not_found},
        {"open for writing", [] { return opened(file_open("OUT.TXT", open_write)); }, err_access_denied},
        {"open for writing, relative", [] { return opened(file_open("RELDIR\\FILE.TXT", open_read_write)); },
         err_access_denied},
        {"create over a file outside", [] { return opened(file_create("OUT.TXT")); }, err_access_denied},
        {"create through a chain", [] { return opened(file_create("CHAIN.TXT")); }, err_access_denied},
        {"create a dangling link's file", [] { return opened(file_create("DANGLE.TXT")); }, err_access_denied},
        {"create in a directory outside", [] { return opened(file_create("LINKDIR\\NEW.TXT")); }, err_access_denied},
        {"create new there", [] { return opened(file_create_new("RELDIR\\NEW.TXT")); }, err_access_denied},
        {"stream for appending", [] {
             Stream* s = stream_open("OUT.TXT", "a");
             return s && stream_close(s) == 0;
         }, err_access_denied},
        {"make a directory there", [] { return make_directory("LINKDIR\\MADE") == 0; }, err_access_denied},
        {"remove a directory there", [] { return remove_directory("LINKDIR\\SUB") == 0; }, err_access_denied},
        {"delete there", [] { return file_delete("LINKDIR\\FILE.TXT") == 0; }, err_access_denied},
        {"delete the link to outside", [] { return file_delete("OUT.TXT") == 0; }, err_access_denied},
        {"rename into there", [] { return file_rename("REAL\\IN.TXT", "LINKDIR\\MOVED.TXT") == 0; },
         err_access_denied},
        {"rewrite there", [&] { return file_rewrite("LINKDIR\\FILE.TXT", bytes_of(bytes)); }, err_access_denied},
        {"rewrite a link to outside", [&] { return file_rewrite("OUT.TXT", bytes_of(bytes)); }, err_access_denied},
        {"rewrite through a chain", [&] { return file_rewrite("CHAIN.TXT", bytes_of(bytes)); }, err_access_denied},
        {"rewrite a dangling link", [&] { return file_rewrite("DANGLE.TXT", bytes_of(bytes)); }, err_access_denied},
        {"copy into there", [] { return file_copy("REAL\\IN.TXT", "LINKDIR\\COPY.TXT") == CopyResult::ok; },
         err_access_denied},
        {"exists", [] { return file_exists("OUT.TXT"); }, err_file_not_found},
        {"attributes", [] { return file_attributes("LINKDIR") >= 0; }, err_file_not_found},
        {"change directory", [] { return change_directory("LINKDIR") == 0; }, err_path_not_found},
        {"search there", [] {
             FindData f;
             return find_first("LINKDIR\\*.*", 0, f) == 0;
         }, err_path_not_found},
    };
    // The cases share one tree without a reset, which works because each is expected to fail and
    // change nothing. The error is read straight after its call, before another operation can
    // replace it.
    for (const Case& k : cases) {
        EXPECT_FALSE(k.call()) << k.what;
        EXPECT_EQ(last_error(), k.error) << k.what;
    }
    EXPECT_EQ(snapshot(), before);
    // The source of the refused rename and copy must still be in place.
    EXPECT_EQ(read_file(c("REAL/IN.TXT")), "inside");
    // A create or rewrite that put a plain file in the place of the link would leave the sentinel
    // intact, so the links are checked separately.
    for (const char* name : {"OUT.TXT", "CHAIN.TXT", "DANGLE.TXT", "LINKDIR", "RELDIR"}) EXPECT_TRUE(is_link(name)) << name;
    // Searches show only what an open would reach.
    EXPECT_EQ(find_all("*.TXT"), (std::vector<std::string>{"INCHAIN.TXT", "INFILE.TXT"}));
    // Of the ten entries made in SetUp, the six that lead out or dangle are left out: LINKDIR,
    // RELDIR, OUT.TXT, HOP.TXT, CHAIN.TXT and DANGLE.TXT.
    EXPECT_EQ(find_all("*.*", attr_directory), (std::vector<std::string>{"INCHAIN.TXT", "INDIR", "INFILE.TXT", "REAL"}));
    EXPECT_EQ(find_all("OUT.TXT"), std::vector<std::string>{});
}

TEST_F(LinksTest, LinksInsideTheDriveAreFollowed) {
    int h = file_open("INCHAIN.TXT", open_read);
    // Handles 0 to 4 are the DOS standard handles, so a file opened by a program gets 5 or higher.
    ASSERT_GE(h, 5);
    char buf[16] = {};
    // Sixteen bytes are asked for and the six of "inside" come back; the zeroed rest of the buffer
    // ends the string compared below.
    EXPECT_EQ(file_read(h, buf, sizeof buf), 6);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(std::string(buf), "inside");

    // A rewrite replaces the file the link names; the link stays a link.
    ASSERT_TRUE(file_rewrite("INFILE.TXT", bytes_of("rewritten")));
    EXPECT_EQ(read_file(c("REAL/IN.TXT")), "rewritten");
    EXPECT_TRUE(is_link("INFILE.TXT"));
    h = file_create("INDIR\\NEW.TXT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_TRUE(fs::is_regular_file(c("REAL/NEW.TXT")));
    ASSERT_EQ(change_directory("INDIR"), 0);
    EXPECT_EQ(current_directory().value_or(""), "REAL") << "the directory the link names";
    EXPECT_TRUE(file_exists("IN.TXT"));
    // Back to the root, because the relative INCHAIN.TXT below would otherwise be looked for in
    // REAL.
    ASSERT_EQ(change_directory("\\"), 0);

    // Deleting a link removes the link, not the file it names.
    EXPECT_EQ(file_delete("INCHAIN.TXT"), 0);
    // symlink_status looks at the entry itself; a check that followed links could not tell a
    // removed link from a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(c("INCHAIN.TXT"))));
    EXPECT_EQ(read_file(c("REAL/IN.TXT")), "rewritten");
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
