// DOS path names: parsing, the full DOS form, device names and resolution to host paths.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include <array>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "platform/dos_path.h"
#include "platform/detail/files.h"
#include "platform/detail/hooks.h"

namespace platform {

namespace detail {

namespace {
// Turns DOS path text into a drive letter and a list of components, then walks that list on the
// host. parse_path fills in the current drive and directory where the text leaves them out;
// resolve_parsed starts at the drive's host root and looks up one component at a time, keeping
// links inside the drive. The order matters: parse, rule out device names, pass the drive gate,
// then resolve, as resolve_path does. Failures return false or nothing, with the code in
// last_error.
bool is_separator(char c) { return c == '\\' || c == '/'; }

// A component DOS could name: no control characters, no characters DOS reserves for syntax, not
// made of dots only.
bool valid_component(const std::string& c) {
    if (c.empty() || c.find_first_not_of('.') == std::string::npos) return false;
    for (unsigned char ch : c) {
        // Bytes above 0x7f are accepted, so names in a national code page get through.
        if (ch < 0x20 || ch == 0x7f) return false;
        switch (ch) {
        case '"': case '<': case '>': case '|': case ':': case '*': case '?': return false;
        default: break;
        }
    }
    return true;
}
}  // namespace

bool parse_path(const std::string& text, DosPath& out) {
    std::string rest = text;
    char d = drive_letter(0);
    if (text.size() >= 2 && text[1] == ':') {
        d = drive_letter(text[0]);
        rest = text.substr(2);
        if (d == '\0') {
            set_last_error(err_invalid_drive);
            return false;
        }
    }
    const DriveEntry& entry = drive_entry(d);
    // A letter with no host directory behind it is not a drive.
    if (!entry.host) {
        set_last_error(err_invalid_drive);
        return false;
    }
    out.drive = d;
    out.parts.clear();
    // Without a leading separator the path continues from that drive's own current directory: with
    // C: in \DATA, "C:A.TXT" gives the parts DATA and A.TXT.
    if (rest.empty() || !is_separator(rest[0])) out.parts = entry.cwd;
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !is_separator(rest[j])) ++j;
        std::string comp = rest.substr(i, j - i);
        i = j + 1;
        // Doubled and trailing separators yield empty components, which are skipped here.
        if (comp.empty() || comp == ".") continue;
        // ".." only removes the previous part of the text: "NOSUCH\..\A" becomes "A" without a
        // check that NOSUCH exists, and after a link it leads back to the link's DOS parent. Going
        // above the root is an error.
        if (comp == "..") {
            if (out.parts.empty()) {
                set_last_error(err_path_not_found);
                return false;
            }
            out.parts.pop_back();
            continue;
        }
        // DOS ignores trailing dots and blanks of a name ("NAME." is "NAME").
        while (!comp.empty() && (comp.back() == '.' || comp.back() == ' ')) comp.pop_back();
        // "..." has been stripped to nothing by now and is refused here. Wildcards are refused
        // too, so find_first passes in only the directory part of its pattern.
        if (!valid_component(comp)) {
            set_last_error(err_path_not_found);
            return false;
        }
        out.parts.push_back(comp);
    }
    return true;
}

std::optional<std::string> link_inside_drive(char drive, const std::string& host_link) {
    const std::string& root = *drive_entry(drive).host;
    char real[PATH_MAX], real_root[PATH_MAX];
    // Both sides are made real because the root may itself be reached through links. realpath
    // fails on a dangling link, which therefore counts as leading nowhere inside the drive.
    if (!::realpath(host_link.c_str(), real) || !::realpath(root.c_str(), real_root)) return std::nullopt;
    auto rest = host_below(real_root, real);
    if (!rest) return std::nullopt;
    // The result is spelled from the drive's configured root, not its real path; an empty rest
    // means the link names the root itself.
    return rest->empty() ? root : host_join(root, *rest);
}

namespace {

// The directories resolved during the current operation, by drive and components as written (the
// spelling asked for decides between twins): the host directory with its device and inode.
struct ResolvedDirectory {
    std::string host;
    dev_t dev = 0;
    ino_t ino = 0;
};
std::unordered_map<std::string, ResolvedDirectory> g_resolved;
constexpr std::size_t max_resolved = 64;

// The resolved directory the current call on one name saw (directory_seen).
struct SeenDirectory {
    std::string host;
    struct stat st {};
    struct timespec taken {};
};
std::optional<SeenDirectory> g_seen;

std::string directory_key(const DosPath& p, std::size_t n) {
    std::string key(1, p.drive);
    for (std::size_t i = 0; i < n; ++i) {
        key += '\\';
        key += p.parts[i];
    }
    return key;
}

// A directory resolved earlier in the operation, still the same directory at the same host path.
const std::string* resolved_before(const std::string& key) {
    const auto it = g_resolved.find(key);
    if (it == g_resolved.end()) return nullptr;
    if (g_seen && g_seen->host == it->second.host) return &it->second.host;
    struct stat st;
    if (::lstat(it->second.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == it->second.dev &&
        st.st_ino == it->second.ino)
        return &it->second.host;
    g_resolved.erase(it);
    return nullptr;
}

void remember_resolved(const std::string& key, const std::string& host) {
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (g_resolved.size() >= max_resolved) g_resolved.clear();
    g_resolved[key] = ResolvedDirectory{host, st.st_dev, st.st_ino};
}

}  // namespace

void files_operation_end() { g_resolved.clear(); }

SeenForCall::~SeenForCall() {
    found_forget();
    seen_forget();
}

bool directory_seen(const DosPath& p) {
    g_seen.reset();
    if (p.parts.size() < 2) return false;
    const auto it = g_resolved.find(directory_key(p, p.parts.size() - 1));
    if (it == g_resolved.end()) return false;
    SeenDirectory seen{it->second.host, {}, {}};
    ::clock_gettime(CLOCK_REALTIME, &seen.taken);
    if (::lstat(seen.host.c_str(), &seen.st) != 0 || !S_ISDIR(seen.st.st_mode) || seen.st.st_dev != it->second.dev ||
        seen.st.st_ino != it->second.ino) {
        g_resolved.erase(it);  // the resolution looks for it afresh
        return false;
    }
    g_seen = std::move(seen);
    return true;
}

void seen_forget() { g_seen.reset(); }

const struct stat* seen_stat(const std::string& host_dir, struct timespec& taken) {
    if (!g_seen || g_seen->host != host_dir) return nullptr;
    taken = g_seen->taken;
    return &g_seen->st;
}

std::optional<std::string> resolve_parsed(const DosPath& p, const ResolveFor& how) {
    found_forget();
    // The directory of the last component is resolved once per operation: each component on the
    // way costs a lookup in its parent, and a parent that keeps changing (a home directory, /tmp)
    // would be read again at every lookup.
    const std::size_t directory_parts = p.parts.empty() ? 0 : p.parts.size() - 1;
    const std::string key = directory_parts > 0 ? directory_key(p, directory_parts) : std::string();
    for (;;) {
        std::string path = *drive_entry(p.drive).host;
        std::size_t first = 0;
        if (directory_parts > 0) {
            if (const std::string* known = resolved_before(key)) {
                path = *known;
                first = directory_parts;
            }
        }
        bool retry = false;
        for (std::size_t i = first; i < p.parts.size(); ++i) {
            bool last = i + 1 == p.parts.size();
            int missing = last && !how.missing_is_path ? err_file_not_found : err_path_not_found;
            // The layer's scratch files and lock companions are its own: no DOS name reads,
            // writes or makes one.
            if (is_scratch_name(p.parts[i]) || is_lock_name(p.parts[i])) {
                set_last_error(how.writing ? err_access_denied : missing);
                return std::nullopt;
            }
            int err = 0;
            bool link = false;
            auto name = lookup_name(path, p.parts[i], err, &link);
            if (!name && err != 0) {
                if (host_failure(p.drive, err, missing)) {
                    // Asked again after the user's answer: nothing seen before it counts.
                    seen_forget();
                    found_forget();
                    retry = true;
                    break;
                }
                return std::nullopt;
            }
            if (!name) {
                if (!(last && how.mode == Resolve::create)) {
                    set_last_error(missing);
                    return std::nullopt;
                }
                name = dos_upper(p.parts[i]);
            }
            path = host_join(path, *name);
            if (link) {
                // A link leading out of the drive is never followed: A: and B: hold media from
                // elsewhere, whose links could name any host file.
                auto inside = link_inside_drive(p.drive, path);
                if (!inside) {
                    set_last_error(!how.writing ? missing : last ? how.refused_last : err_access_denied);
                    return std::nullopt;
                }
                if (!last || how.follow_last) path = *inside;
            }
            if (!last && !host_is_directory(path)) {
                set_last_error(err_path_not_found);
                return std::nullopt;
            }
            if (i + 1 == directory_parts) remember_resolved(key, path);
        }
        if (!retry) return path;
    }
}

std::optional<std::string> resolve_parsed(const DosPath& p, Resolve mode) {
    ResolveFor how;
    how.mode = mode;
    return resolve_parsed(p, how);
}

std::optional<std::string> resolve_as_path(const DosPath& p, Resolve mode) {
    auto host = resolve_parsed(p, mode);
    if (!host && last_error() == err_file_not_found) set_last_error(err_path_not_found);
    return host;
}

}  // namespace detail

using namespace detail;

bool is_device_name(const std::string& dos_path) {
    // "C:\CON\" still names the device: the separators after the last name do not make it a file.
    std::string path = dos_path;
    while (!path.empty() && is_separator(path.back())) path.pop_back();
    std::size_t start = path.find_last_of("\\/:");
    std::string name = start == std::string::npos ? path : path.substr(start + 1);
    // Directory and extension do not matter, and neither does case: "C:\DATA\nul.txt" is NUL.
    // Blanks are removed after the extension, so "CON .TXT" is CON.
    name = dos_upper(name.substr(0, name.find('.')));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    static const std::array<const char*, 11> devices{"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                     "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
    for (const char* dev : devices)
        if (name == dev) return true;
    return false;
}

std::optional<std::string> dos_full_path(const std::string& dos_path) {
    DosPath p;
    if (!parse_path(dos_path, p)) return std::nullopt;
    std::string out = std::string(1, p.drive) + ":";
    // The root needs its backslash, as "C:" alone would mean the current directory. Nothing is
    // looked up on the host, so the path need not exist.
    if (p.parts.empty()) return out + "\\";
    for (const auto& part : p.parts) out += "\\" + dos_upper(part);
    return out;
}

std::optional<std::string> resolve_path(const std::string& dos_path, Resolve mode) {
    DosPath p;
    if (!parse_path(dos_path, p)) return std::nullopt;
    if (is_device_name(dos_path)) {
        set_last_error(err_access_denied);
        return std::nullopt;
    }
    if (!drive_gate(p.drive, false)) return std::nullopt;
    auto host = resolve_parsed(p, mode);
    // resolve_parsed does not clear the error on success, so it is done here.
    if (host) set_last_error(0);
    return host;
}

}  // namespace platform
