// The drive table, the platform configuration file and the current drive and directories.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dos_path.h"
#include "platform/detail/files.h"
#include "platform/detail/hooks.h"

namespace platform {

namespace detail {

namespace {
// Indexed by letter minus 'A' and shared by the whole file. An entry without a host is a drive
// that does not exist; one whose host is an empty string exists but has no usable directory. The
// cwd is a list of names below host, in the host's own letter case, and is empty at the drive's
// root.
std::array<DriveEntry, 26> g_drives;
char g_current = 'C';

// An unset variable and an empty one look the same to callers.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The user's home directory: $HOME, else the password database's entry ("" when neither is usable).
std::string home() {
    std::string h = env("HOME");
    if (!h.empty() && h[0] == '/') return h;
    // The strings in pw point into buf, so pw_dir must be copied into the returned string before
    // buf goes out of scope.
    struct passwd pw {}, *found = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// A host directory without trailing slashes; "" for a relative or empty path.
std::string normalize_host_dir(std::string dir) {
    // Only the user's own ~ is expanded: with a home of /home/u, "~/dos/" becomes "/home/u/dos". A
    // form such as "~name" stays as it is and is refused below as relative.
    if (dir == "~" || (dir.size() >= 2 && dir[0] == '~' && dir[1] == '/')) dir = home() + dir.substr(1);
    if (dir.empty() || dir[0] != '/') return {};
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Empty parts are dropped, so "a//b/" gives a and b, and "" or "/" gives an empty list, which
// stands for the root.
std::vector<std::string> split_host(const std::string& rel) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : rel) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// The drive whose host directory is the longest prefix of a host path, with the rest of the path.
std::optional<std::pair<char, std::string>> drive_of_host_path(const std::string& path) {
    // With C on "/" and D on "/home/u/dos", the path "/home/u/dos/TXT" matches both; D wins with
    // 11 characters against 1, and the rest is "TXT". On equal lengths the earlier letter stays,
    // because only a longer form replaces the best.
    std::optional<std::pair<char, std::string>> best;
    std::size_t best_len = 0;
    for (int i = 0; i < 26; ++i) {
        const auto& host = g_drives[i].host;
        // An empty host would pass host_below as a prefix of every absolute path, so such a drive
        // has to be skipped here.
        if (!host || host->empty()) continue;
        // The configured directory may run through symbolic links while getcwd reports the
        // resolved path, so both spellings are tried. When realpath fails, for instance because
        // the directory does not exist yet, the configured spelling alone counts.
        std::vector<std::string> forms{*host};
        char real[PATH_MAX];
        if (::realpath(host->c_str(), real) && forms[0] != real) forms.emplace_back(real);
        for (const auto& form : forms) {
            auto rest = host_below(form, path);
            if (rest && (!best || form.size() > best_len)) {
                best = std::pair(static_cast<char>('A' + i), *rest);
                best_len = form.size();
            }
        }
    }
    return best;
}

// Takes an absolute path and creates it from the top down. The mkdir results are ignored: parts
// that exist already fail harmlessly, and a real failure shows later when the directory is tested.
void make_dirs(const std::string& dir) {
    std::string cur;
    for (const auto& part : split_host(dir)) {
        cur += "/" + part;
        ::mkdir(cur.c_str(), 0700);
    }
}

// QUILLPAD_CONFIG is taken as given, while a relative XDG_CONFIG_HOME is ignored. An empty result
// means there is no file to read, and the built-in settings stand.
std::string config_path() {
    std::string p = env("QUILLPAD_CONFIG");
    if (!p.empty()) return p;
    std::string base = env("XDG_CONFIG_HOME");
    if (base.empty() || base[0] != '/') base = home().empty() ? "" : home() + "/.config";
    return base.empty() ? "" : base + "/quillpad/platform.conf";
}

std::string data_dir() {
    std::string base = env("XDG_DATA_HOME");
    if (base.empty() || base[0] != '/') base = home().empty() ? "/tmp" : home() + "/.local/share";
    return base + "/quillpad";
}

// Stripping the carriage return as well lets a configuration file with CR LF line ends work.
std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Needs the finished drive table. When the host directory cannot be read or lies under no drive,
// the current drive and its directory stay as they were.
void set_cwd_from_host() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return;
    auto found = drive_of_host_path(buf);
    if (!found) return;
    g_current = found->first;
    g_drives[found->first - 'A'].cwd = split_host(found->second);
}
}  // namespace

// The rest of path below dir, "" when they are equal, nothing when path lies elsewhere. The
// character after the prefix must be a slash, so "/a/b" does not contain "/a/bc". The root is
// handled apart because it already ends in its slash; any other dir must come without a trailing
// one.
std::optional<std::string> host_below(const std::string& dir, const std::string& path) {
    if (dir == "/") return path.empty() || path[0] != '/' ? std::nullopt : std::optional(path.substr(1));
    if (path.compare(0, dir.size(), dir) != 0) return std::nullopt;
    if (path.size() == dir.size()) return std::string();
    if (path[dir.size()] != '/') return std::nullopt;
    return path.substr(dir.size() + 1);
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string host_join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is returned.
std::string host_base(const std::string& host_path) { return host_path.substr(host_path.rfind('/') + 1); }

std::string host_parent(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return host_path.substr(0, slash);
}

bool host_is_directory(const std::string& host_path) {
    struct stat st;
    return no_eintr([&] { return ::stat(host_path.c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
}

// Does no range check: letter must already be 'A' to 'Z', as drive_letter returns it.
DriveEntry& drive_entry(char letter) { return g_drives[static_cast<std::size_t>(letter - 'A')]; }

void drive_first_use(char letter) {
    DriveEntry& d = drive_entry(letter);
    if (!d.make_on_first_use) return;
    // Cleared before the attempt, so the directories are tried once, even when making them fails.
    d.make_on_first_use = false;
    if (d.host) make_dirs(*d.host);
}

// 0 stands for the current drive and '\0' comes back for anything that is not a letter. Callers
// that must not accept the default test letter == 0 themselves.
char drive_letter(char letter) {
    if (letter == 0) return g_current;
    letter = dos_upper(letter);
    return letter >= 'A' && letter <= 'Z' ? letter : '\0';
}

void drives_reset_empty() {
    for (auto& d : g_drives) d = DriveEntry{};
    g_current = 'C';
    cache_clear();
    files_operation_end();
}

}  // namespace detail

using namespace detail;

// Defaults go in first, then the file's lines override them in order, so the last line for a key
// wins. The host's working directory is looked up at the very end because it depends on the final
// table.
void drives_configure() {
    drives_reset_empty();
    g_drives['C' - 'A'].host = "/";
    std::string data = data_dir();
    for (char letter : {'A', 'B'}) {
        // Made on the drive's first use, so a program run that never touches a diskette leaves
        // nothing behind.
        g_drives[letter - 'A'].host = data + "/drive_" + static_cast<char>(letter - 'A' + 'a');
        g_drives[letter - 'A'].make_on_first_use = true;
    }
    std::string printer = "default";
    bool bell = true;
    std::string path = config_path();
    if (!path.empty()) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            line = trim(line);
            if (line.empty() || line[0] == '#') continue;
            // Splits at the first colon, so the value may contain more of them.
            std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string key = ascii_lower(trim(line.substr(0, colon)));
            std::string value = trim(line.substr(colon + 1));
            if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
                char letter = dos_upper(key[0]);
                g_drives[letter - 'A'].make_on_first_use = false;
                // A directory that is neither absolute nor under ~/ leaves the drive in the table
                // with no directory: it is never ready, so the mistake shows on the first use of
                // the drive instead of its files going somewhere else.
                if (value.empty())
                    g_drives[letter - 'A'].host.reset();
                else
                    g_drives[letter - 'A'].host = normalize_host_dir(value);
            } else if (key == "printer") {
                printer = value;
            } else if (key == "sound") {
                std::string choice = ascii_lower(value);
                // Any other value leaves the bell setting as it was.
                if (choice == "off" || choice == "bell") bell = choice == "bell";
            }
        }
    }
    printer_configure(printer);
    detail::sound_set_bell(bell);
    set_cwd_from_host();
}

// Unlike a line in the configuration file, a directory that is empty or relative removes the drive
// here. The drive's current directory goes back to the root, since the old one belonged to the
// former host directory.
void drive_map(char letter, const std::string& host_dir) {
    char d = drive_letter(letter);
    if (d == '\0' || letter == 0) return;
    cache_clear();
    files_operation_end();
    g_drives[d - 'A'].cwd.clear();
    g_drives[d - 'A'].make_on_first_use = false;
    std::string dir = normalize_host_dir(host_dir);
    if (dir.empty())
        g_drives[d - 'A'].host.reset();
    else
        g_drives[d - 'A'].host = dir;
}

std::optional<std::string> drive_host_dir(char letter) {
    char d = drive_letter(letter);
    if (d == '\0') return std::nullopt;
    return g_drives[d - 'A'].host;
}

bool drive_ready(char letter) {
    char d = drive_letter(letter);
    if (d == '\0' || !g_drives[d - 'A'].host) return false;
    // Has to come before the directory test, or a diskette drive not used yet would count as not
    // ready.
    drive_first_use(d);
    return !fault_not_ready(d) && host_is_directory(*g_drives[d - 'A'].host);
}

char current_drive() { return g_current; }

bool set_current_drive(char letter) {
    char d = drive_letter(letter);
    // Only a drive without a host is refused; one that is not ready can still become current.
    if (d == '\0' || letter == 0 || !g_drives[d - 'A'].host) return false;
    g_current = d;
    return true;
}

std::optional<std::string> current_directory(char drive) {
    char d = drive_letter(drive);
    // The current directory is kept in memory, as DOS keeps it: a drive that is not ready still has one.
    if (d == '\0' || !g_drives[d - 'A'].host) {
        set_last_error(err_invalid_drive);
        return std::nullopt;
    }
    // Has neither drive letter nor leading backslash: docs and txt give "DOCS\TXT", and the root
    // gives "".
    std::string out;
    for (const auto& part : g_drives[d - 'A'].cwd) {
        if (!out.empty()) out += '\\';
        out += dos_upper(part);
    }
    return out;
}

// Returns 0 or the DOS error code. It sets the directory of the drive named in the path without
// making that drive current, and every failure leaves the old directory in place.
int change_directory(const std::string& dos_path) {
    if (fault_call()) return last_error();
    DosPath p;
    if (!parse_path(dos_path, p)) return last_error();
    if (!drive_gate(p.drive, false)) return last_error();
    auto host = resolve_parsed(p, Resolve::existing);
    if (!host) return last_error() == err_file_not_found ? (set_last_error(err_path_not_found), last_error())
                                                         : last_error();
    if (!host_is_directory(*host)) {
        set_last_error(err_path_not_found);
        return last_error();
    }
    const std::string& root = *g_drives[p.drive - 'A'].host;
    // Cuts off the root and its slash: with root "/home/u/dos" (11 characters), "/home/u/dos/TXT"
    // is cut at 12 and leaves "TXT". Root "/" is its own slash, so just 1 is skipped.
    std::string rest = *host == root ? "" : host->substr(root == "/" ? 1 : root.size() + 1);
    g_drives[p.drive - 'A'].cwd = split_host(rest);
    set_last_error(0);
    return 0;
}

// The drive's own directory gives "D:\" and a file below it "D:\TXT\A.DOC". Names are upper-cased
// but not shortened.
std::optional<std::string> host_to_dos_path(const std::string& host_path) {
    auto found = drive_of_host_path(host_path);
    if (!found) return std::nullopt;
    std::string out = std::string(1, found->first) + ":\\";
    bool first = true;
    for (const auto& part : split_host(found->second)) {
        if (!first) out += '\\';
        out += dos_upper(part);
        first = false;
    }
    return out;
}

// Only an absolute host path goes through the drive table, and it can fail there. Anything else
// counts as a DOS path already, with slashes turned: "sub/a.txt" becomes "sub\a.txt".
std::optional<std::string> user_path_to_dos(const std::string& host_path) {
    if (!host_path.empty() && host_path[0] == '/') return host_to_dos_path(host_path);
    std::string dos = host_path;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

}  // namespace platform
