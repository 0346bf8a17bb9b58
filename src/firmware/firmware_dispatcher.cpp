#include "firmware/firmware_dispatcher.h"

#include <chrono>
#include <optional>
#include <thread>

#include "config/item_table.h"
#include "config/phone_table.h"
#include "firmware/firmware_texts.h"
#include "firmware/loader_process.h"
#include "loader/loader_command_line.h"
#include "loader/state_log.h"
#include "platform/registry.h"
#include "platform/time_format.h"

namespace {
constexpr auto kStartSpacing = std::chrono::milliseconds(50);
constexpr std::size_t kStateLogBufferSize = 100;
}  // namespace

std::string StateLogText(const std::optional<std::string>& value) {
  if (!value) return kNoStateLogText;
  const std::string text = value->substr(0, value->find('\0'));
  if (text.size() >= kStateLogBufferSize) return kNoStateLogText;
  return text;
}

bool SkipsFirmwareUpdate(const std::string& updateFirmwareCell) {
  if (updateFirmwareCell.size() != 2) return false;
  const char n = updateFirmwareCell[0], o = updateFirmwareCell[1];
  return (n == 'n' || n == 'N') && (o == 'o' || o == 'O');
}

FirmwareDispatcher::FirmwareDispatcher(FirmwareJob job, const LoaderEnvironment& environment,
                                       FirmwareObserver observer)
    : m_job(std::move(job)), m_environment(environment), m_observer(std::move(observer)) {}

void FirmwareDispatcher::RequestStop() {
  m_stop = true;
  m_slots.Wake();
}

int FirmwareDispatcher::Run() {
  std::vector<std::thread> workers;
  const int count = static_cast<int>(m_job.rows.size());
  int nNextPos = 0;
  for (; nNextPos < count && !m_stop; ++nNextPos) {
    const int row = m_job.rows[nNextPos];
    PhoneTable& phoneTable = *m_job.phoneTable;
    if (SkipsFirmwareUpdate(phoneTable.Cell(row, col::kUpdateFirmware))) {
      const std::string time = FormatLocalTime(kReportTimeFormat);
      phoneTable.SetCell(row, 0, kFirmwareSkipText);
      phoneTable.SetCell(row, 1, time);
      if (m_observer.onDone) m_observer.onDone(nNextPos, row, kFirmwareSkipText, time);
      continue;
    }
    // Woken by each loader's end (and by a stop), not by a timer: a free place is taken at once.
    m_slots.WaitForRoom(m_job.loaderMax, [this] { return m_stop.load(); });
    if (m_stop) break;
    m_slots.CountStart();
    workers.emplace_back([this, position = nNextPos, row] { UpdateOnePhone(position, row); });
    std::this_thread::sleep_for(kStartSpacing);
  }
  m_slots.WaitForNone();
  for (std::thread& worker : workers) worker.join();
  return nNextPos;
}

void FirmwareDispatcher::UpdateOnePhone(int position, int row) {
  const int slot = m_slots.Claim();
  PhoneTable& phoneTable = *m_job.phoneTable;
  phoneTable.SetCell(row, 0, kFirmwareUpdatingText);
  phoneTable.SetCell(row, 1, FormatLocalTime(kReportTimeFormat));
  if (m_observer.onStarted) m_observer.onStarted(position, row);

  const std::string status = RunLoader(row, phoneTable.Cell(row, col::kIpAddress), slot);
  const std::string time = FormatLocalTime(kReportTimeFormat);
  phoneTable.SetCell(row, 0, status);
  phoneTable.SetCell(row, 1, time);
  if (m_observer.onDone) m_observer.onDone(position, row, status, time);
  m_slots.Release(slot);
}

std::string FirmwareDispatcher::RunLoader(int row, const std::string& address, int slot) {
  // A tab would split the loader's line into other fields than those meant: the phone is never
  // reached, and the loader would have said so for an address it cannot use.
  if (address.find('\t') != std::string::npos) return kCannotConnectText;
  const std::string line =
      BuildLoaderCommandLine(address, row, m_job.firmwarePath, m_job.loaderMax, slot);
  // What an earlier loader of this row left must never read as this loader's outcome.
  Registry::DeleteValue(m_job.stateLogKey, StateLogValueName(row));
  const pid_t pid = SpawnLoader(m_job.loaderPath, line, m_environment);
  if (pid < 0) return kCannotStartLoaderText;
  WaitForLoader(pid);
  return StateLogText(ReadStateLog(m_job.stateLogKey, row));
}
