// telvira-cli convert: a fleet file between CSV, .xlsx and .ods, so an existing CSV fleet can
// become a workbook whose columns are text (and back: the same CSV comes out).
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/cli_run_args.h"
#include "config/fleet_workbook.h"
#include "config/header_scan.h"
#include "config/sheet_file.h"

namespace {

constexpr const char* kConvertCommand = "convert";
constexpr const char* kConvertUsage =
    "usage: telvira-cli convert [--encoding auto|cp932|utf-8]\n"
    "                           [--output-encoding cp932|utf-8|utf-8-bom] IN OUT\n"
    "\n"
    "Writes the first sheet of IN to OUT, each as its name says: .xlsx or .ods for a workbook,\n"
    "anything else CSV. A workbook gets every column formatted as text, the header rows of a\n"
    "configuration or address file frozen and, in a configuration file, a list of the allowed\n"
    "values in each keyword item. A CSV file quotes a cell only when it holds a comma, a quote\n"
    "or a line break, ends each line with CR LF and pads each row to the widest one, as a\n"
    "spreadsheet saves it. OUT must not exist.\n"
    "  --encoding E         how a CSV IN is read (auto, cp932, utf-8; default auto)\n"
    "  --output-encoding E  how a CSV OUT is written (default: as a CSV IN was read, CP932 for\n"
    "                       a workbook IN)\n"
    "Exit status: 0 written; 1 IN holds a cell that cannot be converted (a date, time or error\n"
    "cell, a quote that is never closed); 2 IN cannot be read or OUT cannot be written;\n"
    "64 usage error.\n";

// The match is exact and in lower case. Any other text gives nothing, which the caller turns into
// a usage error.
std::optional<TextEncoding> ParseOutputEncoding(std::string_view text) {
  if (text == "cp932") return TextEncoding::kCp932;
  if (text == "utf-8" || text == "utf8") return TextEncoding::kUtf8;
  if (text == "utf-8-bom") return TextEncoding::kUtf8WithBom;
  return std::nullopt;
}

// The rows the header of a configuration or an address file takes; 0 for any other sheet.
int HeaderRows(const SheetRows& rows) {
  // The configuration header is tried first. If there is none, the rows go to the address file
  // scan one by one until it reports its header, and the number of rows fed so far is the result:
  // a header found at index 2 gives 3.
  if (const int config = ConfigHeaderRows(rows); config > 0) return config;
  HeaderScan scan("VoIP_FDB", "Phone#");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SheetRecord record;
    record.cells = rows[r];
    if (scan.Feed(record.Joined())) return static_cast<int>(r + 1);
  }
  return 0;
}

}  // namespace

// Reads all of IN into memory before it writes anything, so a cell that is refused on the last
// line still ends the command before OUT is written.
int RunConvertCommand(int argc, char** argv) {
  static const option kOptions[] = {kEncodingOption,
                                    {"output-encoding", required_argument, nullptr, 'w'},
                                    kHelpOption,
                                    kEndOfOptions};
  // Stays empty unless --output-encoding was given, which lets the choice of encoding further down
  // fall back on how IN was read.
  std::optional<TextEncoding> outputEncoding;
  EncodingChoice encoding = EncodingChoice::kAuto;
  // Both are set before the scan: optind at 0 restarts glibc's getopt_long for this argv, and
  // opterr at 0 silences its own messages.
  optind = 0;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'e':
        if (const std::string problem = TakeEncodingOption(optarg, encoding); !problem.empty())
          return UsageError(kConvertCommand, problem, kConvertUsage);
        break;
      case 'w':
        outputEncoding = ParseOutputEncoding(optarg);
        if (!outputEncoding)
          return UsageError(
              kConvertCommand,
              std::string("bad --output-encoding '") + optarg + "' (cp932, utf-8 or utf-8-bom)",
              kConvertUsage);
        break;
      default:
        return HelpOrOptionError(c, argv, kConvertCommand, kConvertUsage);
    }
  }
  // getopt_long has moved past the options here, so optind is the index of the first file name.
  // With two names left, argc - optind is 2; a third name is refused as much as a missing one.
  if (argc - optind != 2) return UsageError(kConvertCommand, "needs IN and OUT", kConvertUsage);
  const std::string in = argv[optind];
  const std::string out = argv[optind + 1];
  if (const std::string problem = ChosenFileProblem(in); !problem.empty())
    return Fail(kConvertCommand, 2, problem);

  SheetSource source;
  std::string problem;
  // Only kRead goes on. The other results share exit status 2 and differ in the message alone.
  switch (OpenSheetFile(in, encoding, source, problem)) {
    case SheetOpen::kRead:
      break;
    case SheetOpen::kCannotOpen:
      return Fail(kConvertCommand, 2, "cannot read '" + in + "'");
    case SheetOpen::kTooLarge:
      return Fail(kConvertCommand, 2, "'" + in + "' is larger than any fleet's file");
    case SheetOpen::kNotReadable:
      return Fail(kConvertCommand, 2, NotReadableMessage(in, problem));
    case SheetOpen::kAmbiguous:
      return Fail(kConvertCommand, 2, problem);
  }

  SheetRows rows;
  NumberCellNotes numberCells;
  SheetRecord record;
  while (source.Next(record)) {
    if (!record.problem.empty())
      return Fail(kConvertCommand, 1, "line " + std::to_string(record.line) + ": " + record.problem);
    for (std::size_t c = 0; c < record.cells.size(); ++c) {
      const CellKind kind = record.Kind(c);
      // Items are counted from 1 for the user, so the cell at index 0 is reported as item 1.
      const std::string what =
          "line " + std::to_string(record.line) + ", item " + std::to_string(c + 1);
      // A date, time or error cell stops the conversion at once, while a number cell is converted
      // and merely noted for the message after the loop.
      if (kind == CellKind::kDateTime || kind == CellKind::kError)
        return Fail(kConvertCommand, 1, RefusedCellMessage(kind, what));
      if (kind == CellKind::kNumber) numberCells.Note(static_cast<int>(c), record.line);
    }
    // Rows without a cell are not in a workbook's list; they are empty lines here.
    rows.resize(static_cast<std::size_t>(record.line) - 1);
    rows.push_back(std::move(record.cells));
  }
  // The notes are gathered over the whole sheet and printed once. They go to stderr and leave the
  // exit status at 0.
  if (!numberCells.Empty())
    std::fputs(numberCells.Text([](int c) { return "Item " + std::to_string(c + 1); }).c_str(),
               stderr);

  // An explicit option wins; otherwise a workbook gives CP932 and a CSV file keeps the encoding it
  // was read with. The source is asked here, before it is released.
  const TextEncoding csvEncoding =
      outputEncoding.value_or(source.IsWorkbook() ? TextEncoding::kCp932 : source.Encoding());
  source.Release();
  const int headerRows = HeaderRows(rows);
  // True for a configuration file only: an address file has header rows too, but gets no lists of
  // allowed values.
  const bool lists = ConfigHeaderRows(rows) > 0;
  std::string error;
  // No earlier step looks whether OUT exists; kKeepExisting leaves that to the write itself, and a
  // failure there ends with 2.
  if (!WriteFleetFile(out, rows, headerRows, lists, csvEncoding, PlaceFile::kKeepExisting, error))
    return Fail(kConvertCommand, 2, error);
  return 0;
}
