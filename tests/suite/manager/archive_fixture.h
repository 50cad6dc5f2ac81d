// Fixture of the FormSet, backup and restore tests: the forms directory C:\FORMS\ of a fresh test
// environment with a few catalogued forms, the whole drive's files for before-and-after
// comparisons, and a record of the message lines shown at each key read.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/faults.h"
#include "platform/testing.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "suite/manager/screen_prompts.h"
#include "tests/suite/catalogue/fixture.h"
#include "tests/suite/screen_snapshot.h"

// The tests name the forms manager's calls as the code that uses them does.
using namespace manager;

using Tree = std::map<std::string, std::string>;

// Every file below a host directory, by its path relative to it (lock companions left out).
inline Tree tree_of(const std::string& root) {
    Tree t;
    if (!std::filesystem::exists(root)) return t;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || platform::testing::is_lock_companion(e.path().filename().string())) continue;
        std::ifstream in(e.path(), std::ios::binary);
        t[std::filesystem::relative(e.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return t;
}

class ArchiveTest : public CatalogueTest {
protected:
    ArchiveTest() {
        pt::on_key_read([this] {
            bottom_rows.push_back(pt::screen_row_text(24));
            if (at_key) at_key();
        });
    }
    ~ArchiveTest() override {
        pt::on_key_read(nullptr);
        platform::faults_clear();
        for (const std::string& r : bottom_rows) {
            if (r.find("Press any key") == std::string::npos) continue;
            EXPECT_NE(r.find("Press any key to continue"), std::string::npos) << "a message cut short: " << r;
        }
    }

    // Form texts that look like forms: blank runs, box lines, CR LF, a field of zeros at the end.
    static std::string form_text(int seed, std::size_t size) {
        std::string t;
        unsigned x = static_cast<unsigned>(seed) * 2654435761u + 1;
        while (t.size() < size) {
            x = x * 1103515245u + 12345u;
            switch ((x >> 16) % 6) {
            case 0: t += std::string(1 + (x >> 8) % 70, ' '); break;
            case 1: t += "\r\n"; break;
            case 2: t += std::string(1 + (x >> 9) % 60, '\xC4'); break;
            case 3: t += "Invoice No. ____  Date: __/__/__"; break;
            default: t += static_cast<char>('A' + (x >> 10) % 26); t += "mount"; break;
            }
        }
        t.resize(size);
        return t;
    }

    // Forms A (with .TAB and .LST), B, and C (a .LST but no .TAB), catalogued in that order, and a
    // file that belongs to no form.
    void three_forms() {
        write("QUILLPAD.DAT", records({RecordFields("A"), RecordFields("B       "), RecordFields("c")}));
        write("A.FRM", form_text(1, 5000));
        write("A.TAB", std::string("\x09\x00\x13\x00", 4) + std::string(40, '\xFF'));
        write("A.LST", "line list\r\n" + std::string(3, '\0'));
        write("B.FRM", form_text(2, 300) + std::string(5, '\0'));
        write("C.FRM", form_text(3, 20000));
        write("C.LST", "stray list");
        write("NOTES.TXT", "not a form");
    }

    Tree forms_tree() const { return tree_of(host("FORMS")); }
    // Whether some bottom row shown at a key read held the text.
    bool shown(const std::string& text) const {
        for (const std::string& r : bottom_rows)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> bottom_rows;
    std::function<void()> at_key;  // run at each key read, after the row is recorded
    const Prompts prompts = screen_prompts();  // the operations asked on the screen
};
