#include "loader/firmware_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "link/event_loop.h"
#include "link/rj45_thread.h"
#include "loader/loader_link.h"
#include "loader/transfer_progress.h"
#include "platform/input_file.h"

namespace {

// The whole file, or nothing when it cannot be opened or read to its end (a directory, a read
// error): a part of an image must never be sent as if it were all of it.
std::optional<std::vector<std::uint8_t>> ReadImageFile(const std::string& path) {
  // A FIFO or a device is never read, and no image larger than any phone takes.
  const int fd = OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > kMaxFirmwareImageSize) {
      close(fd);
      return std::nullopt;
    }
  }
  close(fd);
  return bytes;
}

}  // namespace

const char* TransferOutcomeText(TransferOutcome outcome) {
  switch (outcome) {
    case TransferOutcome::kFinished:
      return "Transfer firmware finished!";
    case TransferOutcome::kInvalidUpdateMethod:
      return "Invalid update method";
    case TransferOutcome::kCannotConnect:
      return "Can not connect to IP phone";
    case TransferOutcome::kConnectionFailed:
      return "Tcp connection failed";
    case TransferOutcome::kCannotOpenFile:
      return "Can not open update firmware file";
  }
  return "Tcp connection failed";
}

std::size_t PaddedImageSize(std::size_t length) {
  return (length + kFirmwareImageUnit - 1) / kFirmwareImageUnit * kFirmwareImageUnit;
}

FirmwareTransfer::FirmwareTransfer(const LoaderCommandLine& job, TransferProgress& progress,
                                   TransferTiming timing)
    : m_job(job), m_progress(progress), m_timing(std::move(timing)) {}

FirmwareTransfer::~FirmwareTransfer() { Hangup(); }

TransferOutcome FirmwareTransfer::Run() {
  if (!LoadImage()) return TransferOutcome::kCannotOpenFile;
  // A loop that cannot be made leaves no link to open: the connect fails as for a dead phone.
  if (!m_loop) m_loop = std::make_unique<EventLoop>(EventLoop::Driven::kByCaller);
  TransferOutcome outcome = TransferOutcome::kFinished;
  if (SendImage(&outcome)) outcome = Probe();
  m_image.clear();
  m_image.shrink_to_fit();
  return outcome;
}

bool FirmwareTransfer::LoadImage() {
  for (int tries = 0;; ++tries) {
    if (auto bytes = ReadImageFile(m_job.firmwarePath)) {
      m_image = std::move(*bytes);
      m_image.resize(PaddedImageSize(m_image.size()), kFirmwarePadding);
      return true;
    }
    if (tries >= m_timing.openRetries) return false;
    Pause(m_timing.openRetryPauseMs);
  }
}

bool FirmwareTransfer::SendImage(TransferOutcome* failure) {
  if (!Connect(m_timing.connectMs)) {
    *failure = TransferOutcome::kCannotConnect;
    Hangup();
    return false;
  }

  // Without its window the transfer goes on all the same.
  NoTransferProgress noWindow;
  TransferProgress& progress = m_progress.Create() ? m_progress : noWindow;
  progress.SetTitle("Wait[" + m_job.addressText + "]...");
  progress.Place(m_job.loaderCount, m_job.slot);
  progress.SetStep(static_cast<int>(kFirmwareBlockSize));
  progress.SetRange(0, static_cast<int>(m_image.size()));
  if (!SendBlocks(progress)) {
    *failure = TransferOutcome::kConnectionFailed;
    progress.Destroy();
    Hangup();
    return false;
  }
  progress.Destroy();

  m_pLinkThread->Command(kFirmwareEndCommand);
  if (!WaitReply(m_timing.ackMs)) {
    *failure = TransferOutcome::kConnectionFailed;
    Hangup();
    return false;
  }
  Hangup();
  return true;
}

// One block in flight: each waits for its acknowledgement, and stays untouched until then.
bool FirmwareTransfer::SendBlocks(TransferProgress& progress) {
  for (std::size_t offset = 0; offset < m_image.size(); offset += kFirmwareBlockSize) {
    progress.SetText("Loading data " + std::to_string(offset));
    m_pLinkThread->Send(m_image.data() + offset, kFirmwareBlockSize);
    if (!WaitReply(m_timing.ackMs)) return false;
    progress.Step();
  }
  return true;
}

// A phone that took the image restarts and accepts no connection for a while; one that
// accepts the probe did not take the image as a firmware update. Nothing is sent on it. A
// refusal ends the probe at once: that is the restart it waits for.
TransferOutcome FirmwareTransfer::Probe() {
  Pause(m_timing.probePauseMs);
  const bool accepted = Connect(m_timing.probeMs);
  Hangup();
  return accepted ? TransferOutcome::kInvalidUpdateMethod : TransferOutcome::kFinished;
}

bool FirmwareTransfer::Connect(int timeoutMs) {
  m_pLinkThread = OpenLoaderLink(*m_loop, m_job.address, m_linkEvents);
  return m_pLinkThread != nullptr && WaitReply(timeoutMs) &&
         m_linkEvents.connectError == ConnectError::kNone;
}

// The link is freed on the loop once it has closed its connection, and then signals its
// closed event: the wait needs no limit.
void FirmwareTransfer::Hangup() {
  if (m_pLinkThread == nullptr) return;
  m_pLinkThread->Hangup();
  m_loop->RunUntil([this] { return m_linkEvents.closed.IsSet(); }, Event::kInfinite);
  m_linkEvents.closed.Reset();
  m_pLinkThread = nullptr;
}

// Serves the loop until the reply comes or the time is up; the reply is then consumed.
bool FirmwareTransfer::WaitReply(int timeoutMs) {
  return m_loop->RunUntil([this] { return m_linkEvents.reply.IsSet(); }, timeoutMs) &&
         m_linkEvents.reply.Wait(0);
}

void FirmwareTransfer::Pause(int ms) {
  if (m_timing.pause)
    m_timing.pause(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
