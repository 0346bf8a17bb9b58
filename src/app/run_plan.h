// RunPlan: what a run takes when it starts, handed to it by its front end: the phones in
// work-list order, what it writes (parts and buffers), the update log, where its files go, how
// many phones at once. The run keeps its own copy: nothing it reads can change under it while
// the front end loads another file or opens another dialog.
#pragma once
#include <string>
#include <vector>

#include "firmware/firmware_state.h"
#include "push/phone_exchange.h"

class Session;

struct RunPlan {
  std::vector<int> rows;   // phone-table rows, in work-list order
  ExchangePlan exchange;   // parts and buffers, the update log, the files' encoding
  FirmwareState firmware;  // the loaders at once and the image (a firmware run)
  int phonesAtOnce = 1;    // setting, compare: 1 to 20
  std::string outputDir;   // results tables and reports, with a trailing "/"
  std::string configFileName;
  PhoneExchange::Timeouts timeouts;
};

// The plan of a run over rows as the session stands now: its parts, buffers and firmware
// choice, its update log, start folder and encoding, one phone at a time.
RunPlan PlanFor(const Session& session, std::vector<int> rows);
