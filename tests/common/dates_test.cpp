// Date and time texts, the long date's weekday arithmetic checked against the C library.
#include <cstdio>
#include <ctime>
#include <string>

#include "common/dates.h"
#include "tests/screen/fixture.h"

using namespace common;
using namespace screen;

namespace {

using DatesTest = ScreenTest;

// The table is indexed by tm_wday, which counts from 0 for Sunday, so the order of the names must
// stay as it is.
const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

TEST_F(DatesTest, TodayAndTimeTexts) {
    // No clock has been set at this point, so the expected date is the one the fixture starts
    // with.
    EXPECT_EQ(date_today(), "12/25/1994");
    pt::set_clock({2003, 1, 7, 2}, {0, 0, 0, 0});
    EXPECT_EQ(date_today(), "01/07/2003");
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Midnight and noon are both written as 12: 0:05 gives 12:05am and 12:30 gives 12:30pm, while
    // 13:07 goes back to 01:07pm.
    const Case cases[] = {
        {0, 0, "12:00am"},  {0, 5, "12:05am"},  {1, 0, "01:00am"},  {11, 59, "11:59am"}, {12, 0, "12:00pm"},
        {12, 30, "12:30pm"}, {13, 7, "01:07pm"}, {23, 59, "11:59pm"}, {10, 30, "10:30am"},
    };
    for (const Case& c : cases) {
        pt::set_clock({1994, 12, 25, 0}, {c.hour, c.minute, 0, 0});
        EXPECT_EQ(time_text(), c.text) << c.hour << ":" << c.minute;
    }
}

TEST_F(DatesTest, LongDateTexts) {
    EXPECT_EQ(date_long("12/25/1994"), "Sunday, December 25th, 1994");
    // A date that does not exist keeps its month, day and year, but a single blank stands where
    // the weekday would be.
    EXPECT_EQ(date_long("02/30/1994"), " , February 30th, 1994");
    EXPECT_EQ(date_long("01/01/2000"), "Saturday, January 1st, 2000");
    EXPECT_EQ(date_long("03/22/2001"), "Thursday, March 22nd, 2001");
    EXPECT_EQ(date_long("05/23/94"), "Monday, May 23rd,   94");  // the year as typed, in four places
    EXPECT_EQ(date_long("02/29/1996"), "Thursday, February 29th, 1996");
    EXPECT_EQ(date_long("02/29/1995"), " , February 29th, 1995");
    EXPECT_EQ(date_long("13/01/1995").substr(0, 2), " ,");
    EXPECT_EQ(date_long("04/31/1995").substr(0, 2), " ,");
    EXPECT_EQ(date_long("04/00/1995").substr(0, 2), " ,");
    EXPECT_EQ(date_long("01/01/0900").substr(0, 2), " ,");  // century below 10
}

TEST_F(DatesTest, WeekdaysAgreeWithTheCalendar) {
    // Every 3rd day from 1901 to 2099 (the range of DOS dates the suite meets).
    int checked = 0;
    // The bound is deliberately loose: 199 * 366 is 72834, while 1901 to 2099 hold 72684 days, so
    // the year check inside ends the loop.
    for (int n = 0; n < 199 * 366; n += 3) {
        std::tm tm{};
        tm.tm_year = 1;  // 1901
        tm.tm_mon = 0;
        // The day runs far past the end of January; mktime carries it into the right month and
        // year and fills in tm_wday.
        tm.tm_mday = 1 + n;
        // Noon keeps a one-hour daylight saving shift from moving the result to a neighbouring
        // day.
        tm.tm_hour = 12;
        std::mktime(&tm);
        if (tm.tm_year + 1900 > 2099) break;
        char text[48];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
        std::string expected = weekdays[tm.tm_wday];
        std::string got = date_long(text);
        // The comma is compared too, so the weekday has to end exactly there.
        ASSERT_EQ(got.substr(0, expected.size() + 1), expected + ",") << text;
        // Two-digit years are years of the 1900s.
        if (tm.tm_year < 100) {
            // tm_year counts from 1900, so below 100 it is already the two-digit year.
            std::snprintf(text, sizeof text, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year);
            ASSERT_EQ(date_long(text).substr(0, expected.size() + 1), expected + ",") << text;
        }
        ++checked;
    }
    // 72684 days in steps of 3 make 24228 checks; a loop that broke off early would fall short.
    EXPECT_GT(checked, 24000);
}

TEST_F(DatesTest, OrdinalEndings) {
    const char* endings[32] = {};
    // Every day gets "th" first and the exceptions overwrite it afterwards, which leaves 11, 12
    // and 13 with "th".
    for (int d = 1; d <= 31; ++d) endings[d] = "th";
    for (int d : {1, 21, 31}) endings[d] = "st";
    for (int d : {2, 22}) endings[d] = "nd";
    for (int d : {3, 23}) endings[d] = "rd";
    for (int d = 1; d <= 31; ++d) {
        std::string text = date_long("01/" + std::to_string(d) + "/1995");
        EXPECT_NE(text.find("January " + std::to_string(d) + endings[d] + ", 1995"), std::string::npos) << text;
    }
}

TEST_F(DatesTest, FileDatesAndDateNumbers) {
    // This builds a DOS date word: years since 1980 from bit 9 up, the month from bit 5, the day
    // below. 2001-01-03 gives 21 * 512 + 32 + 3 = 10787, and 2107 is the last year that seven bits
    // can hold.
    auto packed = [](int year, int month, int day) {
        return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
    };
    EXPECT_EQ(file_date_text(packed(2001, 1, 3)), "01/03/01");
    EXPECT_EQ(file_date_text(packed(1994, 12, 25)), "12/25/94");
    EXPECT_EQ(file_date_text(packed(1980, 1, 1)), "01/01/80");
    EXPECT_EQ(file_date_text(packed(2107, 12, 31)), "12/31/07");

    // The number is yymmdd without its leading zeros: year 05, month 12 and day 25 give 51225.
    EXPECT_EQ(number_to_date(51225), "12/25/05");
    EXPECT_EQ(date_to_number("12/25/05"), 51225);
    EXPECT_EQ(date_to_number("1/2/3"), 30102);
    EXPECT_EQ(number_to_date(0), "00/00/00");
    EXPECT_EQ(date_to_number("12/25/1994"), 19941225);  // a four-digit year gives yyyymmdd
    for (long n : {940101L, 991231L, 10203L, 800229L}) EXPECT_EQ(date_to_number(number_to_date(n)), n) << n;
}

}  // namespace
