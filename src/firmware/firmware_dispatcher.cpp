#include "firmware/firmware_dispatcher.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "config/item_table.h"
#include "config/phone_table.h"
#include "firmware/firmware_bound.h"
#include "firmware/firmware_texts.h"
#include "firmware/loader_process.h"
#include "loader/loader_command_line.h"
#include "loader/state_log.h"
#include "platform/phone_lock.h"
#include "platform/registry.h"
#include "platform/time_format.h"

namespace {
constexpr auto kStartSpacing = std::chrono::milliseconds(50);
constexpr std::size_t kStateLogBufferSize = 100;

// The bound for the image at path as it is now (the run checked it before it started); a file
// that has gone since gets the bound of an empty image, and its loaders say they cannot open it.
int ImageBoundMs(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return FirmwarePhoneBoundMs(error ? 0 : size);
}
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
    : job_(std::move(job)),
      phoneBoundMs_(job_.phoneBoundMs > 0 ? job_.phoneBoundMs : ImageBoundMs(job_.firmwarePath)),
      environment_(environment),
      observer_(std::move(observer)) {}

void FirmwareDispatcher::RequestStop() {
  stop_ = true;
  slots_.Wake();
}

int FirmwareDispatcher::Run() {
  std::vector<std::thread> workers;
  const int count = static_cast<int>(job_.rows.size());
  int nNextPos = 0;
  for (; nNextPos < count && !stop_; ++nNextPos) {
    const int row = job_.rows[nNextPos];
    PhoneTable& phoneTable = *job_.phoneTable;
    if (SkipsFirmwareUpdate(phoneTable.Cell(row, col::kUpdateFirmware))) {
      const std::string time = FormatLocalTime(kReportTimeFormat);
      phoneTable.SetCell(row, 0, kFirmwareSkipText);
      phoneTable.SetCell(row, 1, time);
      if (observer_.onDone) observer_.onDone(nNextPos, row, kFirmwareSkipText, time);
      continue;
    }
    // Woken by each loader's end (and by a stop), not by a timer: a free place is taken at once.
    slots_.WaitForRoom(job_.loaderMax, [this] { return stop_.load(); });
    if (stop_) break;
    slots_.CountStart();
    workers.emplace_back([this, position = nNextPos, row] { UpdateOnePhone(position, row); });
    std::this_thread::sleep_for(kStartSpacing);
  }
  slots_.WaitForNone();
  for (std::thread& worker : workers) worker.join();
  return nNextPos;
}

void FirmwareDispatcher::UpdateOnePhone(int position, int row) {
  const int slot = slots_.Claim();
  PhoneTable& phoneTable = *job_.phoneTable;
  phoneTable.SetCell(row, 0, kFirmwareUpdatingText);
  phoneTable.SetCell(row, 1, FormatLocalTime(kReportTimeFormat));
  if (observer_.onStarted) observer_.onStarted(position, row);

  const std::string status = RunLoader(row, phoneTable.Cell(row, col::kIpAddress), slot);
  const std::string time = FormatLocalTime(kReportTimeFormat);
  phoneTable.SetCell(row, 0, status);
  phoneTable.SetCell(row, 1, time);
  if (observer_.onDone) observer_.onDone(position, row, status, time);
  slots_.Release(slot);
}

std::string FirmwareDispatcher::RunLoader(int row, const std::string& address, int slot) {
  // A tab would split the loader's line into other fields than those meant: the phone is never
  // reached, and the loader would have said so for an address it cannot use.
  if (address.find('\t') != std::string::npos) return kCannotConnectText;
  // One phone, one run: a push, a restore or another firmware run of this user (any process)
  // that is at the phone has it to itself until it is done; this loader waits for it at most
  // its own bound, and holds the phone from its start to its end.
  PhoneLock lock;
  if (!lock.Acquire(address, phoneBoundMs_, [this] { return stop_.load(); }))
    return errno == EWOULDBLOCK ? kPhoneBusyText : kPhoneLockFailedText;
  const std::string line =
      BuildLoaderCommandLine(address, row, job_.firmwarePath, job_.loaderMax, slot);
  // What an earlier loader of this row left must never read as this loader's outcome.
  Registry::DeleteValue(job_.stateLogKey, StateLogValueName(row));
  const pid_t pid = SpawnLoader(job_.loaderPath, line, environment_);
  if (pid < 0) return kCannotStartLoaderText;
  // However the phone answers, and even when the loader itself is stuck, the phone ends here.
  if (!WaitForLoader(pid, phoneBoundMs_))
    return kLoaderOverranPrefix + FirmwareBoundText(phoneBoundMs_);
  return StateLogText(ReadStateLog(job_.stateLogKey, row));
}
