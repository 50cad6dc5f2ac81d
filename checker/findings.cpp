/*
 * Collects findings and turns a finished report into an exit status, text lines or a JSON object.
 * The add functions append to a list that the caller owns, and order is kept through to the
 * output. Status and summaries all rest on damage_count, so notices never affect the exit status.
 * After a repair run the status is taken from what is left, not from what was first found.
 */
#include "checker/findings.h"

#include <cstdio>

namespace checker {

void add_damage(Findings& out, const std::string& file, const std::string& where, const std::string& problem,
                const std::string& repair, bool repairable) {
    out.push_back({file, where, problem, repair, Severity::damage, repairable});
}

// The empty repair text makes finding_line leave out its "; repair:" part.
void add_notice(Findings& out, const std::string& file, const std::string& where, const std::string& problem) {
    out.push_back({file, where, problem, "", Severity::notice, false});
}

std::string bytes_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

int damage_count(const Findings& findings) {
    int n = 0;
    for (const Finding& f : findings) n += f.severity == Severity::damage;
    return n;
}

// An unreadable directory is tested first, because its empty findings would otherwise count as 0.
// A repair run that mends all of 3 faults returns 0, one that leaves a single fault returns 1.
int report_status(const Report& report) {
    if (report.unreadable) return 2;
    return damage_count(report.repair_run ? report.left : report.findings) > 0 ? 1 : 0;
}

namespace {

// An empty where is skipped with its colon, giving "FILE: PROBLEM" for a fault of the whole file.
std::string finding_line(const Finding& f) {
    std::string line = f.file;
    if (!f.where.empty()) line += ": " + f.where;
    line += ": ";
    if (f.severity == Severity::notice) line += "note: ";
    line += f.problem;
    if (!f.repair.empty()) line += "; repair: " + f.repair;
    return line;
}

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Two faults, one of them repairable, and one notice give "2 faults (1 repairable), 1 note". The
// repairable count appears only when there is damage.
std::string summary(const Findings& findings) {
    const int damage = damage_count(findings);
    const int notices = static_cast<int>(findings.size()) - damage;
    int repairable = 0;
    for (const Finding& f : findings) repairable += f.severity == Severity::damage && f.repairable;
    if (damage == 0)
        return notices == 0 ? "no damage found" : "no damage found, " + plural(notices, "note", "notes");
    return plural(damage, "fault", "faults") + " (" + std::to_string(repairable) + " repairable), " +
           plural(notices, "note", "notes");
}

// A JSON string literal; bytes of the PC character set above 127 are written as \u00XX, so the text
// stays valid UTF-8 whatever the file held.
std::string json_text(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: a negative char would pass the c < 0x20 test and be widened with
    // its sign, printing eight hex digits instead of four.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string json_findings(const Findings& findings) {
    std::string out = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        if (i) out += ",";
        out += "\n    {\"file\": " + json_text(f.file) + ", \"where\": " + json_text(f.where) +
               ", \"severity\": " + json_text(f.severity == Severity::damage ? "damage" : "notice") +
               ", \"problem\": " + json_text(f.problem) + ", \"repair\": " + json_text(f.repair) +
               ", \"repairable\": " + (f.repairable ? "true" : "false") + "}";
    }
    // An empty list closes on the same line as "[]".
    return out + (findings.empty() ? "]" : "\n  ]");
}

}  // namespace

std::string report_text(const Report& report) {
    if (report.unreadable) return report.directory + ": " + report.unreadable_why + "\n";
    std::string out;
    for (const Finding& f : report.findings) out += finding_line(f) + "\n";
    if (report.repair_run) {
        for (const std::string& r : report.repaired) out += "repaired: " + r + "\n";
        if (report.repaired.empty()) out += "nothing was repaired\n";
        // Notices that remain are not listed again; they only show in the count of the second
        // summary.
        for (const Finding& f : report.left)
            if (f.severity == Severity::damage) out += "left: " + finding_line(f) + "\n";
        out += report.directory + ": " + summary(report.findings) + "; after repair: " + summary(report.left) + "\n";
    } else {
        out += report.directory + ": " + summary(report.findings) + "\n";
    }
    return out;
}

std::string report_json(const Report& report) {
    std::string out = "{\n  \"directory\": " + json_text(report.directory) +
                      ",\n  \"status\": " + std::to_string(report_status(report));
    // The object ends here with directory, status and error, so a reader must not expect findings
    // or summary when status is 2.
    if (report.unreadable) return out + ",\n  \"error\": " + json_text(report.unreadable_why) + "\n}\n";
    out += ",\n  \"findings\": " + json_findings(report.findings);
    if (report.repair_run) {
        out += ",\n  \"repaired\": [";
        for (std::size_t i = 0; i < report.repaired.size(); ++i)
            out += (i ? ", " : "") + json_text(report.repaired[i]);
        out += "],\n  \"left\": " + json_findings(report.left);
    }
    return out + ",\n  \"summary\": " + json_text(summary(report.repair_run ? report.left : report.findings)) + "\n}\n";
}

}  // namespace checker
