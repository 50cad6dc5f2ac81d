// The test environment: fresh temporary drives, a fixed clock and the file side's resets.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/faults.h"
#include "platform/detail/files.h"
#include "platform/detail/hooks.h"
#include "platform/printer.h"
#include "platform/testing.h"

namespace platform {

namespace {
std::string g_root;  // the temporary directory of the running Environment

// Only an absolute TMPDIR counts. Unset, empty or relative, it gives way to /tmp, so the drive
// directories built on it never depend on the current directory of the process.
std::string temp_base() {
    const char* t = std::getenv("TMPDIR");
    return t && *t == '/' ? t : "/tmp";
}
}  // namespace

namespace detail {
// Both ends of an Environment call this: the constructor before it maps its drives, the destructor
// before it removes the directories.
void files_test_reset() {
    detail::handles_reset();
    detail::locks_reset();
    detail::drives_reset_empty();
    faults_clear();
    set_critical_hook({});
    detail::memory_reset();
    detail::printer_reset();
    detail::clock_reset();
    detail::scratch_sweep_reset();
    set_last_error(0);
}
}  // namespace detail

namespace testing {

Environment::Environment() {
    detail::console_test_reset();
    detail::files_test_reset();
    // mkdtemp puts the real name over the X's in place, so it needs a writable string; templ then
    // holds the path of the new directory.
    std::string templ = temp_base() + "/quillpad-test-XXXXXX";
    if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary directory");
    g_root = templ;
    for (char d : {'a', 'b', 'c'}) {
        std::string dir = g_root + "/" + d;
        ::mkdir(dir.c_str(), 0700);
        drive_map(dos_upper(d), dir);
    }
    // Comes after the loop, which maps C: to its directory.
    set_current_drive('C');
    detail::printer_set_file(g_root + "/printer.out");
    set_clock(DosDate{1994, 12, 25, 0}, DosTime{10, 30, 0, 0});
}

void set_clock(const DosDate& date, const DosTime& time) { detail::clock_fix(date, time); }

void memory_refuse(long nth, bool from_then_on) { detail::memory_refuse(nth, from_then_on); }

void printer_wait(int patience_ms, int limit_ms) { detail::printer_wait(patience_ms, limit_ms); }
void on_printer_wait(std::function<void()> hook) { detail::printer_on_wait(std::move(hook)); }

Environment::~Environment() {
    detail::files_test_reset();
    detail::console_test_reset();
    std::error_code ec;
    // Restore write permission first so that read-only fixtures can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(g_root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Removing an entry takes write and search permission on its directory, not on the file,
        // so only directories are changed. Each gets them when visited, before the next increment
        // descends into it. Symbolic links are skipped because permissions() would follow them out
        // of the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(g_root, ec);
    g_root.clear();
}

std::string Environment::host_dir(char drive) const {
    auto dir = drive_host_dir(drive);
    return dir ? *dir : std::string();
}

void locks_off(bool off) { detail::locks_off(off); }

bool is_lock_companion(const std::string& host_name) { return detail::is_lock_name(host_name); }

// The walk starts at g_root, so it covers the three drives and whatever lies beside them. With no
// Environment alive g_root is empty, the walk fails at once and the count is 0.
int scratch_files_left() {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(g_root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (detail::is_scratch_name(it->path().filename().string())) ++n;
    return n;
}

namespace {

// Forks a child that runs work with the fault plan sending it signal at its Nth file call; the
// child's pid after it was stopped or ended, and how.
int run_child_at(long call, int signal, const std::function<void()>& work, int& status) {
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Set after the fork, so the plan exists in the child alone.
        FaultPlan plan;
        plan.signal_call = call;
        plan.signal_number = signal;
        faults_set(plan);
        // No exception may unwind into the test's own frames, which the child has copies of. The
        // _exit after it skips destructors and exit handlers, so the child does not remove the
        // directories the parent still uses.
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    // Without WUNTRACED a child held by SIGSTOP would never end this wait.
    while (::waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {}
    return pid;
}

}  // namespace

bool run_killed_at(long call, const std::function<void()>& work) {
    int status = 0;
    // Work that finished exits with 0, and a crash ends with another signal: both give false.
    return run_child_at(call, SIGKILL, work, status) > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int run_stopped_at(long call, const std::function<void()>& work) {
    int status = 0;
    int pid = run_child_at(call, SIGSTOP, work, status);
    // On -1 after work ran to its end, the wait above has already collected the child. A pid
    // returned here must go to end_child.
    return pid > 0 && WIFSTOPPED(status) ? pid : -1;
}

// SIGKILL ends a stopped process too, so no SIGCONT is needed first. The wait then collects it, so
// that no zombie is left.
void end_child(int pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// Reads the file afresh on each call; when nothing has created it, the result is an empty string.
std::string Environment::printed() const {
    std::ifstream in(g_root + "/printer.out", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace testing
}  // namespace platform
