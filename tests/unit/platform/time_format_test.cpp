// The report and file-name time formats in local time.
#include "platform/time_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// In a POSIX TZ string the sign runs backwards: JST-9 is nine hours ahead of UTC, so 13:22:05
// becomes 22:22:05, and EST5EDT in July is four hours behind.
TEST(FormatLocalTime, ReportAndFileNameFormats) {
  struct Case {
    const char* tz;
    std::time_t when;
    const char* report;
    const char* file;
  } cases[] = {
      {"UTC0", 1146144125, "06.04.27 13:22:05", "06-04-27-13-22-05"},
      {"JST-9", 1146144125, "06.04.27 22:22:05", "06-04-27-22-22-05"},
      {"UTC0", 946684799, "99.12.31 23:59:59", "99-12-31-23-59-59"},
      {"EST5EDT,M3.2.0,M11.1.0", 1152000000, "06.07.04 04:00:00", "06-07-04-04-00-00"},
  };
  const char* old = std::getenv("TZ");
  // Copied, because setenv may overwrite the text getenv returned; old is tested later only for
  // null.
  std::string saved = old ? old : "";
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(FormatLocalTime(kReportTimeFormat, c.when), c.report) << c.tz;
    EXPECT_EQ(FormatLocalTime(kFileTimeFormat, c.when), c.file) << c.tz;
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
