// A stand-in for the suite's programs in launcher tests: which programs are present, what each
// start returns, and a record of every start with its arguments and the directory it ran in.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "platform/dos_case.h"
#include "platform/dos_path.h"

namespace launcher_test {

struct Call {
    std::string name;  // upper case
    std::vector<std::string> args;
    std::string directory;  // "C:\SUITE"

    bool operator==(const Call&) const = default;
};

struct FakeSuite {
    std::set<std::string> present{"QP.EXE", "DRVDESK.EXE", "QPPS.COM", "GVW.EXE"};
    bool qpmain_starts = true;
    std::deque<int> qpmain_results;           // 27 once they are used up
    std::map<std::string, int> results;       // by upper-case name; 0 when not listed
    int command_result = 0;
    std::vector<Call> calls;
    std::vector<std::string> commands;
    std::function<void(const Call&)> on_run;  // runs "inside" the child

    launcher::ProgramRunner runner() {
        launcher::ProgramRunner r;
        r.exists = [this](const std::string& name) { return present.count(platform::dos_upper(name)) > 0; };
        r.run = [this](const std::string& name, const std::vector<std::string>& args) {
            Call call{platform::dos_upper(name), args,
                      std::string(1, platform::current_drive()) + ":\\" + platform::current_directory().value_or("?")};
            calls.push_back(call);
            if (on_run) on_run(call);
            if (call.name == "QPMAIN.EXE") {
                if (!qpmain_starts) return -1;
                if (qpmain_results.empty()) return 27;
                int result = qpmain_results.front();
                qpmain_results.pop_front();
                return result;
            }
            if (!present.count(call.name)) return -1;
            auto it = results.find(call.name);
            return it == results.end() ? 0 : it->second;
        };
        r.command = [this](const std::string& line) {
            commands.push_back(line);
            return command_result;
        };
        return r;
    }

    // The starts other than qpmain, in order.
    std::vector<Call> children() const {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.name != "QPMAIN.EXE") out.push_back(c);
        }
        return out;
    }
};

}  // namespace launcher_test
