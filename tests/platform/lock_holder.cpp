// A second program for the lock tests: takes locks on host files and holds them until its
// standard input gives a line or ends, as another user's program would.
//
//     lock_holder PATH...          the suite's locks (lock_files) on the files; "held", then waits
//     lock_holder --raw PATH       another tool's lock: F_OFD_SETLKW on the file itself; "held", waits
//     lock_holder --try PATH...    "busy" when the suite's locks are taken by another program, else "free"
//     lock_holder --try-raw PATH   the same for a lock on the file itself
//
// It ends with status 0, or 2 when its arguments are wrong or the file cannot be opened.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/file_lock.h"

namespace {

// A whole-file write lock on the file itself: 0 taken, 1 busy, 2 no such file.
int raw_lock(const char* path, bool wait, int& fd) {
    fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return 2;
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &f) == 0 ? 0 : 1;
}

void say(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void wait_for_input() {
    char line[64];
    (void)std::fgets(line, sizeof line, stdin);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    const bool raw = mode == "--raw" || mode == "--try-raw";
    const bool trying = mode == "--try" || mode == "--try-raw";
    const int first = raw || trying ? 2 : 1;
    if (first >= argc) return 2;
    if (raw) {
        int fd = -1;
        const int r = raw_lock(argv[first], !trying, fd);
        if (r == 2) return 2;
        if (trying) {
            say(r == 0 ? "free" : "busy");
            return 0;
        }
        say("held");
        wait_for_input();
        return 0;
    }
    platform::drives_configure();
    std::vector<platform::LockTarget> targets;
    for (int i = first; i < argc; ++i) {
        const auto dos = platform::user_path_to_dos(argv[i]);
        if (!dos) return 2;
        targets.push_back({*dos, "FILE"});
    }
    // Trying: a wait is given up at once.
    if (trying) platform::set_lock_wait_hook([](platform::LockWait, const std::string&) { return false; });
    platform::FileLock lock = platform::lock_files(targets);
    if (trying) {
        say(lock.given_up() ? "busy" : "free");
        return 0;
    }
    say(lock.state() == platform::LockState::held ? "held" : "unlocked");
    wait_for_input();
    return 0;
}
