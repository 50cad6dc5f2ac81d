// Faults injected into the file services through the layer's own calls.
#include "platform/faults.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "platform/detail/files.h"
#include "platform/detail/hooks.h"

namespace platform {

namespace {
FaultPlan g_plan;
long g_calls = 0;
long g_bytes_written = 0;
}  // namespace

// The byte total restarts along with the call count, so disk_full_after is measured from the
// moment the plan is installed.
void faults_set(const FaultPlan& plan) {
    g_plan = plan;
    g_calls = 0;
    g_bytes_written = 0;
}

void faults_clear() { faults_set(FaultPlan{}); }

long faults_call_count() { return g_calls; }

namespace detail {

const FaultPlan& fault_plan() { return g_plan; }

bool fault_call() {
    flush_when_due();  // every file call is also where a busy command's screen catches up
    ++g_calls;
    // Counted just above, so the first call is number 1; the signal goes out even when this same
    // call is also set to fail.
    if (g_plan.signal_call > 0 && g_calls == g_plan.signal_call) ::kill(::getpid(), g_plan.signal_number);
    if (g_plan.fail_call <= 0) return false;
    bool fails = g_plan.fail_from_then_on ? g_calls >= g_plan.fail_call : g_calls == g_plan.fail_call;
    if (fails) set_last_error(err_general_failure);
    return fails;
}

// Only the plan's letters are folded to upper case; drive must already be upper case to match.
static bool has_letter(const std::string& letters, char drive) {
    for (char c : letters)
        if (dos_upper(c) == drive) return true;
    return false;
}

bool fault_not_ready(char drive) { return has_letter(g_plan.drives_not_ready, drive); }
bool fault_write_protected(char drive) { return has_letter(g_plan.drives_write_protected, drive); }

std::size_t fault_write_allowance(std::size_t n) {
    if (g_plan.max_write) n = std::min(n, static_cast<std::size_t>(std::max(0L, *g_plan.max_write)));
    if (g_plan.disk_full_after) {
        // With disk_full_after 1000 and 900 written, a write of 512 is cut to 100; the clamp at 0
        // keeps a negative room from becoming a huge size_t.
        long room = std::max(0L, *g_plan.disk_full_after - g_bytes_written);
        n = std::min(n, static_cast<std::size_t>(room));
    }
    return n;
}

// The allowance above counts nothing itself, so room shrinks only by what is reported here.
void fault_bytes_written(std::size_t n) { g_bytes_written += static_cast<long>(n); }

}  // namespace detail
}  // namespace platform
