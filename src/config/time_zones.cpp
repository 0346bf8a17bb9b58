// The time-zone table: number 1..74 as the configuration file writes it, and its name as the
// phone table shows it.
#include "config/time_zones.h"

#include <string_view>

namespace {
// Converts time-zone numbers to names and back through one array, in which a zone's number is its
// position plus one. The order is therefore part of the configuration file format: moving or
// inserting an entry changes what the numbers in existing files mean. A string too many fails to
// compile, while one too few leaves a null pointer at the end that TimeZoneNumber would compare as
// a string.
const char* const kTimeZoneNames[kTimeZoneCount] = {
    "(GMT-12:00)Eniwetok,Kwajalein",
    "(GMT-11:00)Midway Island,Samoa",
    "(GMT-10:00)Hawaii",
    "(GMT-09:00)Alaska",
    "(GMT-08:00)Pacific Time(U.S. & Canada)",
    "(GMT-07:00)Mountain Time(U.S. & Canada)",
    "(GMT-07:00)Arizona",
    "(GMT-06:00)Mexico City",
    "(GMT-06:00)Saskatchewan",
    "(GMT-06:00)Central Time(U.S. & Canada)",
    "(GMT-06:00)Central America",
    "(GMT-05:00)Bogota,Lima",
    "(GMT-05:00)Eastern Time(U.S. & Canada)",
    "(GMT-05:00)Indiana(East)",
    "(GMT-04:00)Atlantic Time(Canada)",
    "(GMT-04:00)Caracas,La Paz",
    "(GMT-04:00)Santiago",
    "(GMT-03:30)Newfoundland",
    "(GMT-03:00)Brasilia",
    "(GMT-03:00)Buenos Aires",
    "(GMT-03:00)Greenland",
    "(GMT-02:00)Mid-Atlantic",
    "(GMT-01:00)Cape Verde Is.",
    "(GMT-01:00)Azores",
    "(GMT)Dublin,Edinburgh,London,Lisbon",
    "(GMT)Casablanca,Monrovia",
    "(GMT+01:00)Amsterdam,Berne,Rome,Stockholm",
    "(GMT+01:00)Belgrade,Budapest",
    "(GMT+01:00)Brussels,Copenhagen,Madrid,Paris",
    "(GMT+01:00)Sarajevo,Sofija,Warsaw",
    "(GMT+01:00)West Central Africa",
    "(GMT+02:00)Bucharest",
    "(GMT+02:00)Harare",
    "(GMT+02:00)Riga",
    "(GMT+02:00)Cairo",
    "(GMT+02:00)Athens,Istanbul",
    "(GMT+02:00)Jerusalem",
    "(GMT+03:00)Baghdad",
    "(GMT+03:00)Kuwait,Riyadh",
    "(GMT+03:00)Moscow,St.Petersburg",
    "(GMT+03:00)Nairobi",
    "(GMT+03:30)Teheran",
    "(GMT+04:00)Abu Dhabi,Muscat",
    "(GMT+04:00)Baku",
    "(GMT+04:30)Kabul",
    "(GMT+05:00)Ekaterinburg",
    "(GMT+05:00)Islamabad,Karachi",
    "(GMT+05:30)Calcutta,Bombay,New Delhi",
    "(GMT+05:45)Katmandu",
    "(GMT+06:00)Novosibirsk",
    "(GMT+06:00)Dacca",
    "(GMT+06:00)Sri Jayawardenepura",
    "(GMT+06:30)Rangoon",
    "(GMT+07:00)Krasnoyarsk",
    "(GMT+07:00)Bangkok,Jakarta,Hanoi",
    "(GMT+08:00)Beijing,Hong Kong,Urumqi",
    "(GMT+08:00)Kuala Lumpur,Singapore",
    "(GMT+08:00)Perth",
    "(GMT+08:00)Taipei",
    "(GMT+08:00)Ulan Bator",
    "(GMT+09:00)Tokyo,Osaka,Sapporo",
    "(GMT+09:00)Seoul",
    "(GMT+09:00)Yakutsk",
    "(GMT+09:30)Adelaide",
    "(GMT+09:30)Darwin",
    "(GMT+10:00)Brisbane",
    "(GMT+10:00)Vladivostok",
    "(GMT+10:00)Guam,Port Moresby",
    "(GMT+10:00)Hobart",
    "(GMT+10:00)Canberra,Melbourne,Sydney",
    "(GMT+11:00)Magadan,Sol.Is.",
    "(GMT+12:00)Kamchatka,Marshall Is.",
    "(GMT+12:00)Wellington,Auckland",
    "(GMT+13:00)Nuku'alofa",
};
}  // namespace

// The range test comes before the array is touched, so 0, which TimeZoneNumber returns for an
// unknown name, gives nullptr here.
const char* TimeZoneName(int number) {
  if (number < 1 || number > kTimeZoneCount) return nullptr;
  // Number 1 reads slot 0 and number 74 reads slot 73. The text is a string literal, so callers
  // may keep the pointer and must not free it.
  return kTimeZoneNames[number - 1];
}

// Compares the whole text, offset included, because several zones share one offset:
// "(GMT-10:00)Hawaii" matches at i = 2 and gives 3, but "Hawaii" alone gives 0.
int TimeZoneNumber(std::string_view name) {
  for (int i = 0; i < kTimeZoneCount; ++i)
    if (name == kTimeZoneNames[i]) return i + 1;
  return 0;
}
