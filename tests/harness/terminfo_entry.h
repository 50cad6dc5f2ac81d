// Terminfo entries as the tests read them: infocmp's account of an entry (independent of the
// platform's own reading through the library), and a check that a stream of terminal output holds
// no sequence the entry lacks.
#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace harness {

// True when infocmp can be run.
bool infocmp_available();

// infocmp's output of one entry (extended capabilities included), one capability a line; "" when
// there is no such entry.
std::string infocmp(const std::string& type);

// A terminfo string value in its source form (\E, ^X, \072, \s, ...) as bytes.
std::string terminfo_unescape(const std::string& value);

// The string capabilities of infocmp's output, name to bytes.
std::map<std::string, std::string> terminfo_strings(const std::string& source);

// Every sequence an entry has: its plain string capabilities, and its capabilities of one or two
// numeric parameters expanded (tiparm) for the parameters a screen of 80x25 can ask for. A
// stream checks out when it is text (printable bytes, anything from 0x80) and whole sequences of
// the entry, nothing else:
// - a control byte or an escape that starts no whole sequence of the entry fails;
// - rep counts only right after a character, as what follows the character in rep's expansion;
// - an entry whose cnorm holds the Linux console's cursor sequence CSI ? 0 c has the console's
//   other cursor types CSI ? n c too;
// - CAN (0x18), which ends a sequence that a signal may have cut short, is allowed anywhere.
class TerminfoSequences {
public:
    explicit TerminfoSequences(const std::string& type);

    bool found() const { return found_; }
    // "" when the output checks out; else where it first fails, with the bytes around.
    std::string check(const std::string& output) const;
    // The plain value of a capability ("" when the entry lacks it).
    std::string capability(const std::string& name) const;

private:
    void add(const std::string& sequence);

    bool found_ = false;
    std::map<std::string, std::string> strings_;
    std::unordered_set<std::string> sequences_, repeat_tails_;
    std::vector<std::size_t> lengths_;  // the lengths of sequences_ and repeat_tails_, longest first
};

// Bytes as C escapes, for failure messages.
std::string visible(const std::string& bytes);

}  // namespace harness
