// Fixture of the copy, move and delete tests: the forms directory C:\FORMS\ with a few forms in
// every state, a destination directory, the tag list in C:\, the texts shown on row 24 at every
// key read, and whole-directory pictures to compare before and after.
#pragma once

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "suite/manager/screen_prompts.h"
#include "suite/manager/transfer.h"
#include "tests/suite/catalogue/fixture.h"

// The tests name the forms manager's calls as the code that uses them does.
using namespace manager;

// Every file of a directory by host name, with its bytes (a lock companion left out).
using DirectoryPicture = std::map<std::string, std::string>;

class TransferTest : public CatalogueTest {
protected:
    TransferTest() {
        pt::on_key_read([this] { shown.push_back(pt::screen_row_text(24)); });
    }
    ~TransferTest() override {
        pt::on_key_read(nullptr);
        if (HasFailure())
            for (const auto& s : shown) std::cerr << "row 24 at a key read: [" << s << "]\n";
    }

    // Forms of the source, with bytes that tell each file apart:
    //   P catalogued with .TAB and .LST, Q catalogued with .TAB, R catalogued but without files,
    //   S on disk only, T with a .LST but no .TAB (so the .LST is no companion).
    void standard_forms() {
        write("QUILLPAD.DAT", records({{"P", 1, "PCAT"}, {"Q", 2}, {"R", 3}, {"T", 4}}));
        for (const char* f : {"P.FRM", "P.TAB", "P.LST", "Q.FRM", "Q.TAB", "S.FRM", "T.FRM", "T.LST"})
            write(f, std::string("bytes of ") + f + std::string(300, f[0]));
    }

    DirectoryPicture picture(const std::string& host_dir) const {
        DirectoryPicture p;
        if (!std::filesystem::exists(host_dir)) return p;
        for (const auto& e : std::filesystem::directory_iterator(host_dir)) {
            if (!e.is_regular_file() || pt::is_lock_companion(e.path().filename().string())) continue;
            std::ifstream in(e.path(), std::ios::binary);
            p[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return p;
    }
    DirectoryPicture source() const { return picture(host("FORMS")); }
    DirectoryPicture destination() const { return picture(host("DEST")); }

    // The tag list qptrn.$$$ in the current directory C:\, as the forms manager writes it.
    void tag(const std::vector<std::string>& names) const {
        std::string list;
        for (const auto& n : names) list += n + "\r\n";
        std::ofstream(host("QPTRN.$$$"), std::ios::binary) << list << "@@@@@@@@";
    }

    // A copy or move to a destination typed at the prompt; keys after it answer what it asks.
    TransferResult to(TransferKind kind, const std::string& destination, std::initializer_list<int> answers = {}) {
        pt::keys_push_text(destination);
        push_keys({screen::key_enter});
        push_keys(answers);
        return forms_transfer(kind, dir, prompts);
    }
    TransferResult erase(int mode, std::initializer_list<int> answers = {}) {
        push_keys({'0' + mode, screen::key_enter});
        push_keys(answers);
        return forms_transfer(TransferKind::erase, dir, prompts);
    }

    // True when some row-24 text shown at a key read begins with the text.
    bool was_shown(const std::string& text) const {
        for (const auto& s : shown)
            if (s.compare(0, text.size(), text) == 0) return true;
        return false;
    }
    std::size_t times_shown(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& s : shown) n += s.compare(0, text.size(), text) == 0;
        return n;
    }

    // The record of a name in a catalogue's bytes, or "".
    static std::string record_of(const std::string& catalogue, const std::string& name) {
        for (std::size_t at = 0; at + record_size <= catalogue.size(); at += record_size) {
            const std::string r = catalogue.substr(at, record_size);
            if (r.compare(0, name.size() + 1, name + std::string(1, '\0')) == 0) return r;
        }
        return "";
    }

    std::vector<std::string> shown;
    const Prompts prompts = screen_prompts();
};
