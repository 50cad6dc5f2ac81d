#include "suite/manager/transfer.h"

#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/safe_file.h"
#include "common/text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"
#include "platform/keyboard.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/form_list.h"
#include "suite/setup/handoff_files.h"

using namespace common;
using namespace catalogue;

namespace manager {

namespace {

constexpr const char* full_message = " FormSet to copy to is full... Press any key to continue";
constexpr const char* disk_full_message = "Disk is full. Function Aborted... Press any key to continue";
constexpr const char* invalid_directory_message = "Invalid directory name.... Press any key to continue";
constexpr int destination_limit = 100;

// A file set's files, by companion number: 0 .FRM, 1 .TAB, 2 .LST.
constexpr const char* set_extensions[] = {".FRM", ".TAB", ".LST"};

// A one-character field (mask "A"), asked until Esc, or Enter with 1 or 2: '1', '2', or 27.
int ask_one_or_two(const Prompts& p, const std::string& text) {
    for (;;) {
        std::string value = " ";
        if (!p.ask_text(text, value, "A", 20)) return screen::key_esc;
        if (value == "1" || value == "2") return value[0];
    }
}

// A directory path without its trailing backslash, except a drive's root ("A:\").
std::string bare(std::string directory) {
    if (!(directory.size() == 3 && directory[1] == ':')) dir_slash(directory, false);
    return directory;
}

// True when two directory paths name one directory: the same full DOS path (letter case, ".",
// "..", relative paths folded) or the same host directory (two drives onto one place).
bool same_directory(const std::string& a, const std::string& b) {
    const std::optional<std::string> full_a = platform::dos_full_path(bare(a));
    const std::optional<std::string> full_b = platform::dos_full_path(bare(b));
    if (full_a && full_b && *full_a == *full_b) return true;
    const std::optional<std::string> host_a = platform::resolve_path(bare(a));
    const std::optional<std::string> host_b = platform::resolve_path(bare(b));
    return host_a && host_b && *host_a == *host_b;
}

// The destination prompt and its checks: the destination with a trailing backslash, or nothing
// (Esc: result 0; refused: result 1, reported).
std::optional<std::string> destination_prompt(const Prompts& p, TransferKind kind, const std::string& directory,
                                              TransferResult& result) {
    const std::string text = kind == TransferKind::copy ? " Copy tagged forms to :" : " Move tagged forms to :";
    std::string value = blank_fill(45);
    result = TransferResult::done;
    if (!p.ask_text(text, value, "%45A", 18)) return std::nullopt;
    result = TransferResult::failed;
    dir_slash(value, true);
    if (value.empty()) {
        p.message(invalid_directory_message);
        return std::nullopt;
    }
    // A file or a device there is no directory: refused once, not as a full disk per file.
    const int exists = directory_exists(bare(value));
    if (exists == 27 || (exists != 0 && platform::make_directory(bare(value)) != 0)) {
        p.message(invalid_directory_message);
        return std::nullopt;
    }
    // A move there would copy each form onto itself and then delete it.
    if (same_directory(value, directory)) {
        p.message(" Forms cannot be copied onto themselves... Press any key to continue");
        return std::nullopt;
    }
    if (catalogue_count(value) >= destination_limit) {
        p.message(full_message);
        return std::nullopt;
    }
    return value;
}

// The two catalogues' locks and the record copies made under them, held from one form to the
// next and let go before every question (and while the user may be typing), so no other user
// waits on an answer. Where locks cannot be had, nothing is kept from one form to the next.
struct CopyBatch {
    std::string directory, destination;
    platform::FileLock lock;
    std::optional<RecordCopier> copier;
    bool close_failed = false;  // the destination catalogue's close failed once

    // The locks, taken unless held: false when the wait was given up.
    bool take() {
        if (lock.state() == platform::LockState::held) return true;
        lock = catalogue_pair_lock(directory, destination);
        return !lock.given_up();
    }
    RecordCopier& records() {
        if (!copier) copier.emplace(directory, destination);
        return *copier;
    }
    void let_go() {
        if (copier && !copier->close()) close_failed = true;
        copier.reset();
        lock.release();
    }
    // After a form: what is kept stands only under locks.
    void form_done() {
        if (lock.state() != platform::LockState::held) let_go();
    }
};

// The questions of a copy or move, each asked with the batch's locks let go.
Prompts letting_go(const Prompts& p, CopyBatch& batch) {
    Prompts q = p;
    q.message = [&p, &batch](const std::string& text) {
        batch.let_go();
        p.message(text);
    };
    q.ask_text = [&p, &batch](const std::string& text, std::string& value, const std::string& mask, int help) {
        batch.let_go();
        return p.ask_text(text, value, mask, help);
    };
    q.ask_answer = [&p, &batch](const std::string& text, int help) {
        batch.let_go();
        return p.ask_answer(text, help);
    };
    q.ask_key = [&p, &batch](const std::string& text, std::initializer_list<int> keys) {
        batch.let_go();
        return p.ask_key(text, keys);
    };
    q.insert_disk = [&p, &batch](int disk, char drive) {
        batch.let_go();
        return p.insert_disk(disk, drive);
    };
    q.stop_requested = [&p, &batch] {
        if (platform::key_waiting()) batch.let_go();
        return p.stop_requested();
    };
    return q;
}

struct SetCopy {
    bool failed = false;  // a file or its record could not be copied
    bool whole = true;    // every file of the set and the record reached the destination
    std::vector<std::string> copied;  // extensions of the files that reached it
};

// Copies one form's file set, .LST, .TAB, .FRM, each with the form's record when it has one.
// For a move, whose sources go once their set is whole, the set is looked at again afterwards.
SetCopy copy_file_set(const Prompts& p, CopyBatch& batch, const std::string& name, const std::string& directory,
                      const std::string& destination, CatalogueIndex& index, bool for_move) {
    SetCopy r;
    const std::string base = directory + name;
    CatalogueIndexEntry* entry = catalogue_index_find(index, name);
    for (int n = form_companions(base + ".FRM"); n >= 0; --n) {
        if (safe_access(base + ".FRM") != 0) {
            p.message(text_with_name("File not found '[1234567' ... Press any key to continue", name));
            r.whole = false;
            continue;
        }
        if (safe_access(destination + name + ".FRM") == 0 &&
            p.ask_answer("  File already exists, Overwrite (Y/N) ? ", 19) != Answer::yes) {
            r.whole = false;
            continue;
        }
        // The file and its record reach the destination together, under both catalogues' locks,
        // so no other user sees one without the other.
        if (!batch.take()) {
            r.failed = true;
            r.whole = false;
            break;
        }
        if (copy_file_to_dir(destination, base + set_extensions[n]) != 0 ||
            (entry != nullptr && batch.records().copy(*entry) != CatalogueWrite::ok)) {
            p.message(disk_full_message);
            r.failed = true;
            r.whole = false;
        } else {
            r.copied.emplace_back(set_extensions[n]);
        }
    }
    // The set is looked at again: a companion a failed look missed is no reason to remove the form.
    if (for_move && r.whole && form_companions(base + ".FRM") + 1 != static_cast<int>(r.copied.size())) r.whole = false;
    return r;
}

// A file that cannot be deleted stays: its form then shows as on disk only, nothing lost.
void delete_files(const std::string& directory, const std::string& name, const std::vector<std::string>& extensions) {
    for (const std::string& extension : extensions) static_cast<void>(safe_unlink(directory + name + extension));
}

}  // namespace

TransferResult forms_transfer(TransferKind kind, const std::string& forms_directory, const Prompts& p) {
    std::string directory = forms_directory;
    dir_slash(directory, true);
    std::string destination;
    int delete_mode = 0;
    if (kind == TransferKind::erase) {
        const int mode = ask_one_or_two(p, " 1=Confirm each form  2=Delete All  ESC=Exit");
        if (mode == screen::key_esc) return TransferResult::done;
        delete_mode = mode - '0';
    } else {
        TransferResult result;
        const std::optional<std::string> d = destination_prompt(p, kind, directory, result);
        if (!d) return result;
        destination = *d;
    }

    CatalogueIndex* index = catalogue_index_load(directory);
    if (index == nullptr) return TransferResult::failed;
    std::vector<std::string> names;
    if (setup::transfer_read_list(names) != 0) {
        p.message(" No tagged files exist for this operation... Press any key to continue");
        catalogue_index_free(index);
        return TransferResult::failed;
    }

    TransferResult result = TransferResult::done;
    long count = kind == TransferKind::erase ? 0 : catalogue_count(destination);
    // Forms whose whole set reached the destination, with the files that make it up.
    std::map<const CatalogueIndexEntry*, std::vector<std::string>> moved;
    std::vector<std::string> copies;  // their copies, forced to disk before a source goes
    CopyBatch batch{directory, destination, {}, {}, false};
    const Prompts q = letting_go(p, batch);
    for (const std::string& line : names) {
        // A line that is not a plain form name would reach outside the forms directory.
        if (!form_name_is_plain(line)) continue;
        const std::string name = copy_upper_trim(line);
        q.working_on(name);
        if (kind == TransferKind::erase) {
            if (CatalogueIndexEntry* entry = catalogue_index_find(*index, name)) entry->processed = 1;
        } else {
            const SetCopy copied = copy_file_set(q, batch, name, directory, destination, *index, kind == TransferKind::move);
            batch.form_done();
            if (copied.whole && !batch.close_failed)
                if (const CatalogueIndexEntry* entry = catalogue_index_find(*index, name)) {
                    moved[entry] = copied.copied;
                    for (const std::string& extension : copied.copied) copies.push_back(destination + name + extension);
                }
            if (copied.failed || batch.close_failed) {
                if (!copied.failed) q.message(disk_full_message);
                result = TransferResult::failed;
                break;
            }
            if (++count >= destination_limit) {
                q.message(full_message);
                break;
            }
        }
        if (q.stop_requested()) break;
    }
    batch.let_go();
    if (batch.close_failed && result != TransferResult::failed) {
        p.message(disk_full_message);
        result = TransferResult::failed;
        moved.clear();
        copies.clear();
    }

    // The copies were not forced one by one: before a source goes they reach the disk together,
    // with the destination's catalogue; if they cannot, the move removes nothing.
    if (kind == TransferKind::move && !copies.empty()) {
        copies.push_back(catalogue_path(destination));
        if (!safe_commit(copies)) {
            p.message(disk_full_message);
            moved.clear();
            result = TransferResult::failed;
        }
    }
    if (kind != TransferKind::copy) {
        // Files go only once the catalogue without their records is in place.
        std::vector<std::pair<std::string, std::vector<std::string>>> removed;
        const std::vector<std::string> whole_set(std::begin(set_extensions), std::end(set_extensions));
        auto decide = [&](const CatalogueIndexEntry& entry) {
            std::string name = copy_upper_trim(catalogue_index_name(entry));
            RewriteDecision d = RewriteDecision::remove;
            const auto copied = moved.find(&entry);
            if (kind == TransferKind::move) {
                d = copied != moved.end() ? RewriteDecision::remove : RewriteDecision::keep;
            } else if (delete_mode == 1) {
                const std::string question =
                    text_with_name(" (FORM: [1234567) 1=Delete this file  2=Skip  ESC=Exit :", name);
                const int answer = ask_one_or_two(p, question);
                d = answer == screen::key_esc ? RewriteDecision::stop
                    : answer == '1'   ? RewriteDecision::remove
                                      : RewriteDecision::keep;
            }
            if (d == RewriteDecision::remove)
                removed.emplace_back(name, kind == TransferKind::move ? copied->second : whole_set);
            return d;
        };
        // The files go under the catalogue's lock, once the catalogue without them is in place.
        const RewriteResult rewritten = catalogue_rewrite(directory, *index, decide, [&] {
            for (const auto& [name, extensions] : removed)
                if (form_name_is_plain(name)) delete_files(directory, name, extensions);
        });
        if (rewritten == RewriteResult::failed) {
            p.message(catalogue_write_message);
            result = TransferResult::failed;
        }
    }
    catalogue_index_free(index);
    return result;
}

}  // namespace manager
