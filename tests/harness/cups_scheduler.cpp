/*
 * Runs a private cupsd for a test and reads back what its queues print. The constructor lays out
 * directories and configuration under the scratch directory, points CUPS_SERVER at the new socket,
 * forks cupsd and waits for it to accept a connection. Queues made by add_queue hand their jobs to
 * a shell script backend, which writes them as files into the out directory, and jobs() reads them
 * from there. A pid_ above 0 is what marks the scheduler as started; otherwise why_not_ holds the
 * reason.
 */
#include "tests/harness/cups_scheduler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tests/harness/host_files.h"
#include "tests/harness/tmux_harness.h"

namespace harness {
namespace fs = std::filesystem;

namespace {

// Keeps each job as <number>.job with <number>.title and <number>.queue beside it; the .job file
// appears last and whole. Without arguments it names the device it offers, as backends do.
const char capture_backend[] = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Capture"'; exit 0; }
out=${DEVICE_URI#capture:}
printf '%s' "$PRINTER" > "$out/$1.queue"
printf '%s' "$3" > "$out/$1.title"
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$out/$1.tmp" && mv "$out/$1.tmp" "$out/$1.job"
)";

// Searches PATH first, then the system directories, since administration tools such as cupsd often
// lie in sbin directories that a user's PATH lacks. With PATH=/opt/bin the list is
// /opt/bin:/usr/sbin:/sbin:/usr/bin. Empty entries are skipped, so an unset PATH, which leaves a
// leading colon, does no harm.
std::optional<fs::path> find_program(const std::string& name) {
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    dirs += ":/usr/sbin:/sbin:/usr/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (!dirs.substr(start, end - start).empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// True when something accepts a connection on the socket. The socket file alone would not show
// that, as it can exist with no process listening. The constructor has already checked that the
// path fits sun_path, so strncpy does not shorten it.
bool answers(const std::string& socket_path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The variables a test's scheduler replaces: the server, and the default destinations.
const char* const saved_variables[] = {"CUPS_SERVER", "LPDEST", "PRINTER"};

}  // namespace

CupsScheduler::CupsScheduler() {
    const auto cupsd = find_program("cupsd");
    if (!cupsd || !find_program("lp") || !find_program("lpr") || !find_program("lpadmin")) {
        why_not_ = "cupsd, lp, lpr or lpadmin is not installed";
        return;
    }
    std::optional<fs::path> exec;
    for (const char* candidate : {"/usr/lib/cups/daemon/cups-exec", "/usr/libexec/cups/daemon/cups-exec"})
        if (::access(candidate, X_OK) == 0) exec = candidate;
    const fs::path root = dir_.path();
    socket_ = (root / "cups.sock").string();
    // The >= leaves room for the terminating zero: where sun_path has 108 bytes, a path of 107
    // characters is the longest accepted.
    if (!exec || root.empty() || socket_.size() >= sizeof(sockaddr_un{}.sun_path)) {
        why_not_ = "no cups-exec, or no scratch directory for the scheduler";
        return;
    }
    out_ = root / "out";
    std::error_code ec;
    for (const char* sub : {"conf", "spool", "tmp", "cache", "state", "log", "out", "bin/backend", "bin/daemon"})
        fs::create_directories(root / sub, ec);
    // ServerBin points at the private bin directory, so cupsd looks for its helper cups-exec there
    // and needs this link to the installed one.
    fs::create_symlink(*exec, root / "bin/daemon/cups-exec", ec);
    write_file(root / "bin/backend/capture", capture_backend);
    ::chmod((root / "bin/backend/capture").c_str(), 0700);  // run as its owner, root included
    // With abort-job a job whose backend fails is dropped, and the queue goes on to the next one
    // instead of stopping.
    write_file(root / "conf/cupsd.conf",
               "Listen " + socket_ +
                   "\nPort 0\nBrowsing No\nWebInterface No\nDefaultAuthType None\nLogLevel warn\n"
                   "ErrorPolicy abort-job\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                   "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
    write_file(root / "conf/cups-files.conf",
               "ServerRoot " + (root / "conf").string() + "\nServerBin " + (root / "bin").string() +
                   "\nRequestRoot " + (root / "spool").string() + "\nTempDir " + (root / "tmp").string() +
                   "\nCacheDir " + (root / "cache").string() + "\nStateDir " + (root / "state").string() +
                   "\nErrorLog " + (root / "log/error_log").string() + "\nAccessLog " +
                   (root / "log/access_log").string() + "\nPageLog " + (root / "log/page_log").string() +
                   "\nSandboxing Relaxed\n");

    // The old CUPS_SERVER is kept before it is cleared, with a flag that tells an unset variable
    // from an empty one. This comes before the fork, so cupsd inherits the changed environment
    // too.
    for (const char* name : saved_variables) {
        const char* value = std::getenv(name);
        if (std::string(name) == "CUPS_SERVER") {
            had_server_ = value != nullptr;
            old_server_ = value ? value : "";
        }
        ::unsetenv(name);
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);

    const std::string conf = (root / "conf/cupsd.conf").string();
    const std::string files = (root / "conf/cups-files.conf").string();
    const std::string output = (root / "log/cupsd.out").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDONLY);
        if (fd >= 0 && null >= 0) {
            ::dup2(null, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execl(cupsd->c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        why_not_ = "cannot start cupsd";
        return;
    }
    pid_ = pid;
    // The wait ends as soon as cupsd answers or has exited, so a cupsd that fails at startup is
    // noticed without waiting out the 10 seconds. The second answers() call below tells the two
    // cases apart.
    const bool up = wait_until([&] {
        int status = 0;
        return answers(socket_) || ::waitpid(pid_, &status, WNOHANG) == pid_;
    }, 10000);
    if (!up || !answers(socket_)) {
        why_not_ = "the scheduler did not come up: " + read_file(output) + log();
        stop();
    }
}

CupsScheduler::~CupsScheduler() {
    stop();
    if (had_server_)
        ::setenv("CUPS_SERVER", old_server_.c_str(), 1);
    else
        ::unsetenv("CUPS_SERVER");
}

// Returns the raw status of system(): 0 means that the command ran and exited with 0.
int CupsScheduler::run(const std::string& command) const { return std::system((command + " >/dev/null 2>&1").c_str()); }

bool CupsScheduler::add_queue(const std::string& name) {
    // The scheme of the device URI selects the backend of the same name in bin/backend. For
    // capture:/tmp/x/out the script strips the scheme and writes into /tmp/x/out. Given after -p,
    // -E enables the queue and lets it accept jobs.
    return started() &&
           run("lpadmin -p " + shell_quote(name) + " -v " + shell_quote("capture:" + out_.string()) + " -E") == 0;
}

bool CupsScheduler::reject(const std::string& name) {
    const auto reject = find_program("cupsreject");
    return started() && reject && run(shell_quote(reject->string()) + " " + shell_quote(name)) == 0;
}

// Clearing pid_ makes a second call do nothing, so a test may stop the scheduler itself before the
// destructor does. The call returns only after cupsd has been reaped.
void CupsScheduler::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
}

std::vector<CupsScheduler::Job> CupsScheduler::jobs() const {
    std::vector<Job> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out_, ec)) {
        // The backend renames its .tmp file to .job last, so a job seen here already has its title
        // and queue files, and a job still being written is passed over.
        if (entry.path().extension() != ".job") continue;
        Job job;
        job.id = std::atoi(entry.path().stem().c_str());
        job.bytes = read_file(entry.path());
        job.title = read_file(out_ / (entry.path().stem().string() + ".title"));
        job.queue = read_file(out_ / (entry.path().stem().string() + ".queue"));
        found.push_back(job);
    }
    // Directory order is unspecified, so jobs are sorted by number; as integers, 9 comes before
    // 10.
    std::sort(found.begin(), found.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return found;
}

bool CupsScheduler::wait_for_jobs(std::size_t n, int timeout_ms) const {
    // Each poll reads the whole directory again, and more than n jobs also count as success.
    return wait_until([&] { return jobs().size() >= n; }, timeout_ms);
}

std::string CupsScheduler::log() const { return dir_.path().empty() ? "" : read_file(dir_.path() / "log/error_log"); }

}  // namespace harness
