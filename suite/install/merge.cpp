#include "suite/install/merge.h"

#include <algorithm>
#include <set>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"
#include "printer_files/results.h"
#include "printer_files/table_backup.h"
#include "printer_files/whole_file.h"
#include "suite/install/driver_file.h"

namespace install {

namespace pf = printer_files;

namespace {

// A new controls file: the count and 61 spare slot words.
constexpr std::size_t new_directory_words = 62;
constexpr std::size_t name_compare = pf::name_chars;
// The 260 lines of a driver are far shorter (at most a few hundred characters each); only this
// much of a file is read, whatever follows its lines.
constexpr std::size_t driver_file_max = 256 * 1024;

uint16_t word_at(const std::vector<uint8_t>& b, std::size_t at) { return platform::read_le16(b.data() + at); }
void set_word(std::vector<uint8_t>& b, std::size_t at, uint16_t w) { platform::write_le16(b.data() + at, w); }

std::string trim_right(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The name of a record as the installer compares it: its first 29 bytes up to a NUL, trailing
// blanks left out.
std::string compared_name(const uint8_t* record) {
    std::string name(reinterpret_cast<const char*>(record), name_compare);
    name.resize(std::min(name.find('\0'), name.size()));
    return trim_right(name);
}

struct MergeState {
    std::vector<uint8_t>& table;
    std::vector<uint8_t>& controls;
    int count = 0;  // N, the count word

    std::size_t records() const { return table.size() / pf::record_size; }
    bool stray() const { return table.size() % pf::record_size != 0; }

    // The end of the slot directory: the lowest offset a slot word 1..N points at past the
    // directory, or the file length. A slot word must lie before it.
    std::size_t directory_end() const {
        std::size_t end = controls.size();
        std::size_t words_end = 2 + 2 * static_cast<std::size_t>(count);
        for (int k = 1; k <= count && 2 * static_cast<std::size_t>(k) + 2 <= controls.size(); ++k) {
            uint16_t w = word_at(controls, 2 * static_cast<std::size_t>(k));
            if (w >= words_end) end = std::min<std::size_t>(end, w);
        }
        return end;
    }
    bool slot_word_free(int k) const {
        std::size_t at = 2 * static_cast<std::size_t>(k);
        return at + 2 <= directory_end() && word_at(controls, at) == 0;
    }

    bool installed(const std::string& name) const {
        std::string wanted = trim_right(name);
        for (std::size_t r = 0; r < records(); ++r)
            if (compared_name(table.data() + r * pf::record_size) == wanted) return true;
        return false;
    }

    // The slot for a new printer, 0 when none is free. N grows when no record's slot is free.
    int choose_slot() {
        std::set<int> named;
        for (std::size_t r = 0; r < records(); ++r) named.insert(pf::record_decode(table.data() + r * pf::record_size).controls_slot);
        for (int k = 1; k <= static_cast<int>(records()); ++k) {
            if (named.count(k) != 0) continue;
            // A slot of a deleted printer: its word is rewritten, so it must lie in the directory.
            if (2 * static_cast<std::size_t>(k) + 2 > directory_end()) return 0;
            count = std::max(count, k);
            return k;
        }
        ++count;
        for (int k = 1; k <= count; ++k)
            if (named.count(k) == 0 && slot_word_free(k)) return k;
        --count;
        return 0;
    }

    void append(const DriverDefinition& driver, int slot) {
        pf::table_bytes_append(table, driver_record(driver, static_cast<uint8_t>(slot)));
        set_word(controls, 0, static_cast<uint16_t>(count));
        set_word(controls, 2 * static_cast<std::size_t>(slot), static_cast<uint16_t>(controls.size() & 0xFFFF));
        std::vector<uint8_t> section = driver_section_bytes(driver);
        controls.insert(controls.end(), section.begin(), section.end());
    }
};

constexpr const char* no_slot_text = "driver(s) not installed: no free slot in Quillpad.cfg";

std::string driver_message(const std::string& path, const std::string& text) { return "Driver " + path + ", " + text + "\n"; }

std::string refusal(const DriverSource& d, const DriverRead& read) {
    if (d.read == DriverSource::not_found) return driver_message(d.path, "File not found");
    // The lines did not end within what was read of a longer file.
    if (d.read == DriverSource::unreadable || (d.cut && read.status == driver_short))
        return driver_message(d.path, "File cannot be read");
    if (read.status == driver_short)
        return driver_message(d.path, "Too short: line " + std::to_string(read.line) + " missing");
    return driver_message(d.path, "Line " + std::to_string(read.line) + " cannot be installed");
}

}  // namespace

int merge_bytes(int mode, PrinterFileBytes& files, const std::vector<DriverSource>& drivers, MergeReport& report) {
    report = MergeReport{};
    std::vector<uint8_t> table, controls;
    int count = 0;
    if (mode == merge_add && files.table_exists && files.controls_exists) {
        // Nothing is added to a controls file the store would refuse: a new section at the end of
        // a file cut short would lie where an old slot word points.
        std::vector<int> slots;
        for (std::size_t r = 0; r + pf::record_size <= files.table.size(); r += pf::record_size)
            slots.push_back(pf::record_decode(files.table.data() + r).controls_slot);
        if (int rc = pf::controls_bytes_check(files.controls, slots); rc != 0) {
            report.messages.push_back(pf::printer_files_message(rc));
            return merge_nothing;
        }
        table = files.table;
        controls = files.controls;
        count = word_at(controls, 0);
    } else {
        controls.assign(2 * new_directory_words, 0);
    }
    MergeState s{table, controls, count};

    int result = merge_done;
    std::set<std::string> left_out;  // names of the drivers that found no free slot
    for (const DriverSource& d : drivers) {
        DriverDefinition driver;
        DriverRead read{driver_short, 0};
        if (d.read == DriverSource::read_ok) read = driver_parse(d.bytes.data(), d.bytes.size(), driver);
        if (read.status != driver_ok) {
            report.messages.push_back(refusal(d, read));
            continue;
        }
        if (s.count > 0) {
            if (s.installed(driver.name)) continue;
            if (s.stray()) {
                report.messages.push_back("\nBad Tbl Structure");
                continue;
            }
        }
        if (s.stray()) {
            report.messages.push_back("\nBad Tbl Structure\n");
            result = merge_no_slot;
            break;
        }
        // The slot directory is full once N reaches the most a merge counts, or when no slot word
        // is free; every later driver would find the same.
        const std::string name = trim_right(driver.name);
        int slot = s.count >= merge_printer_max || left_out.count(name) != 0 ? 0 : s.choose_slot();
        if (slot == 0) {
            left_out.insert(name);
            result = merge_no_slot;
            continue;
        }
        s.append(driver, slot);
        ++report.installed;
    }
    if (!left_out.empty())
        report.messages.push_back(std::to_string(left_out.size()) + " " + no_slot_text);

    if (report.installed == 0) return result == merge_no_slot ? merge_no_slot : merge_nothing;
    // The store reads the controls file whole up to 65,535 bytes, and section offsets are words.
    if (controls.size() > pf::max_file_size) {
        report.messages.push_back(pf::printer_files_message(pf::pf_cfg_would_overflow));
        report.installed = 0;
        return merge_nothing;
    }
    files.table = std::move(table);
    files.controls = std::move(controls);
    files.table_exists = files.controls_exists = true;
    return result;
}

namespace {

// Reads a printer file whole: true when it was read or does not exist, false with the store's
// message when it exists but cannot be read whole.
bool read_printer_file(const char* path, bool& exists, std::vector<uint8_t>& bytes, int read_error, int too_long,
                       MergeReport& report) {
    platform::WholeRead read = platform::file_read_whole(path, pf::max_file_size, bytes);
    exists = read == platform::WholeRead::ok;
    if (exists || (read == platform::WholeRead::cannot_open && !platform::file_exists(path))) return true;
    report.messages.push_back(pf::printer_files_message(read == platform::WholeRead::too_long ? too_long : read_error));
    return false;
}

}  // namespace

int install_merge(int mode, const std::vector<std::string>& paths, MergeReport& report) {
    report = MergeReport{};
    // The printer files are read and replaced under their lock: another user's installer or
    // drvdesk neither loses this merge's printers nor has its own lost.
    const platform::FileLock lock = pf::printer_files_lock();
    if (lock.given_up()) {
        report.messages.push_back(pf::printer_files_message(pf::pf_in_use));
        return merge_nothing;
    }
    pf::printer_files_recover();
    // Read in either mode: a printer file that is there but cannot be read whole stops the merge.
    PrinterFileBytes old;
    if (!read_printer_file(pf::controls_file, old.controls_exists, old.controls, pf::pf_cfg_read_error,
                           pf::pf_cfg_too_long, report) ||
        !read_printer_file(pf::table_file, old.table_exists, old.table, pf::pf_tbl_read_error, pf::pf_tbl_too_long,
                           report))
        return merge_nothing;

    std::vector<DriverSource> drivers;
    for (const std::string& path : paths) {
        DriverSource d;
        d.path = path;
        switch (platform::file_read_whole(path, driver_file_max, d.bytes)) {
        case platform::WholeRead::ok: break;
        case platform::WholeRead::too_long: d.cut = true; break;
        case platform::WholeRead::cannot_open: d.read = DriverSource::not_found; break;
        default: d.read = DriverSource::unreadable; break;
        }
        drivers.push_back(std::move(d));
    }

    PrinterFileBytes merged = old;
    int result = merge_bytes(mode, merged, drivers, report);
    if (report.installed == 0) return result;

    // Both files are replaced as one step that survives a crash.
    int failed = pf::rewrite_pair(pf::table_file, merged.table, pf::controls_file, merged.controls);
    if (failed == 0) return result;
    report.messages.push_back(failed == 1 ? "Error Creating Quillpad.tbl " : "Error Creating Quillpad.cfg");
    report.installed = 0;
    return merge_nothing;
}

}  // namespace install
