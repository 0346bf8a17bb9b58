// The index's lines: "MAC,IP,time,SHA-256", each field checked before any restore uses it.
#include "push/backup_index.h"

#include <cctype>
#include <set>

#include "config/validators.h"

namespace {

bool IsHex(char c, bool upper) {
  return std::isdigit(static_cast<unsigned char>(c)) ||
         (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f'));
}

// Six upper-case hexadecimal pairs joined by ":", as BlockMacText writes them.
bool IsMacText(std::string_view text) {
  if (text.size() != 17) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i % 3 == 2 ? text[i] != ':' : !IsHex(text[i], true)) return false;
  }
  return true;
}

bool IsDigestText(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!IsHex(c, false)) return false;
  return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// Why the line's fields name no phone to restore; empty when they do.
std::string EntryProblem(const std::vector<std::string>& fields) {
  if (fields.size() != 4) return "not an index line (MAC address,IP address,Time,SHA-256)";
  if (!IsMacText(fields[0])) return "the MAC address is not of the form 00:1A:6C:01:01:65";
  if (!ParseDottedQuad(fields[1])) return "the IP address is not a dotted quad";
  if (!IsDigestText(fields[3])) return "the SHA-256 is not 64 hexadecimal digits";
  return {};
}

}  // namespace

std::string BackupIndexHeader() {
  return std::string(kBackupIndexTitle) + "\n" + kBackupIndexHeading + "\n";
}

std::string BackupIndexLine(const BackupEntry& e) {
  return e.mac + "," + e.address + "," + e.time + "," + e.sha256 + "\n";
}

std::string BackupFileName(const std::string& mac) {
  std::string name = mac;
  for (char& c : name)
    if (c == ':') c = '-';
  return name + ".bin";
}

std::optional<BackupIndex> ParseBackupIndex(std::string_view text) {
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() < 2 || lines[0] != kBackupIndexTitle || lines[1] != kBackupIndexHeading)
    return std::nullopt;
  BackupIndex index;
  std::set<std::string> macs;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (lines[i].empty()) continue;
    const std::vector<std::string> fields = SplitFields(lines[i]);
    std::string problem = EntryProblem(fields);
    const std::string mac = !fields.empty() && IsMacText(fields[0]) ? fields[0] : "";
    // Only checked fields of a refused line go into its report.
    const std::string address = fields.size() > 1 && ParseDottedQuad(fields[1]) ? fields[1] : "";
    // A backup lists each MAC once; a second line of it names a file the first already claims.
    if (problem.empty() && !macs.insert(mac).second)
      problem = "the MAC address " + mac + " is listed twice";
    if (!problem.empty()) {
      index.refused.push_back({line, mac, address, problem});
      continue;
    }
    index.entries.push_back({fields[0], fields[1], fields[2], fields[3], line});
  }
  return index;
}
