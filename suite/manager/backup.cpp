#include "suite/manager/backup.h"

#include <vector>

#include "common/disk.h"
#include "common/safe_file.h"
#include "common/text.h"
#include "platform/dos_case.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "platform/file_lock.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/form_list.h"
#include "suite/manager/backup_stream.h"
#include "suite/manager/formset_codec.h"
#include "suite/manager/formsets.h"

using namespace common;
using namespace catalogue;

namespace manager {

namespace {

constexpr const char* message_no_catalogue = "No QUILLPAD.DAT found in the current directory";
constexpr const char* message_no_files = " No files found for this FormSet... Press any key to continue";
constexpr const char* message_backup_file = " Error opening/writing to backup file... Press any key to continue";
constexpr const char* message_disk_full = "Disk is full. Function Aborted... Press any key to continue";
constexpr const char* message_invalid_drive = " Invalid drive letter... Press any key to continue";
// The least free space, in bytes, with which a diskette is accepted for writing.
constexpr long diskette_free_min = 8192;
// This bounds one read, not the size of a restored file: the parser and the collected bytes carry
// on from one buffer to the next.
constexpr std::size_t restore_buffer_size = 65536;

std::string in_dir(const std::string& directory, const std::string& name) {
    // The slash is settled on a copy, so the caller's directory text stays as it was.
    std::string d = directory;
    dir_slash(d, true);
    return d + name;
}

// The catalogued forms whose names can name files here, in catalogue order.
std::vector<std::string> catalogued_forms(const std::vector<uint8_t>& catalogue) {
    std::vector<std::string> forms;
    // The test covers a whole record, so a partial record at the end of the catalogue is not read,
    // and an empty catalogue gives an empty list.
    for (std::size_t at = 0; at + record_size <= catalogue.size(); at += record_size) {
        const std::string name = record_plain_name(catalogue.data() + at);
        if (form_name_is_plain(name)) forms.push_back(name);
    }
    return forms;
}

// The drive letter typed at a prompt (blanks removed), or 0 for Esc or nothing typed. A letter of
// no drive is said to be one and asked again (it would otherwise read as a diskette that is full,
// or one without a backup on it).
char ask_drive(const Prompts& p, const std::string& text) {
    for (;;) {
        std::string value = " ";
        if (!p.ask_text(text, value, "A", 25)) return 0;
        trim(value, 3);
        if (value.empty()) return 0;
        const char drive = platform::dos_upper(value[0]);
        if (platform::drive_host_dir(drive)) return drive;
        p.message(message_invalid_drive);
    }
}

// The control files on the diskettes, written as one stream.
struct BackupStream {
    const Prompts& prompts;
    char drive = 'A';
    int disk = 1;
    int handle = -1;
};

// Makes diskette n ready: its control file replaced after a question, enough free space, the file
// created empty (message 4 when it cannot be). True, with the handle open.
[[nodiscard]] bool prepare_diskette(BackupStream& s) {
    const Prompts& p = s.prompts;
    const std::string path = control_file_name(s.drive, s.disk);
    const int there = safe_access(path);
    if (there == 27) return false;
    if (there == 0) {
        const int key =
            p.ask_key(" Backup files already exist, Overwrite (Y/N)? ", {'Y', 'y', 'N', 'n', screen::key_esc});
        if (key != 'Y' && key != 'y') return false;
        if (safe_unlink(path) != 0) return false;
    }
    while (disk_free_retry(s.drive) < diskette_free_min)
        if (p.ask_key("The backup disk is full... Please insert a new one. (ESC=Exit)", {}) == screen::key_esc)
            return false;
    s.handle = safe_create(path);
    if (s.handle < 0) {
        p.message(message_backup_file);
        return false;
    }
    return true;
}

// Commits and closes the current control file; false when either fails.
[[nodiscard]] bool close_control(BackupStream& s) {
    if (s.handle < 0) return true;
    bool ok = platform::file_commit(s.handle) == 0;
    ok = platform::file_close(s.handle) == 0 && ok;
    s.handle = -1;
    return ok;
}

// Writes the bytes to the stream; a diskette that fills up is closed and the rest goes to the
// start of the next one. False when the user gave up.
[[nodiscard]] bool stream_write(BackupStream& s, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const long n = s.handle < 0 ? -1 : safe_write(s.handle, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            if (size == 0) break;
        }
        if (!close_control(s)) {
            s.prompts.message(message_backup_file);
            return false;
        }
        ++s.disk;
        for (;;) {
            if (!s.prompts.insert_disk(s.disk, s.drive)) return false;
            if (prepare_diskette(s)) break;
            s.prompts.message(message_backup_file);
        }
    }
    return true;
}

// The name, its NUL, the bytes and the file-end marker go to the stream as one piece: the stream
// writer carries whatever a full diskette did not take over to the next one.
[[nodiscard]] bool stream_file(BackupStream& s, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> piece;
    piece.reserve(name.size() + 1 + bytes.size() + sizeof backup_file_end);
    piece.insert(piece.end(), name.begin(), name.end());
    piece.push_back(0);
    piece.insert(piece.end(), bytes.begin(), bytes.end());
    piece.insert(piece.end(), std::begin(backup_file_end), std::end(backup_file_end));
    return stream_write(s, piece.data(), piece.size());
}

}  // namespace

DisksNeeded disks_needed(const std::string& directory, const Prompts& p) {
    std::vector<uint8_t> catalogue;
    if (safe_read_file(catalogue_path(directory), catalogue) != 0) {
        p.message(message_no_catalogue);
        return DisksNeeded::ended;
    }
    unsigned long total = 0;
    for (const std::string& form : catalogued_forms(catalogue)) {
        platform::FindData found;
        if (safe_find_first(in_dir(directory, form + ".FRM"), 0, found) == 0) total += found.size + 32UL;
    }
    if (total == 0) {
        p.message(message_no_files);
        return DisksNeeded::ended;
    }
    const int key = p.ask_key(disks_needed_text(disk_counts(total)), {'C', 'c', screen::key_esc});
    return key == screen::key_esc ? DisksNeeded::ended : DisksNeeded::go_on;
}

BackupResult backup_forms(const std::string& directory, const Prompts& p) {
    if (p.ask_answer(" Backup the current FormSet (Y/N) ? ", 25) != Answer::yes) return BackupResult::not_complete;
    if (disks_needed(directory, p) != DisksNeeded::go_on) return BackupResult::not_complete;
    BackupStream s{p};
    s.drive = ask_drive(p, " Enter backup disk drive :");
    if (s.drive == 0) return BackupResult::not_complete;
    if (!p.insert_disk(1, s.drive) || !prepare_diskette(s)) return BackupResult::not_complete;

    std::vector<uint8_t> catalogue;
    if (safe_read_file(catalogue_path(directory), catalogue) != 0) {
        static_cast<void>(close_control(s));  // the backup has failed: the control file ends without an end entry
        p.message(message_no_catalogue);
        return BackupResult::not_complete;
    }
    p.progress_show(" Now backing up : ", "");
    auto fail = [&](const char* text) {
        p.progress_remove();
        static_cast<void>(close_control(s));  // the backup has failed: the control file ends without an end entry
        if (text != nullptr) p.message(text);
        return BackupResult::not_complete;
    };
    p.progress_name(catalogue_file_name);
    if (cut_on_restore(catalogue.data(), catalogue.size()))
        return fail(" QUILLPAD.DAT holds the file-end marker; no backup... Press any key to continue");
    if (!stream_file(s, catalogue_file_name, catalogue)) return fail(nullptr);

    static const char* const extensions[] = {".FRM", ".TAB", ".LST"};
    for (const std::string& form : catalogued_forms(catalogue)) {
        p.progress_name(form);
        const std::string base = in_dir(directory, form);
        // The form's files, from the highest companion down; a missing one ends the form there.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        bool unreadable = false, marked = false;
        const int companions = form_companions(base + ".FRM");
        for (int k = companions; k >= 0; --k) {
            std::vector<uint8_t> bytes;
            const int read = safe_read_file(base + extensions[k], bytes);
            // A missing file ends the form; one that is there but cannot be read ends the backup.
            if (read < 0 && safe_access(base + extensions[k]) == -1) break;
            if (read != 0) {
                unreadable = true;
                break;
            }
            marked = marked || cut_on_restore(bytes.data(), bytes.size());
            files.emplace_back(form + extensions[k], std::move(bytes));
        }
        // A look that failed makes a companion seem missing: the set is looked at again, and a
        // set that cannot be told ends the backup rather than going without a companion.
        if (unreadable || form_companions(base + ".FRM") != companions) return fail(message_backup_file);
        if (marked) {
            p.message(" " + form + " holds the file-end marker; not backed up... Press any key to continue");
            continue;
        }
        for (const auto& [name, bytes] : files)
            if (!stream_file(s, name, bytes)) return fail(nullptr);
    }
    const uint8_t end[] = {'@', 'E', 'N', 'D', '@', 0};
    if (!stream_write(s, end, sizeof end)) return fail(nullptr);
    if (!close_control(s)) return fail(message_backup_file);
    p.progress_remove();
    return BackupResult::complete;
}

namespace {

// The restore's reading side: the control files of the diskettes one after the other.
struct RestoreInput {
    const Prompts& prompts;
    char drive = 'A';
    int disk = 0;
    platform::OpenFile control = {};  // only read
    std::vector<uint8_t> buffer = {};
    // The unread bytes are those from at up to fill; when the two are equal the buffer is used up,
    // which is also the state at the start.
    std::size_t fill = 0, at = 0;
};

// Shows the insert prompt for the next diskette until its control file exists, and opens it.
bool open_next_diskette(RestoreInput& in) {
    in.control.reset();
    ++in.disk;
    const std::string path = control_file_name(in.drive, in.disk);
    do {
        if (!in.prompts.insert_disk(in.disk, in.drive)) return false;
    } while (safe_access(path) != 0);
    in.control.reset(safe_open(path, platform::open_read));
    return in.control.is_open();
}

// restore_forms turns ended into code 11 and failed into code 7, except for the very first fill,
// where both give 7.
enum class Refill { ok, ended, failed };

Refill refill(RestoreInput& in) {
    for (;;) {
        const long n = safe_read(in.control.get(), in.buffer.data(), in.buffer.size());
        if (n < 0) return Refill::failed;
        if (n > 0) {
            in.fill = static_cast<std::size_t>(n);
            in.at = 0;
            return Refill::ok;
        }
        if (!open_next_diskette(in)) return Refill::ended;
    }
}

// The file being restored, held whole until its file-end marker and then written in one piece.
struct RestoreOutput {
    std::string target;  // empty while a skipped file's data is read past
    std::vector<uint8_t> bytes;
};

}  // namespace

RestoreResult restore_forms(const std::string& directory, const Prompts& p) {
    if (safe_access(catalogue_path(directory)) == 0) {
        // N goes on, and the restored files replace the current ones; Esc ends the restore.
        const Answer close = p.ask_answer(close_open_formset_question, -1);
        if (close == Answer::esc || (close == Answer::yes && formset_close(directory, p) != CloseResult::done))
            return RestoreResult::cancelled;
    }
    RestoreInput in{p};
    in.drive = ask_drive(p, " Enter disk drive to restore from :");
    if (in.drive == 0) return RestoreResult::cancelled;
    // The directory is locked for the whole restore, which replaces its files.
    const platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up()) return RestoreResult::cancelled;
    in.buffer.resize(restore_buffer_size);
    if (!open_next_diskette(in) || refill(in) != Refill::ok) {
        in.control.reset();
        p.message(message_backup_file);
        return RestoreResult::file_error;
    }

    p.progress_show(" Now Restoring  : ", "");
    RestoreOutput out;
    RestoreParser parser;
    RestoreResult result = RestoreResult::complete;
    auto finish = [&](RestoreResult code, const char* text) {
        if (text != nullptr) p.message(text);
        result = code;
    };
    for (;;) {
        if (in.at == in.fill) {
            const Refill r = refill(in);
            if (r == Refill::failed) {
                finish(RestoreResult::file_error, message_backup_file);
                break;
            }
            if (r == Refill::ended) {
                finish(RestoreResult::ended_at_insert, nullptr);
                break;
            }
        }
        std::size_t used = 0;
        const StreamEvent event = restore_take(parser, in.buffer.data() + in.at, in.fill - in.at, used, out.bytes);
        in.at += used;
        if (event == StreamEvent::damaged) {
            finish(RestoreResult::damaged, " The backup is damaged (a name runs on)... Press any key to continue");
            break;
        }
        if (event == StreamEvent::name_read) {
            if (parser.name == backup_end_name) break;
            std::string name = parser.name;
            if (name.find('.') == std::string::npos) name += ".FRM";
            const std::string plain = member_file_name(name);
            const std::string file =
                platform::dos_upper(plain) == catalogue_file_name ? plain : form_file_name(name);
            if (file.empty()) {
                p.progress_name("?");
                p.message(" A file with a bad file name was skipped... Press any key to continue");
                out.target.clear();
                continue;
            }
            p.progress_name(file);
            out.target = in_dir(directory, file);
            out.bytes.clear();
            continue;
        }
        if (out.target.empty()) {
            out.bytes.clear();  // the data of a skipped file
            continue;
        }
        if (event == StreamEvent::file_ended) {
            if (!safe_write_unpacked(out.target, {out.bytes.data(), out.bytes.size()})) {
                if (platform::last_error() == 0) finish(RestoreResult::disk_full, message_disk_full);
                else finish(RestoreResult::file_error, message_backup_file);
                break;
            }
            out.target.clear();
            out.bytes.clear();
        }
    }
    in.control.reset();
    p.progress_remove();
    return result;
}

}  // namespace manager
