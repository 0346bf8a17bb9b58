// The files the Phone List writes for the administrator: the configuration template (one row
// per listed phone, or four example rows), the address-book and FDB template, and the version
// report. The texts use "\n"; the writers put CR LF on disk. Any thread.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "discovery/phone_reply.h"

// The template password: item 7 of every template row, a setting of the tool.
inline constexpr const char* kTemplateSection = "Template";
inline constexpr const char* kTemplatePasswordEntry = "Password";
inline constexpr const char* kDefaultTemplatePassword = "480917";
std::string TemplatePassword();  // the profile value, or the default

inline constexpr const char* kConfigTemplateName = "TemplateConfig.csv";
inline constexpr const char* kAddressTemplateName = "TemplateAddress.csv";

// With no rows, the four example rows.
std::string ConfigTemplateText(const std::vector<PhoneRow>& rows, const std::string& password);
std::string AddressTemplateText();
std::string VersionReportText(const std::vector<PhoneRow>& rows, std::time_t now);

// Creates the file, or replaces one of that name, in text mode and in the encoding the loaded
// configuration file came in (CP932 before any load; see file_encoding.h). False when it could
// not be written; a failed write leaves no partial file behind.
bool WriteTemplateFile(const std::string& path, const std::string& text);
