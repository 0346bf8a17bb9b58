// The command line that Telvira gives each Loadmule it starts, built on one side and read on the
// other with the same rules: six fields separated by tabs (launcher token, phone address text,
// item number, firmware path, loader count, slot). No field is quoted, so a path with blanks
// passes unchanged. Stateless; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fixed first field that tells Loadmule that Telvira started it.
inline constexpr const char* kLauncherToken = "TvLoadmule";
// The switch that shows the build information instead of loading.
inline constexpr const char* kBuildInfoSwitch = "/?";
// The phone address of an address text that is not a dotted quad. It is also the broadcast
// address, and a link is never opened to it.
inline constexpr std::uint32_t kNoPhoneAddress = 0xFFFFFFFF;

// Telvira's side: token, tab, address text, "\t%d\t" item, path, "\t%d\t%d" count and slot.
std::string BuildLoaderCommandLine(const std::string& addressText, int item,
                                   const std::string& firmwarePath, int loaderCount, int slot);

// Loadmule's arguments after the program name as one line: Telvira passes the whole line as one
// argument; a line that arrives split over several arguments is joined with tabs again.
std::string JoinLoaderArguments(const std::vector<std::string>& arguments);

// The fields of a line: tabs separate, a run of tabs counts as one separator and leading tabs
// are skipped, so no field is ever empty.
std::vector<std::string> SplitLoaderFields(std::string_view line);

// A number field as the C library's atoi reads it (leading blanks, optional sign, digits; none
// give 0), clamped to the range of int.
int LoaderFieldNumber(std::string_view field);

// The phone address in host order (first number in the most significant byte), read with the
// dotted-quad rules of the configuration checks; kNoPhoneAddress when the text is not one.
std::uint32_t PhoneAddressFromText(std::string_view text);

// What one Loadmule was asked to do. Missing fields are empty, or 0 where a number is wanted.
struct LoaderCommandLine {
  std::string token;
  std::string addressText;
  std::uint32_t address = kNoPhoneAddress;  // host order
  int item = 0;
  std::string firmwarePath;
  int loaderCount = 0;
  int slot = 0;
};

LoaderCommandLine ParseLoaderCommandLine(std::string_view line);
