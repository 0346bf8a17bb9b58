// ConfigState: what a load of a configuration file leaves for the runs of one session: the
// phones and the line each came from, the file's name and encoding, the update log the load
// created, and the folder the tool's files go to. The session owns it (app/session.h); the
// load writes it on the front end's thread while no run is active, and the runs only read it
// (the phone table's cells excepted, which each run writes for its own rows).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "config/phone_table.h"
#include "platform/text_encoding.h"
#include "sheets/sheet_source.h"

struct ConfigState {
  // The folder of the update log, the results tables and the backups, with a trailing "/":
  // the current directory when the front end started (or the CLI's --output-dir).
  std::string strStartDir;

  // The loaded phones.
  PhoneTable phoneTable;

  // Set by each load (pass 1): the configuration file's name without folder, the update log
  // file's name ("Log%y-%m-%d-%H-%M-%S.txt", or with "-2", ... when another load of the same
  // second has that name) and its full path (strStartDir + name).
  std::string strConfigFileName;
  std::string strLogFileName;
  std::string strLogFilePath;

  // The encoding the loaded configuration file came in, set by each load (pass 1) once the
  // file is read; CP932 before any load. The results tables, templates and the update log
  // follow it (see file_encoding.h).
  TextEncoding configFileEncoding = TextEncoding::kCp932;

  // How the loads take a CSV file's bytes (telvira-cli --encoding, the window's Open step);
  // auto until the front end chooses. Set before a load starts, on the thread that starts it.
  EncodingChoice fileEncodingChoice = EncodingChoice::kAuto;

  // For each phone-table row, the configuration-file line it came from; filled by pass 1,
  // read by pass 2, which frees it at its end.
  std::vector<std::int32_t> lineNumbers;
  // The same lines for as long as the table holds the load's rows: a run's backup names each
  // row's block by its line, which the administrator finds in the spreadsheet.
  std::vector<std::int32_t> rowLines;

  // Pass 2 of a load is running, or a load started with ConfigLoad::OpenOnWorker has not ended
  // (its pass 1 too): no run may start and nothing but the load may change the table.
  std::atomic<bool> bPass2Running{false};
};
