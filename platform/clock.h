// Date and time of day.
#pragma once

namespace platform {

struct DosDate {
    int year = 1980;   // 1980..2099
    int month = 1;     // 1..12
    int day = 1;       // 1..31
    int weekday = 2;   // 0 Sunday .. 6 Saturday, as DOS function 2Ah gives it
};

struct DosTime {
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

DosDate clock_date();
DosTime clock_time();

// Waits; the screen is flushed first.
void clock_sleep_ms(int milliseconds);

}  // namespace platform
