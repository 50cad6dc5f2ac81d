// What the checker found in a suite's files: one finding per fault, and the report of a whole run
// as text lines or JSON.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace checker {

enum class Severity {
    damage,  // the programs refuse the file, show it wrongly or may lose data through it
    notice,  // a state the programs handle, worth knowing (a form not catalogued, a stale file)
};

struct Finding {
    std::string file;     // the file's name as found ("QUILLPAD.DAT", "quillpad.cfg")
    std::string where;    // the record, slot or offset; empty for the whole file
    std::string problem;  // what is wrong
    std::string repair;   // what --repair does, or why it leaves the fault
    Severity severity = Severity::damage;
    bool repairable = false;
};

using Findings = std::vector<Finding>;

// Adds a finding.
void add_damage(Findings& out, const std::string& file, const std::string& where, const std::string& problem,
                const std::string& repair, bool repairable);
void add_notice(Findings& out, const std::string& file, const std::string& where, const std::string& problem);

// "1 byte", "N bytes".
std::string bytes_text(std::size_t n);

// Fixed wording of what --repair does with a fault it does not mend.
inline constexpr const char* left_as_is = "left as it is";

struct Report {
    std::string directory;              // as given on the command line
    bool unreadable = false;            // the directory itself could not be read
    std::string unreadable_why;
    Findings findings;
    bool repair_run = false;            // --repair: the lines below are filled in
    std::vector<std::string> repaired;  // one line per file written
    Findings left;                      // what a check after the repair still finds
};

int damage_count(const Findings& findings);

// Exit status: 2 the directory could not be read; 1 damage found (after --repair: damage left);
// 0 all is well.
int report_status(const Report& report);

// One line per finding ("FILE: WHERE: PROBLEM; REPAIR"), the repairs made, then a summary line.
std::string report_text(const Report& report);

// The same as one JSON object.
std::string report_json(const Report& report);

}  // namespace checker
