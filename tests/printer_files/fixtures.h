// Byte-level fixtures for the printer file tests: records, sections and controls files built byte by
// byte, and host-side access to the test drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printer_files/controls_format.h"
#include "platform/testing.h"
#include "printer_files/printer_record.h"

namespace pf_test {

using Bytes = std::vector<uint8_t>;

// A record as the installer writes it: name with its NUL, slot, features, attribute names
// "<name>\0<blanks>." (attribute k defaults to "Attr<k>").
Bytes installer_record(const std::string& name, uint8_t slot, uint16_t features = 0x0FFF);

// A section with a recognisable head (word 1 = id, word 26 = id + 100), two escape codes and, for
// odd ids, a redefinition of both kinds; as a save writes it.
Bytes sample_section(int id);
// The smallest section: the head (mark 26, type id) and the end mark.
Bytes bare_section(int id);

// A controls file laid out by hand: `words` slot words after the count (N of them in use), then
// sections and stray bytes in the order added.
class CfgBuilder {
public:
    CfgBuilder(uint16_t count, int words);
    // Appends a section at the end and points slot's word at it.
    CfgBuilder& section(int slot, const Bytes& bytes);
    // Appends bytes that belong to no slot's start.
    CfgBuilder& stray(const Bytes& bytes);
    // Sets a slot word directly.
    CfgBuilder& word(int slot, uint16_t value);
    Bytes bytes() const { return bytes_; }
    long size() const { return static_cast<long>(bytes_.size()); }

private:
    Bytes bytes_;
};

uint16_t word_at(const Bytes& b, std::size_t offset);
Bytes concat(std::initializer_list<Bytes> parts);
Bytes slice(const Bytes& b, std::size_t from, std::size_t n);

// Files of the test drive C: (host side, names as the platform creates them).
std::string host_path(const std::string& dos_name);
void put_file(const std::string& dos_name, const Bytes& bytes);
Bytes get_file(const std::string& dos_name);
bool has_file(const std::string& dos_name);
// Names of all files in the current directory of C:, sorted.
std::vector<std::string> dir_listing();
// A scratch file of a rewrite (hidden, but for a lock companion) or any name with a "$"
// (scratch-like DOS names).
inline bool is_scratch_name(const std::string& host_name) {
    return host_name.find('$') != std::string::npos ||
           (host_name.rfind('.', 0) == 0 && !platform::testing::is_lock_companion(host_name));
}

// Puts a table and a controls file in place.
void put_pair(const Bytes& tbl, const Bytes& cfg);

// What the next program to open the printer files of the current directory does first (the store's
// readers run it): a pair that a failure or a kill left half-written is finished or undone.
void next_open();

// A printable dump for failure messages.
std::string hex(const Bytes& b);

}  // namespace pf_test
