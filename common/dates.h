// Date and time texts. Date texts are month/day/year; date numbers hold yymmdd.
#pragma once

#include <cstdint>
#include <string>

namespace common {

// The current date as MM/DD/YYYY.
std::string date_today();
// The current time as hh:mmam / hh:mmpm.
std::string time_text();
// "Sunday, December 25th, 1994" for "12/25/1994"; the weekday is " " for an invalid date.
std::string date_long(const std::string& date);
// MM/DD/YY of a packed DOS file date.
std::string file_date_text(uint16_t dos_date);
// The date number of a date text (yymmdd for a two-digit year).
long date_to_number(const std::string& date);
// MM/DD/YY of a date number.
std::string number_to_date(long number);

}  // namespace common
