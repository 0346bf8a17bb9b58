// The files the Phone List writes for the administrator: the configuration template (one row
// per listed phone, or four example rows), the address-book and FDB template, and the version
// report. The texts use "\n"; the writers put CR LF on disk. Any thread.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "config/fleet_workbook.h"
#include "discovery/phone_reply.h"
#include "platform/text_encoding.h"

// The template password: item 7 of every template row, a setting of the tool.
inline constexpr const char* kTemplateSection = "Template";
inline constexpr const char* kTemplatePasswordEntry = "Password";
inline constexpr const char* kDefaultTemplatePassword = "480917";
std::string TemplatePassword();  // the profile value, or the default

inline constexpr const char* kConfigTemplateName = "TemplateConfig.csv";
inline constexpr const char* kAddressTemplateName = "TemplateAddress.csv";

// The templates' rows of cells; with no phone rows, the four example rows.
SheetRows ConfigTemplateRows(const std::vector<PhoneRow>& rows, const std::string& password);
SheetRows AddressTemplateRows();
// The same as CSV texts: a cell holding a comma, a quote or a line break is quoted (CsvCell).
std::string ConfigTemplateText(const std::vector<PhoneRow>& rows, const std::string& password);
std::string AddressTemplateText();

// Writes a template in the format path's name says: CSV (WriteTemplateFile), or an .xlsx or
// .ods workbook whose columns are all text, heading rows frozen, and, in the configuration
// template, a list of the allowed values in each keyword item. A file of that name is replaced.
// A CSV file is written in encoding (that of the loaded configuration file). False when it could
// not be written whole.
bool WriteConfigTemplate(const std::string& path, const std::vector<PhoneRow>& rows,
                         const std::string& password, TextEncoding encoding);
bool WriteAddressTemplate(const std::string& path, TextEncoding encoding);

// The save chooser's filter for a template: the three formats it can be written in.
inline constexpr const char* kTemplateFileFilter =
    "CSV file|*.csv|Excel workbook|*.xlsx|OpenDocument spreadsheet|*.ods||";
std::string VersionReportText(const std::vector<PhoneRow>& rows, std::time_t now);

// Creates the file, or replaces one of that name, in text mode and in encoding: the one the
// loaded configuration file came in (CP932 before any load; see file_encoding.h). False when it
// could not be written; a failed write leaves no partial file behind.
bool WriteTemplateFile(const std::string& path, const std::string& text, TextEncoding encoding);
