// The suite on terminals of different descriptions and in different locales: qpstart's main menu,
// the forms manager's list and drvdesk's menu, run in tmux with TERM set to each tested type. What
// the programs send is recorded (tmux pipe-pane): every sequence in it is one the type's terminfo
// entry has, and the screens read back through tmux show the same characters as on
// xterm-256color. In the C locale and in ISO-8859-1 no byte the locale cannot show is sent and the
// box drawing goes through the alternate character set. Monochrome (NO_COLOR, the monitor
// setting) draws without colours; an unknown or missing TERM gets the plain ANSI set and one line
// on standard error.
#include <gtest/gtest.h>

#include <signal.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/host_files.h"
#include "tests/harness/scratch_dir.h"
#include "tests/harness/terminfo_entry.h"
#include "tests/harness/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Pane;

// The three screens of one run, as tmux shows them.
struct Screens {
    std::vector<Pane> panes;  // main menu, forms manager, drvdesk menu
    std::string bytes;        // all the programs sent
    std::string errors;       // their standard error
    std::string failure;      // "" when every screen came and the suite ended normally
};

struct SuiteRun {
    std::string term;  // "" unset
    std::vector<std::pair<std::string, std::string>> environment;
    std::string settings;  // QP3.SYS written before the run, "" for the demo's own
};

class TerminalsE2E : public ::testing::Test {
protected:
    harness::ScratchDir scratch{"qp-terminals-e2e"};

    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        if (!harness::infocmp_available()) GTEST_SKIP() << "no infocmp";
        ASSERT_FALSE(scratch.path().empty());
    }

    // Runs the suite in a copy of the demo suite directory: main menu, F2 (forms manager), Esc and
    // Y, F4 (drvdesk, which has its quillpad.sys), Esc, Esc.
    Screens run(const SuiteRun& r) {
        // Every run in the same directory: the forms manager shows its path.
        const fs::path root = scratch.path() / "run";
        fs::remove_all(root);
        const fs::path suite = root / "suite";
        fs::create_directories(suite);
        harness::copy_suite_files(QP_SUITE_DIR, suite);
        if (!r.settings.empty()) {
            if (const auto old = harness::find_any_case(suite, "QP3.SYS")) fs::remove(*old);
            harness::write_file(suite / "QP3.SYS", r.settings);
        }
        harness::write_file(root / "platform.conf", "sound: off\n");
        harness::RunOptions options;
        options.directory = suite.string();
        options.environment = {{"QUILLPAD_CONFIG", (root / "platform.conf").string()}};
        for (const auto& e : r.environment) options.environment.push_back(e);
        // The programs start once tmux records the pane's output.
        const std::string go = (root / "go").string(), errors = (root / "errors").string();
        std::string command = "while [ ! -e " + harness::shell_quote(go) + " ]; do sleep 0.02; done; ";
        command += r.term.empty() ? "unset TERM; " : "TERM=" + harness::shell_quote(r.term) + "; export TERM; ";
        command += "exec ./qpstart 2> " + harness::shell_quote(errors);
        harness::TmuxSession s(command, options);
        Screens out;
        if (!s.started()) {
            out.failure = "tmux did not start";
            return out;
        }
        s.tmux({"pipe-pane", "-O", "cat >> " + harness::shell_quote((root / "bytes").string())});
        harness::write_file(go, "");
        auto wait = [&](const char* what, const std::function<bool()>& done) {
            if (!out.failure.empty()) return false;
            if (harness::wait_until(done)) return true;
            out.failure = std::string(what) + " did not come\n" + s.dump();
            return false;
        };
        auto main_menu = [&] {
            return s.text_at(2, 24, 32) == "Quillpad Version 6.0 - Main Menu" && s.text_at(24, 71, 8) == "ESC=Exit";
        };
        if (wait("the main menu", main_menu)) out.panes.push_back(s.pane());
        s.send_keys({"F2"});
        if (wait("the forms manager", [&] { return s.text_at(2, 59, 19) == "F1 Load Form & Edit"; }))
            out.panes.push_back(s.pane());
        s.send_keys({"Escape"});
        if (wait("the forms manager's exit question", [&] { return s.shows("(Y/N)"); })) s.send_keys({"Enter"});
        wait("the main menu again", main_menu);
        s.send_keys({"F4"});
        if (wait("drvdesk's menu", [&] { return s.text_at(8, 22, 26) == " Quillpad DriverDesk Menu "; }))
            out.panes.push_back(s.pane());
        s.send_keys({"Escape"});
        wait("the main menu after drvdesk", main_menu);
        s.send_keys({"Escape"});
        const auto status = s.wait_for_exit();
        if (out.failure.empty() && status != 27) out.failure = "qpstart did not end with 27\n" + s.dump();
        harness::wait_until([&] { return harness::read_file(root / "bytes").size() > 0; });
        out.bytes = harness::read_file(root / "bytes");
        out.errors = harness::read_file(errors);
        if (!out.failure.empty() && !out.errors.empty()) out.failure += "standard error:\n" + out.errors;
        return out;
    }

    Screens reference() {
        Screens ref = run({"xterm-256color", {{"LANG", "C.UTF-8"}}, ""});
        EXPECT_EQ(ref.failure, "");
        return ref;
    }
};

// The cells a comparison leaves out: the clock of the main menu, the free space the forms manager
// shows (other tests fill and empty the same disk meanwhile), and (without cursor addressing) the
// bottom right cell, which a terminal that wraps at once cannot be given.
bool compared(std::size_t screen, int r, int c, bool addressing) {
    if (screen == 0 && r == 0 && c >= 72) return false;
    if (screen == 1 && r == 21 && c >= 69) return false;
    return addressing || r != 24 || c != 79;
}

// What differs between two screens; only cells where want holds an ASCII letter or digit when
// letters_only (another locale draws the rest with other characters).
std::string differences(const Screens& got, const Screens& want, bool addressing, bool letters_only) {
    std::string d;
    if (got.panes.size() != want.panes.size()) return "the run did not show every screen";
    for (std::size_t i = 0; i < want.panes.size(); ++i) {
        for (int r = 0; r < 25; ++r) {
            const auto g = harness::characters(got.panes[i].row(r)), w = harness::characters(want.panes[i].row(r));
            for (int c = 0; c < 80; ++c) {
                const std::string gc = static_cast<std::size_t>(c) < g.size() ? g[static_cast<std::size_t>(c)] : " ";
                const std::string wc = static_cast<std::size_t>(c) < w.size() ? w[static_cast<std::size_t>(c)] : " ";
                if (!compared(i, r, c, addressing) || gc == wc) continue;
                if (letters_only && !(wc.size() == 1 && std::isalnum(static_cast<unsigned char>(wc[0])))) continue;
                d += "screen " + std::to_string(i) + " row " + std::to_string(r) + " column " + std::to_string(c) +
                     ": \"" + gc + "\" instead of \"" + wc + "\"\n";
                if (d.size() > 2000) return d + "...\n" + got.panes[i].dump();
            }
        }
    }
    return d;
}

class EachTerminal : public TerminalsE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(EachTerminal, SendsOnlyItsEntrysSequencesAndShowsTheSameCharacters) {
    const std::string type = GetParam();
    const harness::TerminfoSequences entry(type);
    if (!entry.found()) GTEST_SKIP() << "no terminfo entry for " << type;
    const Screens ref = reference();
    const Screens got = type == "xterm-256color" ? ref : run({type, {{"LANG", "C.UTF-8"}}, ""});
    ASSERT_EQ(got.failure, "");
    EXPECT_EQ(entry.check(got.bytes), "") << type;
    EXPECT_EQ(differences(got, ref, !entry.capability("cup").empty(), false), "") << type;
    EXPECT_EQ(got.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Types, EachTerminal,
                         ::testing::Values("linux", "xterm", "xterm-256color", "screen", "tmux-256color", "vt100", "dumb"),
                         [](const auto& p) {
                             std::string n = p.param;
                             for (char& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// A locale of ISO-8859-1, made in the scratch directory (localedef, package locales); "" when none
// can be made.
std::string latin1_locale_path(const fs::path& dir) {
    const fs::path out = dir / "locales";
    fs::create_directories(out);
    const std::string command = "localedef -i en_US -f ISO-8859-1 " + harness::shell_quote((out / "en_US.ISO-8859-1").string()) +
                                " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? out.string() : std::string();
}

TEST_F(TerminalsE2E, OtherLocalesGetOnlyBytesTheyCanShowAndBoxesFromTheAlternateSet) {
    struct Case {
        const char* type;
        bool latin1;
    };
    const Case cases[] = {{"xterm-256color", false}, {"linux", false}, {"vt100", false}, {"xterm", true}, {"screen", true}};
    const std::string locales = latin1_locale_path(scratch.path());
    const Screens ref = reference();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.latin1 ? " ISO-8859-1" : " C"));
        if (c.latin1 && locales.empty()) {
            std::printf("no ISO-8859-1 locale could be made (localedef): %s left out\n", c.type);
            continue;
        }
        const harness::TerminfoSequences entry(c.type);
        if (!entry.found()) continue;
        SuiteRun r{c.type, {{"LANG", c.latin1 ? "en_US.ISO-8859-1" : "C"}}, ""};
        if (c.latin1) r.environment.push_back({"LOCPATH", locales});
        const Screens got = run(r);
        ASSERT_EQ(got.failure, "");
        EXPECT_EQ(got.errors, "");
        EXPECT_EQ(entry.check(got.bytes), "");
        for (unsigned char b : got.bytes) {
            ASSERT_TRUE(b < 0x80 || (c.latin1 && b >= 0xA0)) << "byte " << int{b};
        }
        EXPECT_NE(got.bytes.find(entry.capability("smacs")), std::string::npos) << "no alternate character set";
        EXPECT_EQ(got.bytes.find("\xE2\x95"), std::string::npos) << "UTF-8 box drawing";
        // tmux reads what programs send as UTF-8: only the ASCII screens can be read back.
        if (!c.latin1) {
            EXPECT_EQ(differences(got, ref, true, true), "");
        }
    }
}

// True when the bytes hold an SGR sequence that sets a colour.
bool shows_colours(const std::string& bytes) {
    for (std::size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 1)) {
        std::size_t end = i + 2;
        while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
        if (end >= bytes.size() || bytes[end] != 'm') continue;
        std::istringstream params(bytes.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(params, p, ';');) {
            const int n = std::atoi(p.c_str());
            if ((n >= 30 && n <= 48 && n != 39) || (n >= 90 && n <= 107)) return true;
        }
    }
    return false;
}

TEST_F(TerminalsE2E, MonochromeDrawsWithAttributesOnly) {
    const SuiteRun runs[] = {
        {"xterm-256color", {{"LANG", "C.UTF-8"}, {"NO_COLOR", "1"}}, ""},
        // The monitor setting: monochrome, PostScript off.
        {"xterm-256color", {{"LANG", "C.UTF-8"}}, std::string("0111\0\0", 6)},
    };
    const Screens ref = reference();
    EXPECT_TRUE(shows_colours(ref.bytes));
    for (const auto& r : runs) {
        const Screens got = run(r);
        ASSERT_EQ(got.failure, "");
        EXPECT_EQ(got.errors, "");
        EXPECT_FALSE(shows_colours(got.bytes)) << harness::visible(got.bytes.substr(0, 400));
        EXPECT_NE(got.bytes.find("\x1b[7m"), std::string::npos) << "no reverse video";
        EXPECT_NE(got.bytes.find("\x1b[1m"), std::string::npos) << "no bold";
        EXPECT_EQ(differences(got, ref, true, false), "");
    }
}

TEST_F(TerminalsE2E, AnUnknownOrMissingTermGetsThePlainAnsiSetAndOneLineSayingSo) {
    const Screens ref = reference();
    for (const char* term : {"no-such-terminal", ""}) {
        SCOPED_TRACE(*term ? term : "TERM unset");
        const Screens got = run({term, {{"LANG", "C.UTF-8"}}, ""});
        ASSERT_EQ(got.failure, "");
        EXPECT_EQ(differences(got, ref, true, false), "");
        const std::string line = *term ? "qpstart: no terminal description for TERM=no-such-terminal; using plain ANSI sequences\n"
                                       : "qpstart: TERM is not set; using plain ANSI sequences\n";
        EXPECT_EQ(got.errors, line);
        // The plain set: no alternate screen, no cursor shape.
        EXPECT_EQ(got.bytes.find("\x1b[?1049"), std::string::npos);
        EXPECT_EQ(got.bytes.find(" q"), std::string::npos);
    }
}

}  // namespace
