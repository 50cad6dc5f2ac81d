#include "suite/manager/formsets.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/end_deferral.h"
#include "platform/file_lock.h"
#include "platform/parallel.h"
#include "screen/dates.h"
#include "screen/disk.h"
#include "screen/popup.h"
#include "screen/safe_file.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/form_list.h"
#include "suite/catalogue/message.h"
#include "suite/manager/archive_prompts.h"
#include "suite/manager/formset_codec.h"

namespace {

constexpr int listing_max = 199;
constexpr int listing_visible = 16;
constexpr int listing_first_row = 5;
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
    if (n.empty() || n.size() > 8 || !name_is_valid(n)) return {};
    return member_file_name(platform::dos_upper(n) + ".SET");
}

// "Closing Current FormSet now ...." with the path, then each file's name after "->".
ProgressLine formset_progress(const std::string& text, const std::string& path) {
    const int at = static_cast<int>(text.size() + 1 + path.size());
    ProgressLine p = progress_show(text, at + 1, "->                      ", at + 4);
    if (p.line != nullptr) put_text(24, static_cast<int>(text.size()) + 1, path, message_colour());
    return p;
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
        std::vector<uint8_t> decoded;
        if (!member_decode(set.data(), members[i], decoded) || decoded != files[i].bytes) same = false;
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
bool removed(const std::string& path) {
    return safe_unlink(path) == 0 && file_presence(path) == 0;
}

std::string count_of(long n, const char* one, const char* more) {
    return std::to_string(n) + (n == 1 ? one : more);
}

}  // namespace

std::string openset_name(const std::string& directory) {
    std::vector<uint8_t> bytes;
    if (safe_access(in_dir(directory, openset_file_name)) != 0) return {};
    if (safe_read_file(in_dir(directory, openset_file_name), bytes) != 0) return {};
    std::string name(bytes.begin(), bytes.begin() + static_cast<long>(std::min<std::size_t>(bytes.size(), 8)));
    trim(name, 3);
    return formset_file(name).empty() ? std::string() : name;
}

int formset_close(const std::string& directory) {
    const std::string catalogue = catalogue_path(directory);
    if (safe_access(catalogue) != 0) {
        message_wait("No Open FormSets found... Press any key to continue");
        return 0;
    }
    std::string file;
    for (;;) {
        std::string value = openset_name(directory);
        if (value.empty()) value = blank_fill(9);
        if (ask_text("Enter the name of the Closed FormSet : ", value, "AAAAAAAA", 0) == key_esc) return 1;
        trim(value, 3);
        file = formset_file(value);
        if (!file.empty()) break;
    }
    const std::string path = in_dir(directory, file);
    const int presence = file_presence(path);
    if (presence < 0) return 5;
    const bool overwriting = presence == 1;
    if (overwriting && !ask_yes("Compress FormSet already exists, Overwrite (Y/N) ? ")) return 5;
    // The directory is locked for the whole close, its catalogue read under the lock: no other
    // user changes a form or the catalogue meanwhile.
    platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up()) return 1;
    // The questions are answered: an end asked for from here on waits until the close is through.
    platform::EndDeferral hold;

    std::vector<uint8_t> catalogue_bytes;
    if (safe_read_file(catalogue, catalogue_bytes) != 0) return 5;

    ProgressLine progress = formset_progress("Closing Current FormSet now ....", path);
    std::vector<SetFile> files;
    OldSet old;
    long forms = 0, carried = 0;
    int result = 0;
    const std::size_t records = catalogue_bytes.size() / record_size;
    for (std::size_t r = 0; r < records && result != 3; ++r) {
        const std::string form = record_plain_name(catalogue_bytes.data() + r * record_size);
        if (!form_name_is_plain(form)) continue;  // never looked up: not a file of this directory
        const std::string base = in_dir(directory, form);
        if (overwriting && file_presence(base + ".FRM") == 0) {
            if (!old_set_load(path, old)) {
                progress_remove(progress);
                message_wait(" Error reading " + file + ". Function Aborted... Press any key to continue");
                return 3;
            }
            if (carry_form(old, form, files)) {
                progress_name(progress, form + ".FRM");
                ++forms;
                ++carried;
                result = 0;
                continue;
            }
        }
        std::string unseen;
        const int companions = companions_seen(base, unseen);
        if (companions < 0) {
            progress_remove(progress);
            message_wait(" Error reading " + form + unseen + ". Function Aborted... Press any key to continue");
            return 3;
        }
        for (int k = companions; k >= 0; --k) {
            SetFile f;
            f.name = form + form_extensions[k];
            f.loose = true;
            progress_name(progress, f.name);
            int read = safe_read_file(base + form_extensions[k], f.bytes);
            if (read < 0 && file_presence(base + form_extensions[k]) != 0) read = 1;  // there, but unreadable
            if (read < 0) {
                result = -1;
                break;
            }
            if (read > 0) {
                progress_remove(progress);
                message_wait(" Error reading " + f.name + ". Function Aborted... Press any key to continue");
                result = 3;
                break;
            }
            if (k == 0) ++forms;
            files.push_back(std::move(f));
            result = 0;
        }
    }
    std::vector<uint8_t> set;
    if (result != 3) {
        set.reserve(formset_head_size + catalogue_bytes.size() * 2);
        formset_put_head(set, 0, static_cast<uint32_t>(catalogue_bytes.size()));
        set.insert(set.end(), catalogue_bytes.begin(), catalogue_bytes.end());
        // The members are packed apart, several at a time, and joined in catalogue order.
        std::vector<std::vector<uint8_t>> members(files.size());
        std::vector<char> fits(files.size());
        platform::parallel_for(files.size(), [&](std::size_t i) {
            fits[i] = member_append(members[i], files[i].name, files[i].bytes.data(), files[i].bytes.size());
        });
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!fits[i]) {
                progress_remove(progress);
                message_wait(" " + files[i].name + " is too large for a FormSet... Press any key to continue");
                result = 3;
                break;
            }
            set.insert(set.end(), members[i].begin(), members[i].end());
        }
    }
    if (result != 3 && forms > static_cast<long>(formset_forms_max)) {
        progress_remove(progress);
        message_wait(" More than 65535 forms for one FormSet... Press any key to continue");
        result = 3;
    }
    if (result == 3) {
        progress_remove(progress);
        return 3;
    }
    formset_put_head(set, static_cast<uint16_t>(forms), static_cast<uint32_t>(catalogue_bytes.size()));

    std::vector<uint8_t> check;
    const bool written = formset_reads_back(set, files) && safe_rewrite(path, {set.data(), set.size()}) &&
                         safe_read_file(path, check) == 0 && check == set;
    if (!written) {
        progress_remove(progress);
        message_wait(disk_full_text);
        return 5;
    }
    // Out of the open state before the loose files go: a close stopped from here on leaves a closed
    // directory whose spare files the FormSet holds, never an open one with forms missing.
    for (const std::string& control : {in_dir(directory, openset_file_name), catalogue}) {
        if (!removed(control)) {
            progress_remove(progress);
            message_wait(" Error deleting " + control.substr(control.find_last_of('\\') + 1) +
                         ". Function Aborted... Press any key to continue");
            return 5;
        }
    }
    // A loose file goes only while it is what the set holds: one changed meanwhile stays.
    long kept = 0;
    std::vector<uint8_t> now;
    for (const SetFile& f : files) {
        if (!f.loose) continue;
        const std::string loose = in_dir(directory, f.name);
        if (safe_read_file(loose, now) != 0 || now != f.bytes || !removed(loose)) ++kept;
    }
    progress_remove(progress);
    if (kept > 0)
        message_wait(" " + count_of(kept, " file was", " files were") +
                     " left in the directory... Press any key to continue");
    if (carried > 0)
        message_wait(" " + count_of(carried, " form", " forms") + " came from the old " + file +
                     "... Press any key to continue");
    return result;
}

namespace {

std::vector<FormSetEntry> formset_entries(const std::string& directory) {
    std::vector<FormSetEntry> entries;
    platform::FindData found;
    for (int rc = safe_find_first(in_dir(directory, "*.SET"), 0, found);
         rc == 0 && static_cast<int>(entries.size()) < listing_max; rc = platform::find_next(found)) {
        const int handle = safe_open(in_dir(directory, found.name), platform::open_read);
        if (handle < 0) continue;
        uint8_t head[6];
        const long got = safe_read(handle, head, sizeof head);
        platform::file_close(handle);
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

std::string listing_row(const FormSetEntry& e) {
    char text[80];
    std::snprintf(text, sizeof text, "%14s%8.8s   \xB3%4u \xB3%8s\xB3%6ld%9s", "", e.name.c_str(),
                  static_cast<unsigned>(e.forms), number_to_date(e.date).c_str(), e.size, "");
    return std::string(text).substr(0, 56);
}

void draw_listing_row(Window* w, const std::vector<FormSetEntry>& entries, int top, int i, bool selected) {
    // A row's last column is a blank that would stand on the right frame: a shown window does not
    // clip what is printed into it.
    popup_print(w, listing_first_row + i - top, 2, listing_row(entries[static_cast<std::size_t>(i)]).substr(0, 55),
                screen_colour(selected ? 7 : 2));
}

}  // namespace

std::optional<std::string> formset_listing(const std::string& directory) {
    const std::vector<FormSetEntry> entries = formset_entries(directory);
    Window* w = popup_create(22, 58, 2, screen_colour(2), "FormSet Listing", screen_colour(2));
    Window* figures = popup_create(11, 22, 0, screen_colour(1), nullptr, screen_colour(1));
    if (w == nullptr || figures == nullptr) {
        popup_free(w);
        popup_free(figures);
        return std::nullopt;
    }
    const WindowLabel labels[] = {
        {1, 2, "      Compressed FormSets in Current Directory        ", 2},
        {2, 2, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
               "\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
               "\xC4\xC4\xC4",
         2},
        {3, 2, "               Set Name  \xB3" "Forms\xB3" "Created \xB3  Size         ", 2},
        {4, 2, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5"
               "\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
               "\xC4\xC4\xC4",
         2},
        {3, 1, nullptr, 0}};
    popup_print_list(w, labels);
    char value[32];
    popup_print(figures, 3, 1, "FormSets:", screen_colour(1));
    popup_print(figures, 5, 1, "Disksize:", screen_colour(1));
    popup_print(figures, 7, 1, "Free:", screen_colour(1));
    std::snprintf(value, sizeof value, "%9d", static_cast<int>(entries.size()));
    popup_print(figures, 3, 11, value, screen_colour(1));
    std::snprintf(value, sizeof value, "%9lu", static_cast<unsigned long>(disk_size('@')));
    popup_print(figures, 5, 11, value, screen_colour(1));
    std::snprintf(value, sizeof value, "%9lu", static_cast<unsigned long>(disk_free_retry('@')));
    popup_print(figures, 7, 11, value, screen_colour(1));
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count && i < listing_visible; ++i) draw_listing_row(w, entries, 0, i, false);
    popup_show(w, 1, 0);
    popup_show(figures, 13, 58);

    std::optional<std::string> chosen;
    if (count == 0) {
        message_wait("No Closed FormSets found... Press any key to continue");
    } else {
        int top = 0, current = 0;
        // Moves the selection to i, scrolling one line at a time until it is visible.
        auto go = [&](int i) {
            draw_listing_row(w, entries, top, current, false);
            while (i < top) {
                popup_scroll(w, 1, screen_colour(2), listing_first_row, 1, listing_first_row + listing_visible - 1, 56, 1);
                --top;
                draw_listing_row(w, entries, top, top, false);
            }
            while (i >= top + listing_visible) {
                popup_scroll(w, 1, screen_colour(2), listing_first_row, 1, listing_first_row + listing_visible - 1, 56, 0);
                ++top;
                draw_listing_row(w, entries, top, top + listing_visible - 1, false);
            }
            current = i;
            draw_listing_row(w, entries, top, current, true);
        };
        go(0);
        for (;;) {
            const int key = wait_key();
            if (key == key_esc) break;
            if (key == key_enter) {
                chosen = entries[static_cast<std::size_t>(current)].name;
                break;
            }
            if (key == key_up && current > 0) go(current - 1);
            if (key == key_down && current + 1 < count) go(current + 1);
            if (key == key_ctrl_home) go(0);
            if (key == key_ctrl_end) go(count - 1);
        }
    }
    popup_hide(figures);
    popup_hide(w);
    popup_free(figures);
    popup_free(w);
    return chosen;
}

int formset_open(const std::string& directory, const std::string& name) {
    std::string trimmed = name;
    trim(trimmed, 3);
    if (trimmed.empty()) return 0;
    if (safe_access(catalogue_path(directory)) == 0) {
        if (!ask_close_open_formset()) return 1;
        if (formset_close(directory) != 0) return 1;
    }
    const std::string file = formset_file(trimmed);
    if (file.empty()) return 4;
    const std::string path = in_dir(directory, file);
    // The directory is locked for the whole open; a set another user opened meanwhile stays.
    platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up() || safe_access(catalogue_path(directory)) == 0) return 1;
    std::vector<uint8_t> set;
    FormSetHead head;
    if (safe_read_file(path, set) != 0 || !formset_read_head(set.data(), set.size(), head)) return 4;
    // An end asked for from here on waits until the open is through or undone.
    platform::EndDeferral hold;

    ProgressLine progress = formset_progress("Opening Current FormSet now ....", path);
    int result = 0;
    std::vector<std::string> made;  // the files this open made, removed again when it fails
    std::vector<uint8_t> bytes, there;
    for (std::size_t at = formset_head_size + head.catalogue_size;;) {
        MemberView m;
        const MemberRead read = member_read(set.data(), set.size(), at, m);
        if (read == MemberRead::end) break;
        const bool decoded = read == MemberRead::ok && member_decode(set.data(), m, bytes);
        if (!decoded) {
            message_wait(" " + file + " is damaged; opening stopped... Press any key to continue");
            result = 1;
            break;
        }
        at = m.end;
        const std::string member = form_file_name(m.name);
        progress_name(progress, member.empty() ? std::string("?") : member);
        if (member.empty()) {
            message_wait(" A member with a bad file name was skipped... Press any key to continue");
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
        message_wait((taken && !ours ? " " + member + " is in the way" : " Error writing " + member) +
                     ". Function Aborted... Press any key to continue");
        result = 1;
        break;
    }
    bool catalogue_made = false;
    if (result == 0) {
        // The catalogue makes the directory open, OPENSET.DAT names the set: both come last.
        const std::string open_name = platform::dos_upper(trimmed);
        catalogue_made =
            safe_write_new(catalogue_path(directory), {set.data() + formset_head_size, head.catalogue_size});
        if (!catalogue_made) {
            message_wait(" Error writing QUILLPAD.DAT. Function Aborted... Press any key to continue");
            result = 4;
        } else if (!safe_rewrite(in_dir(directory, openset_file_name), {open_name.data(), open_name.size()})) {
            message_wait(" Error writing OPENSET.DAT. Function Aborted... Press any key to continue");
            result = 1;
        }
    }
    if (result != 0) {
        // Undone: the directory as the open found it, the catalogue first so that it is closed.
        if (catalogue_made) removed(catalogue_path(directory));
        for (auto p = made.rbegin(); p != made.rend(); ++p) removed(*p);
    }
    progress_remove(progress);
    return result;
}
