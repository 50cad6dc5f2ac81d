/*
 * Lists a directory, then runs the checks over the names found in a fixed order: forms, printer
 * pair, small files, archives. Each check adds its findings to the shared Scan and queues mended
 * bytes as Repair entries without writing anything itself. The printer check comes before the
 * small files because its printer count is needed there. When a repair is asked for, the queued
 * entries are written group by group, and the directory is then listed and checked again to see
 * what is left.
 */
#include "checker/check_directory.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "checker/check_catalogue.h"
#include "checker/check_files.h"
#include "checker/check_printer_pair.h"
#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/file_lock.h"

namespace checker {

namespace {

using Bytes = std::vector<uint8_t>;

// The directory's files by their upper-case names, as a DOS search reports them.
struct Listing {
    std::map<std::string, std::string> names;  // upper case -> as found
    bool has(const std::string& upper) const { return names.count(upper) != 0; }
};

struct Scan {
    std::string dir;  // with a trailing backslash
    Listing files;
    Findings findings;
};

std::string in_dir(const Scan& scan, const std::string& name) { return scan.dir + name; }

// Gives nothing both for a file that is not listed and for one that cannot be read; only the
// second adds a finding. Callers can therefore treat an empty result as absent without reporting
// it again.
std::optional<Bytes> read_file(Scan& scan, const std::string& upper) {
    const auto found = scan.files.names.find(upper);
    if (found == scan.files.names.end()) return std::nullopt;
    Bytes bytes;
    if (platform::file_read_whole(in_dir(scan, found->second), platform::whole_file_unlimited, bytes) !=
        platform::WholeRead::ok) {
        add_damage(scan.findings, found->second, "",
                   std::string("cannot be read: ") + platform::error_text(platform::last_error()), left_as_is, false);
        return std::nullopt;
    }
    return bytes;
}

std::string base_of(const std::string& name) { return name.substr(0, name.find('.')); }

// NAME.BAK, or NAME.B01 ... NAME.B99 when taken: a name not in use for the original's copy.
std::string keep_name(const Scan& scan, const std::string& name, std::set<std::string>& taken) {
    const std::string base = base_of(name);
    for (int n = 0; n < 100; ++n) {
        // The number is padded to two digits so the extension stays at three characters: 0 gives
        // .BAK, 7 gives .B07, 42 gives .B42. The catalogue and the printer files share the base
        // QUILLPAD, so a run that mends all three keeps them as .BAK, .B01 and .B02 when those are
        // free.
        std::string candidate = base + (n == 0 ? ".BAK" : (n < 10 ? ".B0" : ".B") + std::to_string(n));
        // The listing is a snapshot and holds only what the search reported, so the disk is asked
        // as well; taken covers names handed out earlier in this run.
        if (!scan.files.has(candidate) && !taken.count(candidate) && !platform::file_exists(in_dir(scan, candidate))) {
            taken.insert(candidate);
            return candidate;
        }
    }
    return {};
}

// One file to write. The old bytes go into the kept copy, so they must be the file as it was read,
// before any mending.
struct Repair {
    std::string name;  // as found, or as it will be made
    Bytes bytes;
    std::optional<Bytes> old;  // none: a new file
};

// Keeps each original under a name of its own, then writes the repaired files together. One line
// per file for the report.
void write_repairs(const Scan& scan, const std::vector<Repair>& repairs, std::set<std::string>& taken,
                   std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const Repair& r : repairs) {
        if (!r.old) {
            kept.emplace_back();
            continue;
        }
        // Every original is copied in this loop before the first rewrite below, so a failed copy
        // can still call off the whole group.
        const std::string keep = keep_name(scan, r.name, taken);
        if (keep.empty() || !platform::file_write_new(in_dir(scan, keep), {r.old->data(), r.old->size()})) {
            lines.push_back(r.name + " not repaired: its original could not be kept" +
                            (keep.empty() ? std::string(" (no free .BAK name)") : " as " + keep));
            // Nothing has been rewritten yet, so the group's files stay as they were; copies
            // already made remain on the disk.
            return;
        }
        kept.push_back(keep);
    }
    // One file is rewritten alone; a pair (the printer files, table first) as one step that a
    // crash cannot leave half done.
    int failed = 0;
    if (repairs.size() == 2) {
        failed = platform::commit_pair(in_dir(scan, repairs[0].name), {repairs[0].bytes.data(), repairs[0].bytes.size()},
                                       in_dir(scan, repairs[1].name), {repairs[1].bytes.data(), repairs[1].bytes.size()});
    } else {
        for (const Repair& r : repairs)
            if (failed == 0 && !platform::file_rewrite(in_dir(scan, r.name), {r.bytes.data(), r.bytes.size()})) failed = 1;
    }
    for (std::size_t i = 0; i < repairs.size(); ++i) {
        if (failed != 0) {
            lines.push_back(repairs[i].name + " not repaired: it could not be written (" +
                            platform::error_text(platform::last_error()) + ")");
            continue;
        }
        lines.push_back(repairs[i].name + " repaired" +
                        (kept[i].empty() ? std::string() : ", the original kept as " + kept[i]));
    }
}

bool list_directory(Scan& scan, std::string& why) {
    platform::FindData found;
    int rc = platform::find_first(scan.dir + "*.*", 0, found);
    // An empty directory is a valid result with no names, not a failure to read it.
    if (rc == platform::err_no_more_files) return true;
    if (rc != 0) {
        why = std::string("cannot read the directory: ") + platform::error_text(rc);
        return false;
    }
    // find_first has already filled found, so it is stored before the next search. emplace keeps
    // the first of two names that differ only in case.
    do scan.files.names.emplace(platform::dos_upper(found.name), found.name);
    while (platform::find_next(found) == 0);
    return true;
}

std::vector<std::string> names_with(const Listing& files, const std::string& pattern) {
    std::vector<std::string> out;
    for (const auto& [upper, name] : files.names)
        if (platform::dos_name_matches(upper, pattern)) out.push_back(upper);
    return out;
}

// The forms catalogue and the forms on disk.
void check_forms(Scan& scan, const CheckOptions& options, std::vector<Repair>& repairs) {
    std::set<std::string> catalogued;
    const bool has_catalogue = scan.files.has("QUILLPAD.DAT");
    if (auto bytes = read_file(scan, "QUILLPAD.DAT")) {
        const std::string name = scan.files.names.at("QUILLPAD.DAT");
        CatalogueCheck c = check_catalogue(name, bytes->data(), bytes->size());
        scan.findings.insert(scan.findings.end(), c.findings.begin(), c.findings.end());
        // c.changed decides, not the presence of findings, as some faults are only reported. Both
        // buffers are moved away here; the code below uses only c.names, which already hold the
        // mended names.
        if (c.changed) repairs.push_back({name, std::move(c.repaired), std::move(*bytes)});
        const std::size_t total = c.names.size();
        for (std::size_t n = 0; n < total; ++n) {
            // Reports at every 256th record, and the call after the loop gives the end: 600
            // records give 0, 256, 512 and 600.
            if (options.progress && n % 256 == 0) options.progress(n, total);
            catalogued.insert(c.names[n]);
            // Such a name already has a finding from check_catalogue and cannot name a form's
            // files.
            if (!plain_form_name(c.names[n])) continue;
            if (!scan.files.has(c.names[n] + ".FRM"))
                add_notice(scan.findings, name,
                           "record " + std::to_string(n),
                           c.names[n] + " has no " + c.names[n] +
                               ".FRM here (listed as in Organizer and not on Disk)");
        }
        if (options.progress) options.progress(total, total);
    }
    for (const std::string& frm : names_with(scan.files, "*.FRM")) {
        const std::string form = base_of(frm);
        if (!catalogued.count(form))
            add_notice(scan.findings, scan.files.names.at(frm), "",
                       has_catalogue ? "not in QUILLPAD.DAT (Reorganize in the forms manager adds it)"
                                     : "a form but no QUILLPAD.DAT here (Reorganize in the forms manager makes it)");
    }
}

std::optional<Bytes> file_of(Scan& scan, const std::string& upper) { return read_file(scan, upper); }

// A file that is not there is labelled by its upper-case name, which is also the name it gets if a
// restore creates it.
std::string label_of(const Scan& scan, const std::string& upper) {
    const auto found = scan.files.names.find(upper);
    return found == scan.files.names.end() ? upper : found->second;
}

// The printer pair and its backups; returns the number of printers.
int check_printers(Scan& scan, std::vector<Repair>& repairs) {
    PrinterPairFiles main{label_of(scan, "QUILLPAD.TBL"), label_of(scan, "QUILLPAD.CFG"),
                          file_of(scan, "QUILLPAD.TBL"), file_of(scan, "QUILLPAD.CFG")};
    PrinterPairFiles backup{label_of(scan, "TBL.BAK"), label_of(scan, "CFG.BAK"), file_of(scan, "TBL.BAK"),
                            file_of(scan, "CFG.BAK")};
    PrinterPairCheck m = check_printer_pair(main, true);
    PrinterPairCheck b = check_printer_pair(backup, false);
    const bool backups_whole = backup.table && backup.controls && b.whole;
    const bool main_present = main.table || main.controls;
    // A restore needs at least one main file: a directory with neither is not given printer files
    // from the backup. If only one is there, the missing one has no old bytes and is written as a
    // new file.
    if (main_present && !m.readable && backups_whole) {
        for (Finding& f : m.findings)
            if (f.severity == Severity::damage && !f.repairable) {
                // The pair was judged without regard to its backups; the restore replaces both
                // files, so these findings now count as repairable.
                f.repair = "the pair is restored from " + backup.table_label + " and " + backup.controls_label;
                f.repairable = true;
            }
        repairs.push_back({main.table_label, *backup.table, main.table});
        repairs.push_back({main.controls_label, *backup.controls, main.controls});
    } else if (m.readable && m.changed) {
        // Both files are queued even if only one differs: two entries are what makes write_repairs
        // use the paired commit.
        repairs.push_back({main.table_label, std::move(m.table), main.table});
        repairs.push_back({main.controls_label, std::move(m.controls), main.controls});
    }
    scan.findings.insert(scan.findings.end(), m.findings.begin(), m.findings.end());
    scan.findings.insert(scan.findings.end(), b.findings.begin(), b.findings.end());
    return m.printers;
}

void check_small_files(Scan& scan, int printers, std::vector<Repair>& repairs) {
    if (auto bytes = file_of(scan, "QP3.SYS")) {
        SettingsCheck s = check_settings(label_of(scan, "QP3.SYS"), bytes->data(), bytes->size());
        scan.findings.insert(scan.findings.end(), s.findings.begin(), s.findings.end());
        if (s.changed) repairs.push_back({label_of(scan, "QP3.SYS"), std::move(s.repaired), std::move(*bytes)});
    }
    if (auto bytes = file_of(scan, "QUILLPAD.SYS")) {
        Findings f = check_utility_file(label_of(scan, "QUILLPAD.SYS"), bytes->data(), bytes->size(), printers);
        scan.findings.insert(scan.findings.end(), f.begin(), f.end());
    }
    if (auto bytes = file_of(scan, "OPENSET.DAT")) {
        // The listing is keyed by upper-case names, so the name is raised before the lookup: a
        // file holding "orders  " is looked up as ORDERS.SET.
        const std::string set = platform::dos_upper(open_set_name(bytes->data(), bytes->size())) + ".SET";
        Findings f = check_open_set(label_of(scan, "OPENSET.DAT"), bytes->data(), bytes->size(), scan.files.has(set),
                                    scan.files.has("QUILLPAD.DAT"));
        scan.findings.insert(scan.findings.end(), f.begin(), f.end());
    }
}

void check_archives(Scan& scan) {
    for (const std::string& set : names_with(scan.files, "*.SET"))
        if (auto bytes = file_of(scan, set)) {
            Findings f = check_formset(label_of(scan, set), bytes->data(), bytes->size());
            scan.findings.insert(scan.findings.end(), f.begin(), f.end());
        }
    // Backup control files, diskette 1 first; a gap ends the backup there.
    std::vector<ControlFile> disks;
    // With diskettes 1, 2 and 4 present, only 1 and 2 are collected.
    for (int n = 1;; ++n) {
        const std::string name = "QPCNTRL" + std::to_string(n) + ".QPB";
        if (!scan.files.has(name)) break;
        auto bytes = file_of(scan, name);
        // read_file has reported the failure. Checking the rest without this diskette could add
        // false findings, such as a missing end entry, so the backup is left unjudged.
        if (!bytes) return;
        disks.push_back({label_of(scan, name), std::move(*bytes)});
    }
    const std::size_t more = names_with(scan.files, "QPCNTRL*.QPB").size();
    if (disks.empty() && more > 0)
        add_notice(scan.findings, "QPCNTRL*.QPB", "",
                   "backup control files without the first diskette's qpcntrl1.qpb: a restore starts at diskette 1");
    Findings f = check_backup(disks);
    scan.findings.insert(scan.findings.end(), f.begin(), f.end());
}

// Repairs are kept in separate lists because the printer pair must be written as one step and the
// others file by file.
Findings check_once(Scan& scan, const CheckOptions& options, std::vector<Repair>& catalogue_repairs,
                    std::vector<Repair>& pair_repairs, std::vector<Repair>& other_repairs) {
    check_forms(scan, options, catalogue_repairs);
    const int printers = check_printers(scan, pair_repairs);
    check_small_files(scan, printers, other_repairs);
    check_archives(scan);
    return scan.findings;
}

}  // namespace

Report check_directory(const std::string& dos_dir, const std::string& shown, const CheckOptions& options) {
    Report report;
    report.directory = shown;
    auto scan_of = [&](Scan& scan) {
        scan.dir = dos_dir;
        if (!scan.dir.empty() && scan.dir.back() != '\\' && scan.dir.back() != ':') scan.dir += '\\';
        return list_directory(scan, report.unreadable_why);
    };
    Scan scan;
    if (!scan_of(scan)) {
        report.unreadable = true;
        return report;
    }
    // A repair reads and writes the catalogue and the printer files under their locks, as the
    // programs change them: a user at work in the directory meanwhile loses nothing to it.
    platform::FileLock lock;
    if (options.repair) {
        lock = platform::lock_files(
            {{scan.dir + "QUILLPAD.DAT", "QUILLPAD.DAT"}, {scan.dir + "QUILLPAD.TBL", "Quillpad.tbl"}});
        // A change of a printer pair that a program did not finish is finished (or undone) first,
        // so the pair checked is the one the programs will read.
        for (const char* first : {"QUILLPAD.TBL", "TBL.BAK"}) platform::commit_recover(scan.dir + first);
        // Waiting for the locks or finishing a printer change may have altered the directory, so
        // the first listing is thrown away. A fresh Scan is needed because emplace would keep old
        // entries.
        scan = Scan{};
        if (!scan_of(scan)) {
            report.unreadable = true;
            return report;
        }
    }
    std::vector<Repair> catalogue, pair, other;
    report.findings = check_once(scan, options, catalogue, pair, other);
    if (!options.repair) return report;

    report.repair_run = true;
    std::set<std::string> taken;
    // The pair goes in one call so both files are committed together; the other repairs go one per
    // call, so a failure in one does not hold up the next. taken is shared by the groups, since
    // their files can have the same base name.
    for (std::vector<Repair>* group : {&catalogue, &pair, &other}) {
        if (group == &pair) {
            if (!pair.empty()) write_repairs(scan, pair, taken, report.repaired);
            continue;
        }
        for (const Repair& r : *group) write_repairs(scan, {r}, taken, report.repaired);
    }
    // Reading everything again shows what really remains, including faults whose repair failed.
    // One list can serve for all three kinds of repair because its contents are not used.
    Scan again;
    CheckOptions quiet;
    std::vector<Repair> ignored;
    if (!scan_of(again)) {
        report.unreadable = true;
        return report;
    }
    report.left = check_once(again, quiet, ignored, ignored, ignored);
    return report;
}

}  // namespace checker
