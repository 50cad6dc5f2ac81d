// A small pair of printer files for the drvdesk tests: three printers, each with a section of its
// own in slot order, written by hand so that the tests compare against bytes of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

struct PrinterFiles {
    std::vector<uint8_t> table;     // quillpad.tbl
    std::vector<uint8_t> controls;  // quillpad.cfg
};

constexpr int printer_count = 3;
constexpr std::size_t record_size = 129;
constexpr std::size_t directory_size = 124;  // count word and 61 slot words
constexpr std::size_t section_size = 59;     // head, one escape code, end mark

// Printer names; the third is exactly 29 characters.
extern const char* const names[printer_count];
// Attribute names of printer p (1-based), attribute k (1-based).
std::string attribute(int p, int k);
// The features word of printer p.
uint16_t features(int p);
// Word w of printer p's head.
uint16_t head_word(int p, int w);

// Offsets in the files.
constexpr std::size_t record_offset(int p) { return (static_cast<std::size_t>(p) - 1) * record_size; }
constexpr std::size_t head_offset(int p) {
    return directory_size + (static_cast<std::size_t>(p) - 1) * section_size;
}

PrinterFiles printer_files();
// Writes quillpad.tbl and quillpad.cfg into the host directory, in place of the files of those
// names in any letter case (a save names them anew in upper case).
void write(const std::filesystem::path& dir, const PrinterFiles& files = printer_files());

// Positions where two byte strings differ (and every position past the shorter one).
std::vector<std::size_t> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace fixture
