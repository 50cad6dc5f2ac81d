// Several users on one forms directory at once: four processes copying forms in, deleting them,
// changing their categories and adding records for forms on disk only (Reorganize), each through
// the commands' own operations; afterwards every record and every form file is accounted for
// exactly once and the catalogue is whole. The same run with the locks turned off loses updates,
// which shows that the check catches them. And each change, FormSets and restore included, waits
// for another user's lock, and leaves everything as it was when the wait is given up.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/dos_path.h"
#include "screen/keys.h"
#include "suite/catalogue/catalogue.h"
#include "suite/manager/backup.h"
#include "suite/manager/formsets.h"
#include "suite/manager/screen_prompts.h"
#include "suite/manager/transfer.h"
#include "suite/setup/handoff_files.h"
#include "tests/harness/child_process.h"
#include "tests/harness/lock_holder.h"
#include "tests/suite/catalogue/fixture.h"

// The tests name the forms manager's calls as the code that uses them does.
using namespace manager;
using screen::key_enter;

namespace {

constexpr int workers = 4;
constexpr int operations = 500;
constexpr int forms_each = 10;
// The shared forms directory, as DOS names it (an NFS mount's test names another).
std::string shared = "C:\\SHARED\\";

enum class State { absent, catalogued, disk_only };

// What a worker knows of one of its forms in the shared directory.
struct Form {
    std::string name;
    bool tab = false;     // has a .TAB companion
    bool record = false;  // catalogued in its source directory, so a copy brings a record
    State state = State::absent;
    std::string category;
};

std::string form_name(int worker, int k) { return "W" + std::to_string(worker) + "F" + std::to_string(k); }
std::string form_bytes(const std::string& file) { return "form file " + file + std::string(180, file[1]); }
std::string source_dir(int worker) { return "C:\\SRC" + std::to_string(worker) + "\\"; }

std::vector<Form> forms_of(int worker) {
    std::vector<Form> forms;
    for (int k = 0; k < forms_each; ++k) {
        Form f;
        f.name = form_name(worker, k);
        f.tab = k % 3 == 0;
        f.record = k % 2 == 0;
        forms.push_back(f);
    }
    return forms;
}

// One worker's run: operations picked at random among those its forms allow. Its last line tells
// the parent what it did ("form state category"); a line "fault ..." an operation that went wrong.
int work(int worker, int out) {
    std::mt19937 pick(static_cast<unsigned>(worker) * 7919u + 17u);
    std::vector<Form> forms = forms_of(worker);
    std::ostringstream said;
    // Each user's own current directory holds that user's tag list.
    if (platform::change_directory("C:\\W" + std::to_string(worker)) != 0) return 3;
    auto tagged = [](const Form& f) { return setup::transfer_write_list({f.name}) == 0; };
    for (int op = 0; op < operations; ++op) {
        // The operation drawn, or the next one that has a form to act on.
        auto with_state = [&](State wanted) {
            std::vector<Form*> found;
            for (Form& f : forms)
                if (f.state == wanted) found.push_back(&f);
            return found;
        };
        int kind = static_cast<int>(pick() % 4);
        std::vector<Form*> candidates;
        for (int tries = 0; tries < 4; ++tries, kind = (kind + 1) % 4) {
            candidates = with_state(kind == 0 ? State::absent : kind == 3 ? State::disk_only : State::catalogued);
            if (!candidates.empty()) break;
        }
        Form& f = *candidates[pick() % candidates.size()];
        bool done = false;
        try {
            switch (kind) {
            case 0:  // copy in from the user's own directory
                pt::keys_push_text(shared);
                push_key_codes({key_enter});
                done = tagged(f) && forms_transfer(TransferKind::copy, source_dir(worker), screen_prompts()) == TransferResult::done;
                if (done) f.state = f.record ? State::catalogued : State::disk_only;
                f.category.clear();
                break;
            case 1:  // delete all tagged
                push_key_codes({'2', key_enter});
                done = tagged(f) && forms_transfer(TransferKind::erase, shared, screen_prompts()) == TransferResult::done;
                if (done) f.state = State::absent;
                break;
            case 2: {  // update categories
                CategoryTexts texts;
                texts.fill("");
                texts[0] = "c" + std::to_string(worker) + "-" + std::to_string(op);
                done = catalogue_set_categories(shared, f.name, texts) == CatalogueWrite::ok;
                if (done) f.category = texts[0];
                break;
            }
            default:  // reorganize: a record for a form on disk only
                done = catalogue_add_form(shared, f.name) == AddResult::added;
                if (done) f.state = State::catalogued;
                break;
            }
        } catch (const pt::KeysExhausted&) {
            done = false;  // a question or message no operation of a consistent directory asks
        }
        if (!done || pt::keys_left() != 0) said << "fault op " << op << " kind " << kind << " " << f.name << "\n";
        platform::key_discard();
    }
    for (const Form& f : forms)
        said << f.name << " " << static_cast<int>(f.state) << " " << (f.category.empty() ? "-" : f.category) << "\n";
    harness::tell_parent(out, said.str());
    return 0;
}

class SharingTest : public CatalogueTest {
protected:
    SharingTest() {
        shared = "C:\\SHARED\\";
        std::filesystem::create_directory(host("SHARED"));
        for (int w = 0; w < workers; ++w) {
            const std::string src = host("SRC" + std::to_string(w));
            std::filesystem::create_directory(src);
            std::filesystem::create_directory(host("W" + std::to_string(w)));
            std::string catalogue;
            for (const Form& f : forms_of(w)) {
                std::vector<std::string> files{f.name + ".FRM"};
                if (f.tab) files.push_back(f.name + ".TAB");
                for (const std::string& file : files) harness_write(src + "/" + file, form_bytes(file));
                if (f.record) catalogue += record_bytes(RecordFields(f.name));
            }
            harness_write(src + "/QUILLPAD.DAT", catalogue);
        }
    }
    static void harness_write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string host_read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string shared_host = host("SHARED");

    // Runs the workers side by side; what each said, by worker.
    std::vector<std::string> run_workers() {
        std::vector<std::string> said;
        for (const harness::ChildEnd& end : harness::run_in_children(workers, work)) {
            EXPECT_EQ(end.exit_code, 0) << "a worker ended with signal " << end.signal;
            said.push_back(end.said);
        }
        return said;
    }

    // Everything in the shared directory that does not match what the workers did.
    std::vector<std::string> discrepancies(const std::vector<std::string>& said) {
        std::vector<std::string> wrong;
        std::map<std::string, Form> expected;
        for (int w = 0; w < workers; ++w) {
            std::istringstream lines(said[static_cast<std::size_t>(w)]);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("fault", 0) == 0) {
                    wrong.push_back("worker " + std::to_string(w) + ": " + line);
                    continue;
                }
                std::istringstream words(line);
                Form f;
                int state = 0;
                words >> f.name >> state >> f.category;
                f.state = static_cast<State>(state);
                if (f.category == "-") f.category.clear();
                for (const Form& model : forms_of(w))
                    if (model.name == f.name) f.tab = model.tab;
                expected[f.name] = f;
            }
        }
        if (expected.size() != static_cast<std::size_t>(workers * forms_each))
            wrong.push_back("a worker said too little");

        const std::string catalogue = host_read(shared_host + "/QUILLPAD.DAT");
        if (catalogue.size() % record_size != 0) wrong.push_back("the catalogue ends inside a record");
        std::map<std::string, int> seen;
        for (std::size_t at = 0; at + record_size <= catalogue.size(); at += record_size) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(catalogue.data() + at);
            const std::string name = record_plain_name(bytes);
            CatalogueRecord record;
            std::memcpy(record.bytes, bytes, record_size);
            std::string category = record_category(record, 0);
            category.erase(category.find_last_not_of(' ') + 1);
            const auto e = expected.find(name);
            if (++seen[name] > 1) wrong.push_back("record " + name + " twice");
            if (e == expected.end() || e->second.state != State::catalogued)
                wrong.push_back("record " + name + " for a form not catalogued");
            else if (category != e->second.category)
                wrong.push_back("record " + name + " has category '" + category + "', not '" + e->second.category +
                                "'");
        }
        for (const auto& [name, f] : expected) {
            if (f.state == State::catalogued && seen.count(name) == 0) wrong.push_back("record " + name + " lost");
            for (const char* ext : {".FRM", ".TAB", ".LST"}) {
                const std::string file = name + ext;
                const bool there = std::filesystem::exists(shared_host + "/" + file);
                const bool wanted = f.state != State::absent && (ext[1] == 'F' || (ext[1] == 'T' && f.tab));
                if (there != wanted) wrong.push_back(file + (there ? " left over" : " missing"));
                else if (there && host_read(shared_host + "/" + file) != form_bytes(file))
                    wrong.push_back(file + " changed");
            }
        }
        for (const auto& e : std::filesystem::directory_iterator(shared_host)) {
            const std::string n = e.path().filename().string();
            const std::string base = n.substr(0, n.find('.'));
            if (n != "QUILLPAD.DAT" && !pt::is_lock_companion(n) && expected.count(base) == 0)
                wrong.push_back("stray file " + n);
        }
        return wrong;
    }
};

TEST_F(SharingTest, FourUsersAtOnceLoseNoRecordAndNoFormFile) {
    const std::vector<std::string> wrong = discrepancies(run_workers());
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    EXPECT_TRUE(wrong.empty()) << all;
    EXPECT_EQ(pt::scratch_files_left(), 0);
}

TEST_F(SharingTest, WithoutTheLocksTheSameRunLosesUpdates) {
    pt::locks_off(true);
    const std::vector<std::string> wrong = discrepancies(run_workers());
    // Not only operations that met a state no single user makes: records lost, doubled or back
    // from their deletion, files without their records.
    EXPECT_TRUE(std::any_of(wrong.begin(), wrong.end(),
                            [](const std::string& w) { return w.find("fault") == std::string::npos; }))
        << "the check would not see a lost update";
}

}  // namespace

// A local export mounted over NFS 4, when this machine has an NFS server and client and the test
// runs as root; why_not() says what is missing otherwise. Undone when it goes.
class NfsMount {
public:
    NfsMount(const std::string& exported, const std::string& mounted) : exported_(exported), mounted_(mounted) {
        auto run = [](const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; };
        if (::geteuid() != 0) {
            why_not_ = "not root";
            return;
        }
        if (!run("command -v exportfs && command -v rpc.nfsd && (command -v mount.nfs4 || command -v mount.nfs)")) {
            why_not_ = "no NFS server or client programs";
            return;
        }
        run("modprobe nfsd");
        run("modprobe nfs");
        if (!run("grep -qw nfsd /proc/filesystems && grep -qw nfs4 /proc/filesystems")) {
            why_not_ = "no NFS server or client in the kernel";
            return;
        }
        if (!run("mountpoint -q /proc/fs/nfsd || mount -t nfsd nfsd /proc/fs/nfsd")) {
            why_not_ = "the nfsd file system cannot be mounted";
            return;
        }
        started_ = run("test \"$(cat /proc/fs/nfsd/threads)\" = 0");
        if (started_ && !run("rpc.nfsd 4 || rpc.nfsd -N 3 4")) {
            why_not_ = "the NFS server does not start";
            return;
        }
        std::filesystem::create_directories(exported_);
        std::filesystem::create_directories(mounted_);
        exported_now_ = run("exportfs -o rw,sync,no_root_squash,insecure,no_subtree_check,fsid=" +
                            std::to_string(::getpid() % 100000 + 1000) + " 127.0.0.1:" + exported_);
        if (!exported_now_) {
            why_not_ = "the directory cannot be exported";
            return;
        }
        mounted_now_ = run("timeout 20 mount -t nfs4 -o vers=4,soft,timeo=50,retrans=2 127.0.0.1:" + exported_ + " " +
                           mounted_) &&
                       run("grep -q ' " + mounted_ + " nfs4 ' /proc/mounts");
        if (!mounted_now_) why_not_ = "the export cannot be mounted";
    }
    ~NfsMount() {
        auto run = [](const std::string& command) { (void)std::system((command + " >/dev/null 2>&1").c_str()); };
        if (mounted_now_) run("umount -l " + mounted_);
        if (exported_now_) run("exportfs -u 127.0.0.1:" + exported_);
        if (started_) run("rpc.nfsd 0");
    }
    const std::string& why_not() const { return why_not_; }

private:
    std::string exported_, mounted_, why_not_;
    bool started_ = false, exported_now_ = false, mounted_now_ = false;
};

TEST_F(SharingTest, FourUsersAtOnceOverAnNfsMountLoseNothing) {
    const NfsMount nfs(host("NFS_EXPORT"), host("NFS_MOUNT"));
    if (!nfs.why_not().empty()) GTEST_SKIP() << "no NFS here: " << nfs.why_not();
    platform::drive_map('N', host("NFS_MOUNT"));
    shared = "N:\\SHARED\\";
    shared_host = host("NFS_MOUNT/SHARED");
    std::filesystem::create_directory(shared_host);
    const std::vector<std::string> wrong = discrepancies(run_workers());
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    EXPECT_TRUE(wrong.empty()) << all;
}

// Every change of a forms directory waits while another user's program holds its lock, and giving
// the wait up (Esc) leaves the directory exactly as it was.
TEST_F(SharingTest, EachChangeWaitsForAnotherUsersLockAndGivingUpChangesNothing) {
    auto picture = [&] {
        std::map<std::string, std::string> p;
        for (const auto& e : std::filesystem::directory_iterator(host("SHARED")))
            if (!pt::is_lock_companion(e.path().filename().string()))
                p[e.path().filename().string()] = host_read(e.path().string());
        return p;
    };
    auto reset = [&] {
        std::filesystem::remove_all(host("SHARED"));
        std::filesystem::create_directory(host("SHARED"));
        harness_write(host("SHARED/QUILLPAD.DAT"), record_bytes(RecordFields("F1")));
        harness_write(host("SHARED/F1.FRM"), form_bytes("F1.FRM"));
        harness_write(host("SHARED/F2.FRM"), form_bytes("F2.FRM"));
    };
    auto tagged = [](const char* name) { ASSERT_EQ(setup::transfer_write_list({name}), 0); };
    CategoryTexts texts;
    texts.fill("");
    texts[0] = "changed";
    struct Case {
        const char* what;
        std::function<void()> prepare;  // after the directory is reset, before the other user locks
        std::function<void()> run;
    };
    const Case cases[] = {
        {"copy in", [&] { tagged("W0F0"); },
         [&] {
             pt::keys_push_text(shared);
             push_key_codes({key_enter});
             static_cast<void>(forms_transfer(TransferKind::copy, source_dir(0), screen_prompts()));
         }},
        {"delete", [&] { tagged("F1"); },
         [&] {
             push_key_codes({'2', key_enter});
             static_cast<void>(forms_transfer(TransferKind::erase, shared, screen_prompts()));
         }},
        {"categories", [] {}, [&] { static_cast<void>(catalogue_set_categories(shared, "F1", texts)); }},
        {"reorganize", [] {}, [&] { static_cast<void>(catalogue_add_form(shared, "F2")); }},
        {"FormSet close", [] {},
         [&] {
             pt::keys_push_text("S1");
             push_key_codes({key_enter});
             static_cast<void>(formset_close(shared, screen_prompts()));
         }},
        {"FormSet open",
         [&] {
             pt::keys_push_text("S1");
             push_key_codes({key_enter});
             ASSERT_EQ(formset_close(shared, screen_prompts()), CloseResult::done);
         },
         [&] { static_cast<void>(formset_open(shared, "S1", screen_prompts())); }},
        {"restore",
         [] {},
         [&] {
             push_key_codes({'N', key_enter, 'A', key_enter});
             static_cast<void>(restore_forms(shared, screen_prompts()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        c.prepare();
        const auto before = picture();
        harness::LockHolder other(QP_LOCK_HOLDER, {host("SHARED/QUILLPAD.DAT")});
        ASSERT_TRUE(other.holding());
        std::vector<std::string> waits;
        platform::set_lock_wait_hook([&](platform::LockWait state, const std::string& shown) {
            if (state == platform::LockWait::begin) waits.push_back(shown);
            return state != platform::LockWait::poll;  // the first look gives up, as an Esc would
        });
        c.run();
        platform::set_lock_wait_hook({});
        platform::key_discard();
        EXPECT_EQ(waits, std::vector<std::string>{"QUILLPAD.DAT"});
        EXPECT_EQ(picture(), before);
        EXPECT_EQ(pt::scratch_files_left(), 0);
    }
}

// A copy of many forms keeps both catalogues locked from one form to the next, but lets them go
// before each question: while this user answers, another user's program finds them free.
TEST_F(SharingTest, ACopyLetsBothCataloguesGoWhileItAsks) {
    std::vector<std::string> names;
    for (const Form& f : forms_of(0)) names.push_back(f.name);
    ASSERT_EQ(setup::transfer_write_list(names), 0);
    harness_write(host("SHARED/W0F4.FRM"), "an older W0F4");
    std::vector<std::string> answers;
    bool answered = false;
    pt::on_key_read([&] {
        for (const std::string& catalogue : {host("SRC0/QUILLPAD.DAT"), host("SHARED/QUILLPAD.DAT")})
            answers.push_back(harness::lock_holder_answer(QP_LOCK_HOLDER, {"--try", catalogue}));
        // The answer is typed once the question shows, so no key waits while the forms before it
        // are copied.
        if (!answered && pt::screen_row_text(24).find("Overwrite") != std::string::npos) {
            answered = true;
            push_key_codes({'Y', key_enter});
        }
    });
    pt::keys_push_text(shared);
    push_key_codes({key_enter});
    EXPECT_EQ(forms_transfer(TransferKind::copy, source_dir(0), screen_prompts()), TransferResult::done);
    pt::on_key_read(nullptr);
    EXPECT_TRUE(answered);
    EXPECT_EQ(pt::keys_left(), 0u) << "the overwrite question took its answer";
    ASSERT_GE(answers.size(), 4u) << "a look at the destination prompt and at the question";
    EXPECT_EQ(answers, std::vector<std::string>(answers.size(), "free"));
    for (const Form& f : forms_of(0)) EXPECT_EQ(host_read(host("SHARED/" + f.name + ".FRM")), form_bytes(f.name + ".FRM"));
    EXPECT_EQ(host_read(host("SHARED/QUILLPAD.DAT")), host_read(host("SRC0/QUILLPAD.DAT")));
}
