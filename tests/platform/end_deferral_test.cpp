// The deferred end, in child processes: SIGTERM and SIGHUP held off while an EndDeferral lives,
// key reads answered with Esc meanwhile, the end made when the last one goes, the handlers found
// put back, and an ignored signal left ignored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/end_deferral.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "tests/harness/child_process.h"

namespace {

namespace pt = platform::testing;
using platform::EndDeferral;

// A signal handler receives only the signal number, so the child stores its report descriptor here
// before installing the handler.
int g_report = -1;
void on_hangup_report(int) { harness::tell_parent(g_report, "[own handler]"); }

}  // namespace

TEST(EndDeferral, AnEndHeldOffHappensWhenTheLastDeferralGoes) {
    pt::Environment env;
    for (const int sig : {SIGTERM, SIGHUP}) {
        const harness::ChildEnd end = harness::run_in_child([sig](int report) {
            pt::keys_push_text("x");
            {
                EndDeferral outer;
                {
                    // Nested on purpose: when this one goes while outer still lives, the signal
                    // must stay held, which "inner gone " in the expected text proves.
                    EndDeferral inner;
                    harness::tell_parent(report, platform::end_requested() ? "early " : "");
                    ::kill(::getpid(), sig);
                    // A signal a process sends itself is normally delivered before kill returns,
                    // so the request can be checked at once, with no wait.
                    harness::tell_parent(report, platform::end_requested() ? "noted " : "lost ");
                    const platform::Key key = platform::key_read();
                    harness::tell_parent(report, key.ascii == 27 ? "esc " : "typed ");
                }
                harness::tell_parent(report, "inner gone ");
            }
            // Reached only if the end was not made when outer went; the text would then show up in
            // end.said and the child would exit with 0 instead of dying of sig.
            harness::tell_parent(report, "after the last");
            return 0;
        });
        EXPECT_EQ(end.signal, sig);
        EXPECT_EQ(end.said, "noted esc inner gone ") << "the typed key stays for later; the end comes at the last";
    }
}

TEST(EndDeferral, HandlersFoundArePutBackAndAnIgnoredSignalStaysIgnored) {
    pt::Environment env;
    const harness::ChildEnd own = harness::run_in_child([](int report) {
        g_report = report;
        // Installed before the deferral is constructed, so that this is the handler it finds and
        // has to put back.
        std::signal(SIGHUP, on_hangup_report);
        {
            EndDeferral d;
            ::kill(::getpid(), SIGHUP);
            harness::tell_parent(report, "held ");
        }
        ::kill(::getpid(), SIGHUP);
        return 3;
    });
    EXPECT_EQ(own.exit_code, 3);
    // The first handler report is the held signal, passed on when d goes, hence after "held "; the
    // second comes from the kill after the block, straight to the restored handler.
    EXPECT_EQ(own.said, "held [own handler][own handler]");

    const harness::ChildEnd ignored = harness::run_in_child([](int report) {
        std::signal(SIGHUP, SIG_IGN);
        {
            EndDeferral d;
            ::kill(::getpid(), SIGHUP);
            harness::tell_parent(report, platform::end_requested() ? "noted" : "ignored");
        }
        // SIGHUP's default action would kill the child, so reaching this exit code shows that the
        // signal stayed ignored after d went too.
        return 4;
    });
    EXPECT_EQ(ignored.exit_code, 4);
    EXPECT_EQ(ignored.said, "ignored");

    const harness::ChildEnd without = harness::run_in_child([](int) {
        { EndDeferral d; }
        ::kill(::getpid(), SIGTERM);
        // Not reached when the default action is back: SIGTERM ends the child first.
        return 5;
    });
    EXPECT_EQ(without.signal, SIGTERM) << "the default action is back";
}
