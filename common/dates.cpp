// Date and time texts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/dates.h"
#include "platform/clock.h"

namespace common {

namespace {

// Monday comes first to match day_count, where a remainder of 1 is Monday.
const char* const weekday_names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// February has its plain 28 days here; day_count puts in 29 for leap years.
const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct DateParts {
    std::string month, day, year;
};

// Splits a date text at "/" into month, day and year.
DateParts split_date(const std::string& date) {
    DateParts parts;
    std::string* field[] = {&parts.month, &parts.day, &parts.year};
    std::size_t k = 0;
    for (char c : date) {
        // A third slash ends the scan, so anything after the year is dropped. Missing parts stay
        // empty and number_of turns them into 0.
        if (c == '/') {
            if (++k == 3) break;
        } else {
            field[k]->push_back(c);
        }
    }
    return parts;
}

long number_of(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// The width is a minimum: 7 gives "07", but 1995 stays "1995".
std::string two_digits_zero_filled(long value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%2ld", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}

// Days counted the way the long date does it: 1 = Monday ... 7 = Sunday for count % 7; 0 when
// the date is invalid.
long day_count(long month, long day, long year) {
    // A year up to 100 is counted from 1900, so 95 means 1995, and 100 gives the same count as
    // 2000.
    long century = 19;
    if (year > 100) {
        century = year / 100;
        year %= 100;
    }
    if (century < 10 || century > 99 || month < 1 || month > 12) return 0;
    bool leap = year % 4 == 0;
    long days_in_month = month == 2 && leap ? 29 : month_days[month - 1];
    if (day < 1 || day > days_in_month) return 0;
    // 29 February of the current leap year is added by the month loop, so it is taken out here; in
    // year 0 there is nothing to take out. From 2001 on, one day is added for 29 February 2000.
    long leap_days = year / 4;
    if (leap && year / 4 != 0) leap_days -= 1;
    if (century == 20 && year > 0) leap_days += 1;
    // 07/04/1995: 95 * 365 + 23 + 4 = 34702, plus 181 days for January to June, is 34883; the
    // remainder by 7 is 2, a Tuesday.
    long count = year * 365 + leap_days + (century == 20 ? 36524 : 0) + day;
    for (long m = 1; m < month; ++m) count += m == 2 && leap ? 29 : month_days[m - 1];
    return count;
}

// 11, 12 and 13 fall through to "th", as does any day outside the month.
const char* ordinal_ending(long day) {
    if (day == 1 || day == 21 || day == 31) return "st";
    if (day == 2 || day == 22) return "nd";
    if (day == 3 || day == 23) return "rd";
    return "th";
}

}  // namespace

std::string date_today() {
    platform::DosDate d = platform::clock_date();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d.month, d.day, d.year);
    return buffer;
}

std::string time_text() {
    platform::DosTime t = platform::clock_time();
    const char* suffix = t.hour < 12 ? "am" : "pm";
    // Hour 0 shows as 12am, 12 as 12pm and 13 as 01pm.
    int hour = t.hour == 0 ? 12 : t.hour > 12 ? t.hour - 12 : t.hour;
    return two_digits_zero_filled(hour) + ":" + two_digits_zero_filled(t.minute) + suffix;
}

std::string date_long(const std::string& date) {
    DateParts parts = split_date(date);
    long month = number_of(parts.month), day = number_of(parts.day), year = number_of(parts.year);
    long count = day_count(month, day, year);
    std::string weekday = " ";
    if (count != 0) {
        long w = count % 7;
        // A remainder of 0 is Sunday, moved to 7 so that it lands on the last name.
        weekday = weekday_names[(w == 0 ? 7 : w) - 1];
    }
    std::string month_name = month >= 1 && month <= 12 ? month_names[month - 1] : " ";
    char year_text[64];
    // The year is shown as typed, padded on the left to 4 characters and cut at 40 to fit the
    // buffer.
    std::snprintf(year_text, sizeof year_text, "%4.40s", parts.year.c_str());
    return weekday + ", " + month_name + " " + std::to_string(day) + ordinal_ending(day) + ", " + year_text;
}

std::string file_date_text(uint16_t dos_date) {
    // Day in bits 0-4, month in 5-8, years since 1980 in 9-15: 0x1EE4 gives "07/04/95".
    long month = (dos_date >> 5) & 0x0F, day = dos_date & 0x1F, year = ((dos_date >> 9) & 0x7F) + 1980;
    return two_digits_zero_filled(month) + "/" + two_digits_zero_filled(day) + "/" + two_digits_zero_filled(year % 100);
}

long date_to_number(const std::string& date) {
    DateParts parts = split_date(date);
    std::string digits = two_digits_zero_filled(number_of(parts.year)) + two_digits_zero_filled(number_of(parts.month)) +
                         two_digits_zero_filled(number_of(parts.day));
    // Base 10 is explicit, so a leading zero does not mean octal: "01/02/05" becomes "050102" and
    // then 50102.
    return std::strtol(digits.c_str(), nullptr, 10);
}

std::string number_to_date(long number) {
    char buffer[32];
    // Restores the leading zero that a number loses, 50102 to "050102", so the fixed positions
    // hold. The number must have at most six digits, year first.
    std::snprintf(buffer, sizeof buffer, "%06ld", number);
    std::string d = buffer;
    return d.substr(2, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 2);
}

}  // namespace common
