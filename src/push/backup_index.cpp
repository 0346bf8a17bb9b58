// The index's lines: "line,MAC,IP,time,SHA-256 read,SHA-256 written,state", each field checked
// before any restore uses it.
#include "push/backup_index.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>

#include "config/validators.h"

namespace {

// A line number of a configuration file (or a row of its table).
constexpr int kMaxRow = std::numeric_limits<std::int32_t>::max();

// Capital A to F are refused, so a digest has a single spelling and SameBlocks can compare digests
// as plain strings.
bool IsDigestText(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  return true;
}

bool IsState(std::string_view text) {
  return text == kBackupSending || text == kBackupWritten || text == kBackupCommitUnacknowledged ||
         text == kBackupNotWritten;
}

// Ten characters are enough for 2147483647, and 9999999999 fails in from_chars as out of range.
// Refusing a leading zero gives each row one spelling, so "012" cannot stand beside "12". Text
// after the digits, as in "12x", fails the end check.
std::optional<int> ParseRow(std::string_view text) {
  int row = 0;
  if (text.empty() || text.size() > 10 || text[0] == '0') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
  if (error != std::errc() || end != text.data() + text.size() || row < 1 || row > kMaxRow)
    return std::nullopt;
  return row;
}

// Empty lines are kept so that a position in the result still gives the line number in the file. A
// final "\n" adds no extra line, and a last line without one is still returned.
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

// Empty fields are kept, so "a,,b" gives three fields and a trailing comma gives an empty last
// one. Quotes have no meaning here, which is why a comma must not get into a field.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// Why the line's fields name no row to restore; empty when they do.
std::string EntryProblem(const std::vector<std::string>& fields, BackupKey key) {
  // The count must be tested first because the checks below index up to fields[6]. The MAC item
  // and the time are taken as they stand.
  if (fields.size() != 7)
    return std::string("not an index line (") +
           (key == BackupKey::kLine ? kBackupIndexHeading : kBackupIndexHeadingV2) + ")";
  if (!ParseRow(fields[0]))
    return std::string(key == BackupKey::kLine ? "the line" : "the row") +
           " is not a number from 1 to " + std::to_string(kMaxRow);
  if (!ParseDottedQuad(fields[2])) return "the IP address is not a dotted quad";
  if (!IsDigestText(fields[4]) || !IsDigestText(fields[5]))
    return "a SHA-256 is not 64 hexadecimal digits";
  if (!IsState(fields[6])) return "the state is not one a backup writes";
  return {};
}

// Time and state are left out of the comparison: they may differ between two lines of the same
// row.
bool SameBlocks(const BackupEntry& a, const BackupEntry& b) {
  return a.mac == b.mac && a.address == b.address && a.sha256Read == b.sha256Read &&
         a.sha256Written == b.sha256Written;
}

}  // namespace

// ParseBackupIndex compares these two lines exactly, so a change to either text makes existing
// indexes unreadable.
std::string BackupIndexHeader(BackupKey key) {
  if (key == BackupKey::kRow)
    return std::string(kBackupIndexTitleV2) + "\n" + kBackupIndexHeadingV2 + "\n";
  return std::string(kBackupIndexTitle) + "\n" + kBackupIndexHeading + "\n";
}

std::string BackupIndexLine(const BackupEntry& e) {
  std::string mac = e.mac;
  // Works on a copy, so the entry keeps its real MAC item. The cast keeps bytes from 0x80 up from
  // counting as control characters where char is signed. Only this field is cleaned; the caller
  // must supply the others without commas or line breaks.
  for (char& c : mac)
    if (c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return std::to_string(e.key) + "," + mac + "," + e.address + "," + e.time + "," + e.sha256Read +
         "," + e.sha256Written + "," + e.state + "\n";
}

std::string BackupFileName(int key, BackupKey kind) {
  return (kind == BackupKey::kLine ? "line-" : "row-") + std::to_string(key) + ".bin";
}

// One bad line does not reject the index: it goes into refused and reading continues. Only a wrong
// title or heading gives no result, and why is written only in that case, empty unless the title
// is the first format's.
std::optional<BackupIndex> ParseBackupIndex(std::string_view text, std::string* why) {
  const std::vector<std::string> lines = SplitLines(text);
  BackupIndex index;
  const bool byLine =
      lines.size() >= 2 && lines[0] == kBackupIndexTitle && lines[1] == kBackupIndexHeading;
  const bool byRow =
      lines.size() >= 2 && lines[0] == kBackupIndexTitleV2 && lines[1] == kBackupIndexHeadingV2;
  index.key = byRow ? BackupKey::kRow : BackupKey::kLine;
  if (!byLine && !byRow) {
    if (why != nullptr) {
      *why = !lines.empty() && lines[0] == kBackupIndexTitleV1
                 ? "is a backup of an earlier version, kept by the blocks' first bytes; it is "
                   "not restored (its files hold the blocks as they were)"
                 : "";
    }
    return std::nullopt;
  }
  const char* keyName = index.key == BackupKey::kLine ? "line " : "row ";
  // Holds positions, not pointers, because the entries vector may move its elements as it grows.
  std::map<int, std::size_t> rows;  // key -> its entry
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (lines[i].empty()) continue;
    const std::vector<std::string> fields = SplitFields(lines[i]);
    std::string problem = EntryProblem(fields, index.key);
    // Only checked fields of a refused line go into its report.
    const std::string address = fields.size() > 2 && ParseDottedQuad(fields[2]) ? fields[2] : "";
    if (!problem.empty()) {
      index.refused.push_back({line, "", address, problem});
      continue;
    }
    // EntryProblem has already required ParseRow to accept fields[0], so the optional holds a
    // value. The initializers follow the member order of BackupEntry and must change with it.
    BackupEntry entry{*ParseRow(fields[0]),
                      fields[1],
                      fields[2],
                      fields[3],
                      fields[4],
                      fields[5],
                      fields[6],
                      line,
                      BackupFileName(*ParseRow(fields[0]), index.key)};
    // The size is taken before the push, so it is the position the new entry will get; a known key
    // leaves the map unchanged. With keys 12, 15, 12 the first two get positions 0 and 1, and the
    // third finds 0 and updates that entry.
    const auto [at, first] = rows.emplace(entry.key, index.entries.size());
    if (first) {
      index.entries.push_back(std::move(entry));
      continue;
    }
    // A row's later line tells what became of its write; it may change nothing else.
    BackupEntry& known = index.entries[at->second];
    // A repeat that fails this test leaves the entry with the state it had before.
    if (!SameBlocks(known, entry)) {
      index.refused.push_back(
          {line, entry.mac, address, keyName + fields[0] + " is listed again with other blocks"});
      continue;
    }
    known.state = entry.state;
  }
  return index;
}
