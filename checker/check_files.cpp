/*
 * Judges the suite's small files and archives from bytes already in memory and returns findings;
 * it does no file reading or writing itself. Only the settings check builds mended bytes, while
 * the others report and leave the file as it is. The FormSet and backup checks walk their data
 * entry by entry with the forms manager's own readers, and stop where the next entry can no longer
 * be found.
 */
#include "checker/check_files.h"

#include <cstring>

#include "checker/check_catalogue.h"
#include "platform/bytes.h"
#include "platform/dos_case.h"
#include "suite/catalogue/catalogue.h"
#include "suite/manager/backup_stream.h"
#include "suite/manager/formset_codec.h"
#include "suite/setup/settings_file.h"

using namespace catalogue;
using namespace manager;

namespace checker {

namespace {

std::string at_offset(std::size_t at) { return "offset " + std::to_string(at); }

// extension must be given in upper case, as only the name is raised. The length test comes first
// because name.size() - n would wrap for a shorter name.
bool ends_with_ci(const std::string& name, const char* extension) {
    const std::size_t n = std::strlen(extension);
    return name.size() >= n && platform::dos_upper(name.substr(name.size() - n)) == extension;
}

}  // namespace

SettingsCheck check_settings(const std::string& label, const uint8_t* data, std::size_t size) {
    SettingsCheck out;
    setup::Settings parsed;
    const int status = setup::settings_parse(data, size, parsed);
    if (status == setup::settings_ok) return out;
    std::string problem;
    // The wording is chosen from the size alone; whatever the fault, the new file is built from
    // parsed.
    if (size < 5)
        problem = std::to_string(size) + " bytes: too short for the settings (the programs use the defaults)";
    else if (size > static_cast<std::size_t>(setup::settings_file_max))
        problem = std::to_string(size) + " bytes: longer than a settings file (the programs use the defaults)";
    else
        problem = "values outside their lists (the programs use the defaults for those)";
    out.repaired = setup::settings_bytes(parsed);
    out.changed = true;
    add_damage(out.findings, label, "", problem, "written anew with the valid values kept and defaults for the rest",
               true);
    return out;
}

Findings check_utility_file(const std::string& label, const uint8_t* data, std::size_t size, int printers) {
    Findings out;
    // Checking the length first keeps the words read at offsets 0 and 5 inside the data.
    if (size < 13) {
        add_damage(out, label, "",
                   std::to_string(size) + " bytes: shorter than its 13 bytes; drvdesk asks the colour question and "
                                          "deletes it",
                   left_as_is, false);
        return out;
    }
    const int mode = platform::read_le16(data);
    if (mode != 2 && mode != 3 && mode != 7)
        add_damage(out, label, "offset 0",
                   "video mode " + std::to_string(mode) + " is none of 2, 3 and 7 (black and white, colour, "
                                                          "monochrome)",
                   left_as_is, false);
    // Read as a signed, zero-based number: with 4 printers a stored 4 is reported as printer 5,
    // while FF FF is -1 and passes. A count of 0 gives nothing to compare with, so the test is
    // skipped.
    const int current = static_cast<int16_t>(platform::read_le16(data + 5));
    if (printers > 0 && current >= printers)
        add_notice(out, label, "offset 5",
                   "the current printer " + std::to_string(current + 1) + " is past the " + std::to_string(printers) +
                       " printers; drvdesk starts on printer 1");
    return out;
}

// Takes at most 8 bytes and trims only spaces: in "  AB    " the first character is at 2 and the
// last at 3, so 2 characters are kept. Blank or empty data gives an empty name.
std::string open_set_name(const uint8_t* data, std::size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size < 8 ? size : 8);
    const std::size_t a = name.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return name.substr(a, name.find_last_not_of(' ') - a + 1);
}

Findings check_open_set(const std::string& label, const uint8_t* data, std::size_t size, bool set_exists,
                        bool catalogue_exists) {
    Findings out;
    const std::string name = open_set_name(data, size);
    if (!plain_form_name(platform::dos_upper(name))) {
        add_damage(out, label, "", "does not hold a plain FormSet name", left_as_is, false);
        return out;
    }
    if (size > 8) add_notice(out, label, "", "holds more than 8 characters; only the first 8 are used");
    // The missing catalogue is tested first, so a name left from a close does not also raise the
    // notice about a missing archive.
    if (!catalogue_exists)
        add_notice(out, label, "", "names the open FormSet " + name + " but no QUILLPAD.DAT is here: left from a close");
    else if (!set_exists)
        add_notice(out, label, "", "names the FormSet " + name + ", whose " + name + ".set is not here");
    return out;
}

Findings check_formset(const std::string& label, const uint8_t* data, std::size_t size) {
    Findings out;
    if (!formset_has_marker(data, size)) {
        add_damage(out, label, "offset 2", "no \"XaN_\" marker: not a FormSet file (the listing leaves it out)",
                   left_as_is, false);
        return out;
    }
    FormSetHead head;
    if (!formset_read_head(data, size, head)) {
        add_damage(out, label, "offset 6", "the catalogue copy runs past the end of the file", left_as_is, false);
        return out;
    }
    // The copy sits inside the archive, so the repairs check_catalogue offers are not carried out:
    // each damage finding is turned back to left as is, and the mended bytes are dropped.
    for (Finding f : check_catalogue(label + " catalogue copy", data + formset_head_size, head.catalogue_size).findings) {
        if (f.severity == Severity::damage) f.repair = left_as_is, f.repairable = false;
        out.push_back(f);
    }
    std::size_t at = formset_head_size + head.catalogue_size;
    unsigned forms = 0;
    std::vector<uint8_t> unpacked;
    for (;;) {
        MemberView member;
        const MemberRead r = member_read(data, size, at, member);
        if (r == MemberRead::end) break;
        // A damaged member gives no end to go on from. Returning here also skips the count below,
        // which would cover only part of the members.
        if (r == MemberRead::damaged) {
            add_damage(out, label, at_offset(at), "a damaged member: opening the FormSet stops here", left_as_is, false);
            return out;
        }
        // Only members with an acceptable name ending in .FRM count as forms; other accepted files
        // pass without being counted.
        if (form_file_name(member.name).empty())
            add_damage(out, label, at_offset(at),
                       "the member \"" + member.name + "\" is not a form's file; opening the FormSet skips it",
                       left_as_is, false);
        else if (ends_with_ci(form_file_name(member.name), ".FRM"))
            ++forms;
        unpacked.clear();
        if (!member_decode(data, member, unpacked))
            add_damage(out, label, at_offset(at), "the member " + member.name + " ends in the middle of a run",
                       left_as_is, false);
        at = member.end;
    }
    if (forms != head.forms)
        add_damage(out, label, "offset 0",
                   "the head counts " + std::to_string(head.forms) + " forms, the members hold " +
                       std::to_string(forms),
                   left_as_is, false);
    return out;
}

Findings check_backup(const std::vector<ControlFile>& diskettes) {
    Findings out;
    if (diskettes.empty()) return out;
    // One parser serves all diskettes, so an entry cut off at the end of one can go on at the
    // start of the next.
    RestoreParser parser;
    std::vector<uint8_t> data;
    bool first = true;
    bool ended = false;
    for (const ControlFile& disk : diskettes) {
        std::size_t at = 0;
        while (at < disk.bytes.size() && !ended) {
            std::size_t used = 0;
            const StreamEvent event = restore_take(parser, disk.bytes.data() + at, disk.bytes.size() - at, used, data);
            // This is the position after the bytes just taken, so a finding points past the name:
            // starting at 100 with 13 used gives 113.
            const std::size_t event_at = at + used;
            at += used;
            data.clear();
            if (event == StreamEvent::damaged) {
                add_damage(out, disk.label, at_offset(event_at), "a file name runs on: restoring stops here",
                           left_as_is, false);
                return out;
            }
            if (event != StreamEvent::name_read) continue;
            if (parser.name == backup_end_name) {
                // Ends both loops: with the flag set, later diskettes are passed over unread.
                ended = true;
                if (at < disk.bytes.size())
                    add_notice(out, disk.label, at_offset(at), "bytes after the end entry; a restore never reads them");
                break;
            }
            std::string name = parser.name;
            // A name stored without an extension is taken as a form's, so ORDERS is tested as
            // ORDERS.FRM.
            if (name.find('.') == std::string::npos) name += ".FRM";
            const bool catalogue = platform::dos_upper(member_file_name(name)) == catalogue_file_name;
            if (first && !catalogue)
                add_damage(out, disk.label, at_offset(0), "the backup does not start with QUILLPAD.DAT", left_as_is,
                           false);
            // Cleared after the first name whatever it was, so a wrong start is reported once.
            first = false;
            if (!catalogue && form_file_name(name).empty())
                add_damage(out, disk.label, at_offset(event_at),
                           "the file name \"" + parser.name + "\" is not a form's file; a restore skips it", left_as_is,
                           false);
        }
    }
    if (!ended)
        add_damage(out, diskettes.back().label, "",
                   "the backup has no end entry: it was not finished, and a restore asks for diskette " +
                       std::to_string(diskettes.size() + 1),
                   left_as_is, false);
    return out;
}

}  // namespace checker
