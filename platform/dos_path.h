// Drives, DOS path names and current directories.
//
// A drive letter maps to a host directory (the drive table). C: is the host root unless the
// configuration says otherwise; A: and B: are the diskette drives. Names are resolved without regard
// to letter case; see README.md in this folder for the rules.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Loads the drive table and the printer target from the platform configuration file (see
// README.md). Called once by program start-up; may be called again (tests do).
void drives_configure();

// Maps a drive letter to a host directory, replacing any earlier mapping ("" removes the drive).
void drive_map(char letter, const std::string& host_dir);
// The host directory of a drive, or nothing when the drive does not exist.
std::optional<std::string> drive_host_dir(char letter);
// True when the drive exists and its host directory exists.
bool drive_ready(char letter);

// The current drive as an upper-case letter.
char current_drive();
// Makes the drive current; false when the drive does not exist.
bool set_current_drive(char letter);

// The current directory of a drive (0 = current drive) without drive and without leading or
// trailing backslash, upper-case as DOS shows it: "" at the root, "HOME\ANN\SUITE" below it.
// Nothing when the drive does not exist; a drive that is not ready keeps its current directory.
std::optional<std::string> current_directory(char drive = 0);
// Changes the current directory of the drive the path names (the current drive when it names
// none), as DOS function 3Bh does: the current drive itself does not change. 0 or an error code.
int change_directory(const std::string& dos_path);

// The full DOS form of a path: "C:\HOME\ANN\X.TXT" (drive, absolute, "." and ".." folded,
// separators turned into "\", upper case). Nothing for an invalid drive or a malformed path.
std::optional<std::string> dos_full_path(const std::string& dos_path);

// What a resolution is for: an existing file or directory, or a name that may be created.
enum class Resolve { existing, create };

// Resolves a DOS path to a host path, component by component without regard to case. With
// Resolve::create the last component may be missing; it then resolves to the differently-cased twin
// that exists, or to a new name in upper case. Fails (nothing, last_error set) for a drive that
// does not exist or is not ready (after asking the critical-error hook), a missing directory on the
// way, a missing file for Resolve::existing, or a device name.
std::optional<std::string> resolve_path(const std::string& dos_path, Resolve mode = Resolve::existing);

// True when the last component names a DOS device (CON, PRN, AUX, NUL, COM1-4, LPT1-3, with any
// extension and in any directory).
bool is_device_name(const std::string& dos_path);

// The host path that maps to a DOS path, for host paths under some drive; nothing otherwise.
std::optional<std::string> host_to_dos_path(const std::string& host_path);

// The DOS form of a host path a user typed: an absolute one through host_to_dos_path, a relative
// one taken in the DOS current directory (its slashes as backslashes).
std::optional<std::string> user_path_to_dos(const std::string& host_path);

}  // namespace platform
