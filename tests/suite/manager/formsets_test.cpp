// FormSet close and open on fixture directories: byte-exact round trips, the questions, a missing
// .FRM, every failed file call and a full disk, hostile and damaged archives against a sentinel
// directory, and the listing screen.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/bytes.h"
#include "suite/manager/formset_codec.h"
#include "suite/manager/formsets.h"
#include "tests/suite/manager/archive_fixture.h"

namespace {

// The helpers look at archives without going through the code under test: members_of decodes a
// closed FormSet with the codec alone, while formset_bytes and raw_member build archives for
// opening, the first through the codec and the second by hand.
class FormSetTest : public ArchiveTest {
protected:
    // Closes under a typed name (the field is preset from OPENSET.DAT: Home clears nothing, so the
    // name is typed over it).
    int close_as(const std::string& name, std::initializer_list<int> after = {}) {
        // The keys are queued before the close starts and are taken in order, so the answers in
        // after must follow the sequence of the questions: overwrite first, then any message to
        // dismiss.
        pt::keys_push_text(name);
        push_keys({key_enter});
        push_keys(after);
        return formset_close(dir);
    }

    // The files a FormSet holds, decoded: name to bytes ("" key: the catalogue copy).
    static Tree members_of(const std::string& set) {
        Tree t;
        const auto* b = reinterpret_cast<const uint8_t*>(set.data());
        FormSetHead head;
        // A missing or broken head gives an empty tree, so callers may pass an empty string for a
        // FormSet that is not there.
        if (!formset_read_head(b, set.size(), head)) return t;
        t[""] = set.substr(formset_head_size, head.catalogue_size);
        std::size_t at = formset_head_size + head.catalogue_size;
        MemberView m;
        std::vector<uint8_t> out;
        // The end of the archive, a damaged member and a failed decode all stop the walk alike,
        // and what was read so far is returned. A caller who needs the whole set must check the
        // number of entries.
        while (member_read(b, set.size(), at, m) == MemberRead::ok && member_decode(b, m, out)) {
            t[m.name] = std::string(out.begin(), out.end());
            at = m.end;
        }
        return t;
    }

    // A FormSet file built member by member: (stored name, file bytes).
    static std::string formset_bytes(const std::string& catalogue,
                                     const std::vector<std::pair<std::string, std::string>>& members, uint16_t forms) {
        // The form count is passed in and not derived from the members, so the listing tests can
        // make a set of 12 forms that holds none.
        std::vector<uint8_t> set;
        formset_put_head(set, forms, static_cast<uint32_t>(catalogue.size()));
        set.insert(set.end(), catalogue.begin(), catalogue.end());
        for (const auto& [name, bytes] : members)
            member_append(set, name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return std::string(set.begin(), set.end());
    }
    // A member stored under exactly this name (bytes without runs or line ends).
    static std::string raw_member(const std::string& name, const std::string& bytes) {
        // Written by hand because member_append keeps only the last part of a path, which would
        // strip the very names the tests want to store. The content must stay under 65536 bytes
        // and must not contain the value 128, which the table below makes a code.
        std::string m;
        m += static_cast<char>(bytes.size() & 0xFF);
        m += static_cast<char>(bytes.size() >> 8);
        m += name;
        m += '\0';
        m += bytes;
        // A table length of 2 and the one pair 0, 128, the line-end code. The explicit 4 is needed
        // because the literal contains zero bytes and would otherwise end at the first.
        return m + std::string("\x02\x00\x00\x80", 4);
    }
};

}  // namespace

TEST_F(FormSetTest, CloseThenOpenGivesBackEveryFileByteForByte) {
    three_forms();
    const Tree before = forms_tree();
    ASSERT_EQ(close_as("SET1"), 0);

    Tree left = forms_tree();
    ASSERT_EQ(left.count("SET1.SET"), 1u);
    const std::string set = left["SET1.SET"];
    left.erase("SET1.SET");
    EXPECT_EQ(left, (Tree{{"C.LST", "stray list"}, {"NOTES.TXT", "not a form"}}))
        << "the forms and the catalogue are packed and deleted; other files stay";

    const auto* b = reinterpret_cast<const uint8_t*>(set.data());
    EXPECT_EQ(platform::read_le16(b), 3) << "three .FRM members";
    EXPECT_EQ(set.substr(2, 4), "XaN_");
    EXPECT_EQ(platform::read_le32(b + 6), 3 * record_size);
    EXPECT_EQ(set.substr(10, 3 * record_size), before.at("QUILLPAD.DAT"));
    std::vector<std::string> order;
    MemberView m;
    // The members start behind the ten-byte head and the three catalogue records, and each view's
    // end is the next start.
    for (std::size_t at = 10 + 3 * record_size; member_read(b, set.size(), at, m) == MemberRead::ok; at = m.end)
        order.push_back(m.name);
    // Forms follow the catalogue, and within a form the .LST and .TAB come before the .FRM. C.LST
    // is not packed although C is a form.
    EXPECT_EQ(order, (std::vector<std::string>{"A.LST", "A.TAB", "A.FRM", "B.FRM", "C.FRM"}));
    EXPECT_LT(set.size(), 20000u) << "the form texts pack";

    // The name is typed small and recorded in capitals in OPENSET.DAT.
    ASSERT_EQ(formset_open(dir, "set1"), 0);
    Tree after = forms_tree();
    EXPECT_EQ(after["OPENSET.DAT"], "SET1");
    // Opening adds OPENSET.DAT and keeps the archive, so both are taken out before the directory
    // is compared with its state before the close.
    after.erase("OPENSET.DAT");
    after.erase("SET1.SET");
    EXPECT_EQ(after, before);

    // Closing again offers the name from OPENSET.DAT and asks before overwriting.
    push_keys({key_enter, 'Y', key_enter});
    EXPECT_EQ(formset_close(dir), 0);
    EXPECT_TRUE(shown("Compress FormSet already exists, Overwrite (Y/N) ? "));
    // Packing the same files again must give the same bytes, which also shows that the catalogue
    // order survived the trip.
    EXPECT_EQ(read("SET1.SET"), set);
    EXPECT_FALSE(exists("OPENSET.DAT"));
}

TEST_F(FormSetTest, ACatalogueOnlyFormIsPassedOverAndTheCatalogueStillGoes) {
    write("QUILLPAD.DAT", records({RecordFields("A"), RecordFields("GONE")}));
    write("A.FRM", "form a");
    // The -1 does not mean an aborted close: A.FRM is in the archive, and both it and the
    // catalogue are deleted.
    EXPECT_EQ(close_as("S"), -1) << "the last file was missing";
    EXPECT_FALSE(exists("QUILLPAD.DAT"));
    EXPECT_FALSE(exists("A.FRM"));
    EXPECT_EQ(members_of(read("S.SET")).at("A.FRM"), "form a");
}

TEST_F(FormSetTest, QuestionsAndRefusals) {
    push_keys({key_enter});
    EXPECT_EQ(formset_close(dir), 0);
    EXPECT_TRUE(shown("No Open FormSets found... Press any key to continue"));

    three_forms();
    const Tree before = forms_tree();
    push_keys({key_esc});
    // Esc at the name question ends the close with 1, before anything is written.
    EXPECT_EQ(formset_close(dir), 1);
    // A name with a blank inside is asked for again; then an existing FormSet is kept on N.
    write("OLD.SET", "older");
    pt::keys_push_text("A B");
    push_keys({key_enter});
    // The refused name and its Enter are already queued, so this name answers the repeated
    // question, and N then ends the close with 5.
    EXPECT_EQ(close_as("OLD", {'N', key_enter}), 5);
    Tree now = forms_tree();
    EXPECT_EQ(now["OLD.SET"], "older");
    now.erase("OLD.SET");
    EXPECT_EQ(now, before);

    // A form whose packed data would not fit the member's 16-bit length is refused; nothing goes.
    std::string noise(70000, ' ');
    // 7919 leaves 15 when divided by 26, so the letters go A, P, E, T and neighbours always
    // differ. Without runs or line ends the text keeps its 70000 bytes, above the 65535 a member
    // can hold.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>('A' + (i * 7919 % 26));
    write("B.FRM", noise);
    const Tree large = forms_tree();
    EXPECT_EQ(close_as("NEW", {key_enter}), 3);
    EXPECT_TRUE(shown(" B.FRM is too large for a FormSet"));
    // A comes before B in the catalogue, yet its files are still there and no partial NEW.SET
    // remains.
    EXPECT_EQ(forms_tree(), large);

    // A name in OPENSET.DAT that is not a FormSet name is not offered.
    write("OPENSET.DAT", "..\\..\\X");
    EXPECT_EQ(openset_name(dir), "");
    write("OPENSET.DAT", "TAXES2");
    EXPECT_EQ(openset_name(dir), "TAXES2");
}

TEST_F(FormSetTest, EveryFailedFileCallOfACloseLeavesEveryFormReadable) {
    three_forms();
    write("S.SET", "an older FormSet");
    const Tree before = forms_tree();
    // An undisturbed close under an empty plan counts the file calls, which gives the range of k
    // below.
    platform::faults_set({});
    ASSERT_EQ(close_as("S", {'Y', key_enter}), 0);
    const long calls = platform::faults_call_count();
    // Guards the loops: with a count near zero they would pass without testing much.
    ASSERT_GT(calls, 10);

    // First a single failing call, after which the cleanup can work, then a failure that lasts, so
    // that the cleanup fails too.
    for (const bool from_then_on : {false, true}) {
        for (long k = 1; k <= calls; ++k) {
            // The last round may have packed or deleted files, so the directory is rebuilt from
            // the saved tree before the new plan is set.
            std::filesystem::remove_all(host("FORMS"));
            std::filesystem::create_directory(host("FORMS"));
            for (const auto& [name, bytes] : before) write(name, bytes);
            platform::FaultPlan plan;
            plan.fail_call = k;
            plan.fail_from_then_on = from_then_on;
            platform::faults_set(plan);
            // How many questions appear depends on the call that fails, so far more answers are
            // queued than one close needs. The rest is drained afterwards, or it would answer the
            // next round's questions.
            for (int i = 0; i < 8; ++i) pt::keys_push_text("S\r");
            push_keys({'Y', key_enter, key_enter, key_enter, key_enter});
            // The result is ignored because it differs with k; the round is judged by the files
            // left behind.
            formset_close(dir);
            platform::faults_clear();
            while (pt::keys_left() > 0) wait_key();

            const Tree now = forms_tree();
            const Tree packed = members_of(now.count("S.SET") ? now.at("S.SET") : "");
            for (const auto& [name, bytes] : before) {
                // The older S.SET may rightly be replaced, and the catalogue is stored under the
                // empty key, so it is checked separately below.
                if (name == "S.SET" || name == "QUILLPAD.DAT") continue;
                const bool loose = now.count(name) && now.at(name) == bytes;
                const bool archived = packed.count(name) && packed.at(name) == bytes;
                // Being in both places is fine. C.LST and NOTES.TXT are not packed, so for them
                // only the loose copy can satisfy this.
                EXPECT_TRUE(loose || archived) << name << " lost when call " << k << " failed";
            }
            const bool catalogue = now.count("QUILLPAD.DAT") && now.at("QUILLPAD.DAT") == before.at("QUILLPAD.DAT");
            EXPECT_TRUE(catalogue || (packed.count("") && packed.at("") == before.at("QUILLPAD.DAT")))
                << "catalogue lost when call " << k << " failed";
            if (now.count("A.FRM") == 0) {
                // The six entries are A.LST, A.TAB, A.FRM, B.FRM, C.FRM and the catalogue copy.
                // Fewer would mean that A.FRM was deleted while the archive was incomplete.
                EXPECT_EQ(packed.size(), 6u) << "loose files go only after the whole set";
            } else {
                EXPECT_EQ(now.at("S.SET"), "an older FormSet") << "call " << k;
            }
        }
    }
}

TEST_F(FormSetTest, AFullDiskKeepsTheFormsAndTheOlderFormSet) {
    three_forms();
    write("S.SET", "an older FormSet");
    const Tree before = forms_tree();
    platform::FaultPlan plan;
    plan.disk_full_after = 4000;
    platform::faults_set(plan);
    // Y agrees to the overwrite, and the last Enter dismisses the disk-full message.
    EXPECT_EQ(close_as("S", {'Y', key_enter, key_enter}), 5);
    EXPECT_TRUE(shown("Disk is full. Function Aborted... Press any key to continue"));
    platform::faults_clear();
    // Comparing the whole tree also catches a partly written file left in the directory.
    EXPECT_EQ(forms_tree(), before);
}

TEST_F(FormSetTest, HostileMemberNamesNeverReachOutsideTheFormsDirectory) {
    const char* const hostile[] = {
        "\\SENTRY.TXT", "..\\SENTRY.TXT", "../SENTRY.TXT", "..\\..\\SENTRY.TXT", "C:SENTRY.TXT", "C:\\SENTRY.TXT",
        "C:\\OUT\\SENTRY.TXT", "A:SENTRY.TXT", "B:\\SENTRY.TXT", "/SENTRY.TXT", "OUT\\SENTRY.TXT", "OUT/SENTRY.TXT",
        "..", ".", "", "   ", "CON", "PRN", "NUL.FRM", "AUX", "COM1.TAB", "LPT2", "LONGERTHAN8.FRM", "A.FRMS",
        "\x01X.FRM", "X\x1B.FRM", "X.F\x7F", "*.FRM", "?.FRM", "A|B.FRM", "A:B", ".qp-scratch-1", "\xE9T\xE9.FRM",
        // plain names of the directory that are not a form's files
        "QP3.SYS", "QPMAIN", "QUILLPAD.TBL", "OTHER.SET", "QUILLPAD.DAT", "OPENSET.DAT"};
    std::string set = formset_bytes(records({RecordFields("GOOD")}), {}, 1);
    // The bad names come first and the good form last, so GOOD.FRM appears only if the open goes
    // on after each skipped member.
    for (const char* name : hostile) set += raw_member(name, "planted");
    set += raw_member("GOOD.FRM", "good form");
    std::filesystem::create_directory(host("OUT"));
    std::ofstream(host("SENTRY.TXT")) << "sentinel";
    std::ofstream(host("OUT/SENTRY.TXT")) << "sentinel";
    write("EVIL.SET", set);
    std::filesystem::create_directory(env.host_dir('A') + "/x");
    // Taken after the sentinels and EVIL.SET are in place, so whatever differs later was done by
    // the open.
    const Tree outside_c = tree_of(env.host_dir('C')), drive_a = tree_of(env.host_dir('A')),
               drive_b = tree_of(env.host_dir('B'));

    // One Enter for each bad name, enough to dismiss a message per skipped member.
    for (std::size_t i = 0; i < std::size(hostile); ++i) push_keys({key_enter});
    EXPECT_EQ(formset_open(dir, "EVIL"), 0);
    EXPECT_TRUE(shown("A member with a bad file name was skipped"));
    EXPECT_EQ(read("GOOD.FRM"), "good form");
    // Both files do exist after an open, one from the catalogue and one from the set's name; a
    // member of the same name must not replace them.
    EXPECT_NE(read("QUILLPAD.DAT"), "planted");
    EXPECT_NE(read("OPENSET.DAT"), "planted");

    Tree now = tree_of(env.host_dir('C'));
    // These three are the files the open may create. With them removed, the rest of drive C must
    // match in names and contents, sentinels included.
    for (const char* made : {"FORMS/GOOD.FRM", "FORMS/QUILLPAD.DAT", "FORMS/OPENSET.DAT"}) now.erase(made);
    EXPECT_EQ(now, outside_c);
    EXPECT_EQ(tree_of(env.host_dir('A')), drive_a);
    EXPECT_EQ(tree_of(env.host_dir('B')), drive_b);
}

TEST_F(FormSetTest, DamagedArchivesStopWithAMessageAndWriteOnlyWholeFiles) {
    const std::string catalogue = records({RecordFields("A"), RecordFields("B")});
    const std::string good = formset_bytes(catalogue, {{"A.FRM", form_text(5, 3000)}, {"B.FRM", form_text(6, 900)}}, 2);
    EXPECT_EQ(formset_open(dir, "NONE"), 4);
    // Steps of 7 put cuts into the head, the catalogue and both members while keeping the number
    // of rounds small.
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        std::filesystem::remove_all(host("FORMS"));
        std::filesystem::create_directory(host("FORMS"));
        write("CUT.SET", good.substr(0, cut));
        push_keys({key_enter, key_enter});
        const int result = formset_open(dir, "CUT");
        while (pt::keys_left() > 0) wait_key();
        // Up to here the head or the catalogue is incomplete, so the open must refuse with 4 and
        // leave CUT.SET as the sole file.
        if (cut < 10 + catalogue.size()) {
            EXPECT_EQ(result, 4) << cut;
            EXPECT_EQ(forms_tree().size(), 1u) << cut;
            continue;
        }
        const Tree now = forms_tree();
        // Either file may be missing after a cut, but one that is present must be complete.
        for (const char* name : {"A.FRM", "B.FRM"})
            if (now.count(name)) {
                EXPECT_EQ(now.at(name), members_of(good).at(name)) << "a part of " << name << " at cut " << cut;
            }
        for (const auto& [name, bytes] : now)
            EXPECT_TRUE(name == "CUT.SET" || name == "QUILLPAD.DAT" || name == "OPENSET.DAT" || name == "A.FRM" ||
                        name == "B.FRM")
                << "no scratch file left: " << name;
    }
    // A table of more than 128 pairs, and a wrong marker.
    std::string long_table = formset_bytes("", {}, 0) + std::string("\x01\x00X.FRM\x00" "a\x02\x01", 11) +
                             std::string(258, '\x01');
    std::filesystem::remove_all(host("FORMS"));
    std::filesystem::create_directory(host("FORMS"));
    write("LONG.SET", long_table);
    push_keys({key_enter});
    // The head is valid here, so the damage is found at the member and the result is 1, not the 4
    // of an unreadable head.
    EXPECT_EQ(formset_open(dir, "LONG"), 1);
    EXPECT_TRUE(shown("LONG.SET is damaged"));
    // Clears away a catalogue from the previous open, so that the next one does not begin with
    // forms already in the directory.
    std::filesystem::remove(form_host("QUILLPAD.DAT"));
    write("BAD.SET", "\x01\x00XAN_\x00\x00\x00\x00");
    EXPECT_EQ(formset_open(dir, "BAD"), 4);
}

TEST_F(FormSetTest, OpeningWhileOpenAsksToCloseFirst) {
    three_forms();
    write("NEXT.SET", formset_bytes(records({RecordFields("N")}), {{"N.FRM", "next"}}, 1));
    const Tree before = forms_tree();
    // Declining to close ends the open with 1 and changes nothing, NEXT.SET included.
    push_keys({'N', key_enter});
    EXPECT_EQ(formset_open(dir, "NEXT"), 1);
    EXPECT_TRUE(shown("An open FormSet already exist, do you want to close now (Y/N) ?"));
    EXPECT_EQ(forms_tree(), before);

    push_keys({'Y', key_enter});
    // Once Y is given the close asks for its own name, so CUR has to be queued between that answer
    // and the opening of NEXT.
    pt::keys_push_text("CUR");
    push_keys({key_enter});
    EXPECT_EQ(formset_open(dir, "NEXT"), 0);
    EXPECT_TRUE(shown("Enter the name of the Closed FormSet : "));
    EXPECT_TRUE(exists("CUR.SET"));
    EXPECT_EQ(read("N.FRM"), "next");
    EXPECT_FALSE(exists("A.FRM"));
    EXPECT_EQ(read("OPENSET.DAT"), "NEXT");
}

TEST_F(FormSetTest, ListingShowsTheFormSetsAndPicksOne) {
    push_keys({key_enter});
    EXPECT_EQ(formset_listing(dir), std::nullopt);
    EXPECT_TRUE(shown("No Closed FormSets found... Press any key to continue"));

    const std::string three = formset_bytes("", {}, 3);
    write("TAXES.SET", three, local(2001, 1, 3));
    write("ALPHA.SET", formset_bytes("", {}, 12), local(1994, 12, 24));
    // Without the marker this file must stay out of the list, which is why the count further down
    // is 3 with four .SET files present.
    write("NOTSET.SET", "no marker here");
    write("B.SET", three);
    std::vector<Snapshot> shots;
    // A picture is taken at each wait for a key, so shots[0] is the first screen and shots[n]
    // shows the effect of the first n keys.
    at_key = [&] { shots.push_back(screen_snapshot()); };
    push_keys({key_down, key_down, key_up, key_ctrl_end, key_ctrl_home, key_down, key_enter});
    // After Ctrl+Home one Down leads to the second name in order: ALPHA, B, TAXES.
    EXPECT_EQ(formset_listing(dir), std::optional<std::string>("B"));
    ASSERT_FALSE(shots.empty());
    const Snapshot& s = shots[0];
    EXPECT_EQ(s.text(1, 2, 15), "FormSet Listing");
    EXPECT_EQ(s.ch(1, 0), 0xC9);
    EXPECT_EQ(s.text(2, 2, 54), "      Compressed FormSets in Current Directory        ");
    EXPECT_EQ(s.text(4, 2, 31), "               Set Name  \xB3" "Forms");
    // The size is 10 because this archive is a bare head, with no catalogue and no members.
    EXPECT_EQ(s.text(6, 2, 55), std::string(17, ' ') + "ALPHA   \xB3  12 \xB3" "12/24/94\xB3" "    10" + std::string(8, ' '));
    EXPECT_EQ(s.attr(6, 2), screen_colour(7)) << "the first FormSet is selected";
    // Rows start at 6 in name order, so TAXES, written first, is third.
    EXPECT_EQ(s.text(8, 2, 25), std::string(17, ' ') + "TAXES   ");
    EXPECT_EQ(s.text(8, 34, 8), "01/03/01");
    EXPECT_EQ(s.attr(7, 2), screen_colour(2));
    EXPECT_EQ(s.text(16, 59, 19), "FormSets:         3");
    EXPECT_EQ(s.text(18, 59, 9), "Disksize:");
    EXPECT_EQ(s.text(20, 59, 5), "Free:");
    // After Down, Down, Up the second row is the selected one.
    EXPECT_EQ(shots[3].attr(7, 2), screen_colour(7));
    EXPECT_EQ(shots[4].attr(8, 2), screen_colour(7)) << "Ctrl+End: the last";
    for (const Snapshot& shot : shots)
        for (int r = 2; r <= 21; ++r) EXPECT_EQ(shot.ch(r, 57), 0xBA) << "the right frame on row " << r;
}

TEST_F(FormSetTest, ListingStopsAt199AndScrolls) {
    const std::string set = formset_bytes("", {}, 1);
    for (int i = 0; i < 205; ++i) {
        char name[16];
        // Zero-padded numbers make the name order equal the number order, which the expected names
        // below depend on.
        std::snprintf(name, sizeof name, "S%03d.SET", i);
        write(name, set);
    }
    std::vector<Snapshot> shots;
    at_key = [&] { shots.push_back(screen_snapshot()); };
    push_keys({key_ctrl_end, key_up, key_enter});
    // The list holds S000 to S198, so Ctrl+End selects S198 and Up moves to S197; the last six
    // files are left out.
    EXPECT_EQ(formset_listing(dir), std::optional<std::string>("S197"));
    EXPECT_EQ(shots[0].text(16, 59, 19), "FormSets:       199");
    EXPECT_EQ(shots[1].text(21, 16, 8), "    S198") << "the last visible row after Ctrl+End";
    EXPECT_EQ(shots[1].attr(21, 2), screen_colour(7));
    // Rows 6 to 21 show 16 names, so with S198 at the bottom the top one is 198 - 15 = 183.
    EXPECT_EQ(shots[1].text(6, 16, 8), "    S183");
}
