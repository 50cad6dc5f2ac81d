// Date and time of day from the host clock, or a fixed clock for tests.
#include "platform/clock.h"

#include <sys/time.h>

#include <cerrno>
#include <ctime>
#include <optional>

#include "platform/detail/files.h"
#include "platform/detail/hooks.h"

namespace platform {

namespace {
// While this holds a value, both clock reads return it and sleeps end without waiting.
std::optional<std::pair<DosDate, DosTime>> g_fixed;

int weekday_of(int year, int month, int day) {
    // Sakamoto's method: 0 = Sunday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, so a leap day only shifts the dates
    // after it.
    if (month < 3) year -= 1;
    // For 1 January 1980 the year is now 1979: 1979 + 494 - 19 + 4 + 0 + 1 = 2459, and 2459 % 7 =
    // 2, a Tuesday.
    return (year + year / 4 - year / 100 + year / 400 + offsets[(month + 11) % 12] + day) % 7;
}

struct tm now_local(long& micros) {
    struct timeval tv {};
    ::gettimeofday(&tv, nullptr);
    micros = tv.tv_usec;
    time_t t = tv.tv_sec;
    struct tm tm {};
    ::localtime_r(&t, &tm);
    return tm;
}
}  // namespace

DosDate clock_date() {
    if (g_fixed) return g_fixed->first;
    long micros = 0;
    struct tm tm = now_local(micros);
    DosDate d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.weekday = tm.tm_wday;
    return d;
}

DosTime clock_time() {
    if (g_fixed) return g_fixed->second;
    long micros = 0;
    struct tm tm = now_local(micros);
    DosTime t;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    // Microseconds run from 0 to 999999, so this stays within 0 to 99.
    t.hundredths = static_cast<int>(micros / 10000);
    return t;
}

void clock_sleep_ms(int milliseconds) {
    // Flushing comes before the early return, so the screen is brought up to date even when no
    // wait follows.
    detail::flush_before_wait();
    if (g_fixed || milliseconds <= 0) return;  // a fixed clock does not move, so tests never wait
    struct timespec ts {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left in ts, so the next turn waits only for the
    // rest.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

namespace detail {
void clock_fix(const DosDate& date, const DosTime& time) {
    DosDate d = date;
    // The caller's weekday is replaced by one worked out from the date, so the two always agree.
    d.weekday = weekday_of(d.year, d.month, d.day);
    g_fixed = std::pair(d, time);
}

void clock_reset() { g_fixed.reset(); }
}  // namespace detail

}  // namespace platform
