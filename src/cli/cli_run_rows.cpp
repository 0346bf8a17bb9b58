#include "cli/cli_run_rows.h"

#include <cstdio>

#include "app/telvira_globals.h"
#include "app/work_list_builder.h"
#include "cli/cli_options.h"
#include "cli/cli_ui_host.h"
#include "platform/text_encoding.h"

std::string LinesWithoutPhone(const std::string& file, const std::set<std::int32_t>& lines) {
  if (lines.empty()) return {};
  const auto phoneLines = PhoneLineNumbers(file);
  if (!phoneLines) return {};  // the load will say what is wrong with the file
  const std::set<std::int32_t> present(phoneLines->begin(), phoneLines->end());
  std::string missing;
  for (std::int32_t line : lines)
    if (present.count(line) == 0) missing += (missing.empty() ? "" : ",") + std::to_string(line);
  return missing;
}

RunRows ChooseRunRows(const RunRowsRequest& request, const CliUiHost& host,
                      const LoadOutcome& load) {
  RunRows chosen;
  for (std::int32_t line : load.rejectedLineNumbers) {
    if (!request.lines.empty() && request.lines.count(line) == 0) continue;
    PrintLine("line " + std::to_string(line) + "  not updated: the line was rejected (see " +
              load.logPath + ")\n");
    ++chosen.rejected;
  }
  if (phoneTable.Empty()) {
    chosen.status = chosen.rejected > 0
                        ? 1
                        : Fail(request.command, 2, "no phone was loaded from " + request.file);
    return chosen;
  }
  if (!host.IsEnabled(request.menuCommand) && !request.force) {
    chosen.status = Fail(request.command, 1,
                         "the checks of " + request.file + " found errors (see " + strLogFileName +
                             "); " + request.refused);
    return chosen;
  }
  chosen.rows = RowsOnLines(load.rowLines, request.lines);
  if (chosen.rows.empty()) {
    chosen.status = chosen.rejected > 0 ? 1 : Fail(request.command, 1, request.nothing);
    return chosen;
  }
  SetWorkList(chosen.rows);
  return chosen;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void PrintPhoneDone(const RunEvent& event) {
  if (event.kind != RunEvent::Kind::kPhoneDone) return;
  PrintLine(Cp932ToUtf8(event.phone.address) + "  " + Cp932ToUtf8(event.phone.mac) + "  " +
            Cp932ToUtf8(event.phone.status) + "\n");
}
