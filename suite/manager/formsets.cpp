#include "suite/manager/formsets.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

#include "common/dates.h"
#include "common/safe_file.h"
#include "common/text.h"
#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/end_deferral.h"
#include "platform/file_lock.h"
#include "platform/parallel.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/form_list.h"
#include "suite/manager/formset_codec.h"

using namespace common;
using namespace catalogue;

namespace manager {

namespace {

constexpr std::size_t listing_max = 199;
constexpr const char* disk_full_text = "Disk is full. Function Aborted... Press any key to continue";
// A form's files by companion number (form_companions): .FRM, .TAB, .LST.
constexpr const char* const form_extensions[] = {".FRM", ".TAB", ".LST"};

std::string in_dir(const std::string& directory, const std::string& name) {
    std::string d = directory;
    dir_slash(d, true);
    return d + name;
}

// The FormSet file of a name typed or listed: empty when the name cannot be one.
std::string formset_file(const std::string& name) {
    std::string n = name;
    trim(n, 3);
    // The length is checked before the extension is added, so "orders" becomes "ORDERS.SET" and a
    // name of nine characters is refused.
    if (n.empty() || n.size() > 8 || !name_is_valid(n)) return {};
    return member_file_name(platform::dos_upper(n) + ".SET");
}

// One file going into a new FormSet: read from the directory, or carried from the FormSet file
// being overwritten.
struct SetFile {
    std::string name;  // NAME.EXT
    std::vector<uint8_t> bytes;
    bool loose = false;
};

// The bytes of a FormSet decode to exactly the files that went into it.
bool formset_reads_back(const std::vector<uint8_t>& set, const std::vector<SetFile>& files) {
    FormSetHead head;
    if (!formset_read_head(set.data(), set.size(), head)) return false;
    std::size_t at = formset_head_size + head.catalogue_size;
    std::vector<MemberView> members(files.size());
    for (MemberView& m : members) {
        if (member_read(set.data(), set.size(), at, m) != MemberRead::ok) return false;
        at = m.end;
    }
    MemberView last;
    if (member_read(set.data(), set.size(), at, last) != MemberRead::end) return false;
    std::atomic<bool> same{true};
    platform::parallel_for(files.size(), [&](std::size_t i) {
        if (!member_holds(set.data(), members[i], files[i].bytes.data(), files[i].bytes.size())) same = false;
    });
    return same;
}

// The FormSet file a close overwrites, read when a catalogued form is first found without its
// .FRM: such a form (left in the set by a close or open that was stopped) is carried from there.
struct OldSet {
    bool loaded = false;
    std::vector<uint8_t> bytes;
    std::map<std::string, MemberView> members;  // by upper-case file name; the first of a name
};

// False when the file cannot be read (then nothing may be written over it). A file that is not a
// FormSet, or its members after a damaged one, hold nothing to carry.
bool old_set_load(const std::string& path, OldSet& old) {
    if (old.loaded) return true;
    if (safe_read_file(path, old.bytes) != 0) return false;
    old.loaded = true;
    FormSetHead head;
    if (!formset_read_head(old.bytes.data(), old.bytes.size(), head)) return true;
    MemberView m;
    for (std::size_t at = formset_head_size + head.catalogue_size;
         member_read(old.bytes.data(), old.bytes.size(), at, m) == MemberRead::ok; at = m.end) {
        const std::string name = platform::dos_upper(form_file_name(m.name));
        if (!name.empty()) old.members.emplace(name, m);
    }
    return true;
}

// The files of a form from the old set (.LST, .TAB, .FRM, a .LST only with a .TAB) appended to
// files; false, appending nothing, when the set has no .FRM of it or a file of it does not decode.
bool carry_form(const OldSet& old, const std::string& form, std::vector<SetFile>& files) {
    const std::string upper = platform::dos_upper(form);
    const bool tab = old.members.count(upper + ".TAB") != 0;
    std::vector<SetFile> carried;
    for (int k = tab && old.members.count(upper + ".LST") ? 2 : tab ? 1 : 0; k >= 0; --k) {
        const auto found = old.members.find(upper + form_extensions[k]);
        SetFile f;
        f.name = form + form_extensions[k];
        if (found == old.members.end() || !member_decode(old.bytes.data(), found->second, f.bytes)) return false;
        carried.push_back(std::move(f));
    }
    for (SetFile& f : carried) files.push_back(std::move(f));
    return true;
}

// Whether a file is there: 1 yes, 0 no, -1 when that cannot be told (a failed look-up, or the user
// gave up at a drive that is not ready).
int file_presence(const std::string& path) {
    const int there = safe_access(path);
    if (there == 0) return 1;
    const int error = platform::last_error();
    return there == -1 && (error == platform::err_file_not_found || error == platform::err_path_not_found) ? 0 : -1;
}

// form_companions, or -1 when it cannot be told whether a companion is there (unseen then names
// it): a close never packs a form without a companion it could not see.
int companions_seen(const std::string& base, std::string& unseen) {
    for (int k = 1; k <= 2; ++k) {
        const int there = file_presence(base + form_extensions[k]);
        if (there < 0) unseen = form_extensions[k];
        if (there != 1) return there < 0 ? -1 : k - 1;
    }
    return 2;
}

// Deletes a file: true when it is gone afterwards (also when it was not there).
[[nodiscard]] bool removed(const std::string& path) {
    return safe_unlink(path) == 0 && file_presence(path) == 0;
}

std::string count_of(long n, const char* one, const char* more) {
    return std::to_string(n) + (n == 1 ? one : more);
}

}  // namespace

// A missing file, a failed read and contents that cannot name a FormSet all give an empty name.
// Only the first 8 bytes are looked at.
std::string openset_name(const std::string& directory) {
    std::vector<uint8_t> bytes;
    if (safe_access(in_dir(directory, openset_file_name)) != 0) return {};
    if (safe_read_file(in_dir(directory, openset_file_name), bytes) != 0) return {};
    std::string name(bytes.begin(), bytes.begin() + static_cast<long>(std::min<std::size_t>(bytes.size(), 8)));
    trim(name, 3);
    return formset_file(name).empty() ? std::string() : name;
}

CloseResult formset_close(const std::string& directory, const Prompts& p) {
    const std::string catalogue = catalogue_path(directory);
    if (safe_access(catalogue) != 0) {
        p.message("No Open FormSets found... Press any key to continue");
        return CloseResult::done;
    }
    std::string file;
    for (;;) {
        std::string value = openset_name(directory);
        if (value.empty()) value = blank_fill(9);
        if (!p.ask_text("Enter the name of the Closed FormSet : ", value, "AAAAAAAA", 0)) return CloseResult::cancelled;
        trim(value, 3);
        file = formset_file(value);
        if (!file.empty()) break;
    }
    const std::string path = in_dir(directory, file);
    const int presence = file_presence(path);
    if (presence < 0) return CloseResult::refused;
    const bool overwriting = presence == 1;
    if (overwriting && p.ask_answer("Compress FormSet already exists, Overwrite (Y/N) ? ", -1) != Answer::yes)
        return CloseResult::refused;
    // The directory is locked for the whole close, its catalogue read under the lock: no other
    // user changes a form or the catalogue meanwhile.
    const platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up()) return CloseResult::cancelled;
    // The questions are answered: an end asked for from here on waits until the close is through.
    platform::EndDeferral hold;

    std::vector<uint8_t> catalogue_bytes;
    if (safe_read_file(catalogue, catalogue_bytes) != 0) return CloseResult::refused;

    p.progress_show("Closing Current FormSet now ....", path);
    std::vector<SetFile> files;
    OldSet old;
    long forms = 0, carried = 0;
    CloseResult result = CloseResult::done;
    const std::size_t records = catalogue_bytes.size() / record_size;
    for (std::size_t r = 0; r < records && result != CloseResult::not_packed; ++r) {
        const std::string form = record_plain_name(catalogue_bytes.data() + r * record_size);
        if (!form_name_is_plain(form)) continue;  // never looked up: not a file of this directory
        const std::string base = in_dir(directory, form);
        if (overwriting && file_presence(base + ".FRM") == 0) {
            if (!old_set_load(path, old)) {
                p.progress_remove();
                p.message(" Error reading " + file + ". Function Aborted... Press any key to continue");
                return CloseResult::not_packed;
            }
            if (carry_form(old, form, files)) {
                p.progress_name(form + ".FRM");
                ++forms;
                ++carried;
                result = CloseResult::done;
                continue;
            }
        }
        std::string unseen;
        const int companions = companions_seen(base, unseen);
        if (companions < 0) {
            p.progress_remove();
            p.message(" Error reading " + form + unseen + ". Function Aborted... Press any key to continue");
            return CloseResult::not_packed;
        }
        for (int k = companions; k >= 0; --k) {
            SetFile f;
            f.name = form + form_extensions[k];
            f.loose = true;
            p.progress_name(f.name);
            int read = safe_read_file(base + form_extensions[k], f.bytes);
            if (read < 0 && file_presence(base + form_extensions[k]) != 0) read = 1;  // there, but unreadable
            if (read < 0) {
                result = CloseResult::last_file_missing;
                break;
            }
            if (read > 0) {
                p.progress_remove();
                p.message(" Error reading " + f.name + ". Function Aborted... Press any key to continue");
                result = CloseResult::not_packed;
                break;
            }
            if (k == 0) ++forms;
            files.push_back(std::move(f));
            result = CloseResult::done;
        }
    }
    std::vector<uint8_t> set;
    if (result != CloseResult::not_packed) {
        // The members are packed apart, several at a time, and joined in catalogue order.
        std::vector<std::vector<uint8_t>> members(files.size());
        std::vector<char> fits(files.size());
        platform::parallel_for(files.size(), [&](std::size_t i) {
            fits[i] = member_append(members[i], files[i].name, files[i].bytes.data(), files[i].bytes.size());
        });
        std::size_t size = formset_head_size + catalogue_bytes.size();
        for (const std::vector<uint8_t>& m : members) size += m.size();
        set.reserve(size);
        formset_put_head(set, 0, static_cast<uint32_t>(catalogue_bytes.size()));
        set.insert(set.end(), catalogue_bytes.begin(), catalogue_bytes.end());
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!fits[i]) {
                p.progress_remove();
                p.message(" " + files[i].name + " is too large for a FormSet... Press any key to continue");
                result = CloseResult::not_packed;
                break;
            }
            set.insert(set.end(), members[i].begin(), members[i].end());
        }
    }
    if (result != CloseResult::not_packed && forms > static_cast<long>(formset_forms_max)) {
        p.progress_remove();
        p.message(" More than 65535 forms for one FormSet... Press any key to continue");
        result = CloseResult::not_packed;
    }
    if (result == CloseResult::not_packed) {
        p.progress_remove();
        return CloseResult::not_packed;
    }
    formset_put_head(set, static_cast<uint16_t>(forms), static_cast<uint32_t>(catalogue_bytes.size()));

    const bool written = formset_reads_back(set, files) && safe_rewrite(path, {set.data(), set.size()}) &&
                         safe_file_holds(path, {set.data(), set.size()});
    if (!written) {
        p.progress_remove();
        p.message(disk_full_text);
        return CloseResult::refused;
    }
    // Out of the open state before the loose files go: a close stopped from here on leaves a closed
    // directory whose spare files the FormSet holds, never an open one with forms missing.
    for (const std::string& control : {in_dir(directory, openset_file_name), catalogue}) {
        if (!removed(control)) {
            p.progress_remove();
            p.message(" Error deleting " + control.substr(control.find_last_of('\\') + 1) +
                         ". Function Aborted... Press any key to continue");
            return CloseResult::refused;
        }
    }
    // A loose file goes only while it is what the set holds: one changed meanwhile stays.
    long kept = 0;
    for (const SetFile& f : files) {
        if (!f.loose) continue;
        const std::string loose = in_dir(directory, f.name);
        if (!safe_file_holds(loose, {f.bytes.data(), f.bytes.size()}) || !removed(loose)) ++kept;
    }
    p.progress_remove();
    if (kept > 0)
        p.message(" " + count_of(kept, " file was", " files were") +
                     " left in the directory... Press any key to continue");
    if (carried > 0)
        p.message(" " + count_of(carried, " form", " forms") + " came from the old " + file +
                     "... Press any key to continue");
    return result;
}

std::vector<FormSetEntry> formset_entries(const std::string& directory) {
    std::vector<FormSetEntry> entries;
    platform::FindData found;
    for (int rc = safe_find_first(in_dir(directory, "*.SET"), 0, found);
         rc == 0 && entries.size() < listing_max; rc = platform::find_next(found)) {
        platform::OpenFile set(safe_open(in_dir(directory, found.name), platform::open_read));
        if (!set.is_open()) continue;
        uint8_t head[6];
        const long got = safe_read(set.get(), head, sizeof head);
        set.reset();  // only read
        if (got != static_cast<long>(sizeof head) || !formset_has_marker(head, sizeof head)) continue;
        FormSetEntry e;
        e.name = found.name.substr(0, found.name.find('.'));
        e.forms = static_cast<uint16_t>(head[0] | head[1] << 8);
        e.date = date_to_number(file_date_text(found.date));
        e.size = static_cast<long>(found.size);
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(),
              [](const FormSetEntry& a, const FormSetEntry& b) { return a.name < b.name; });
    return entries;
}

OpenResult formset_open(const std::string& directory, const std::string& name, const Prompts& p) {
    std::string trimmed = name;
    trim(trimmed, 3);
    if (trimmed.empty()) return OpenResult::done;
    if (safe_access(catalogue_path(directory)) == 0) {
        if (p.ask_answer(close_open_formset_question, -1) != Answer::yes) return OpenResult::not_opened;
        if (formset_close(directory, p) != CloseResult::done) return OpenResult::not_opened;
    }
    const std::string file = formset_file(trimmed);
    if (file.empty()) return OpenResult::not_a_formset;
    const std::string path = in_dir(directory, file);
    // The directory is locked for the whole open; a set another user opened meanwhile stays.
    const platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up() || safe_access(catalogue_path(directory)) == 0) return OpenResult::not_opened;
    std::vector<uint8_t> set;
    FormSetHead head;
    if (safe_read_file(path, set) != 0 || !formset_read_head(set.data(), set.size(), head))
        return OpenResult::not_a_formset;
    // An end asked for from here on waits until the open is through or undone.
    platform::EndDeferral hold;

    p.progress_show("Opening Current FormSet now ....", path);
    OpenResult result = OpenResult::done;
    std::vector<std::string> made;  // the files this open made, removed again when it fails
    std::vector<uint8_t> bytes, there;
    for (std::size_t at = formset_head_size + head.catalogue_size;;) {
        MemberView m;
        const MemberRead read = member_read(set.data(), set.size(), at, m);
        if (read == MemberRead::end) break;
        const bool decoded = read == MemberRead::ok && member_decode(set.data(), m, bytes);
        if (!decoded) {
            p.message(" " + file + " is damaged; opening stopped... Press any key to continue");
            result = OpenResult::not_opened;
            break;
        }
        at = m.end;
        const std::string member = form_file_name(m.name);
        p.progress_name(member.empty() ? std::string("?") : member);
        if (member.empty()) {
            p.message(" A member with a bad file name was skipped... Press any key to continue");
            continue;
        }
        const std::string target = in_dir(directory, member);
        const platform::FileBytes contents{bytes.data(), bytes.size()};
        if (safe_write_new(target, contents)) {
            made.push_back(target);
            continue;
        }
        // The name is taken. A file the FormSet holds byte for byte (a spare left by a close or an
        // open that was stopped) is its own; one that differs is never written over, unless this
        // open made it (a name stored twice).
        const bool taken = safe_access(target) == 0;
        if (taken && safe_read_file(target, there) == 0 && there == bytes) continue;
        const bool ours = std::find(made.begin(), made.end(), target) != made.end();
        if (ours && safe_rewrite(target, contents)) continue;
        p.message((taken && !ours ? " " + member + " is in the way" : " Error writing " + member) +
                     ". Function Aborted... Press any key to continue");
        result = OpenResult::not_opened;
        break;
    }
    bool catalogue_made = false;
    if (result == OpenResult::done) {
        // The catalogue makes the directory open, OPENSET.DAT names the set: both come last.
        const std::string open_name = platform::dos_upper(trimmed);
        catalogue_made =
            safe_write_new(catalogue_path(directory), {set.data() + formset_head_size, head.catalogue_size});
        if (!catalogue_made) {
            p.message(" Error writing QUILLPAD.DAT. Function Aborted... Press any key to continue");
            result = OpenResult::not_a_formset;
        } else if (!safe_rewrite(in_dir(directory, openset_file_name), {open_name.data(), open_name.size()})) {
            p.message(" Error writing OPENSET.DAT. Function Aborted... Press any key to continue");
            result = OpenResult::not_opened;
        }
    }
    if (result != OpenResult::done) {
        // Undone: the directory as the open found it, the catalogue first so that it is closed. A
        // file that cannot be removed again is one the set holds byte for byte, which the next open
        // takes as it is (and a catalogue that stays leaves the directory open, its forms here or
        // in the set, where a close finds them).
        if (catalogue_made) static_cast<void>(removed(catalogue_path(directory)));
        for (auto it = made.rbegin(); it != made.rend(); ++it) static_cast<void>(removed(*it));
    }
    p.progress_remove();
    return result;
}

}  // namespace manager
