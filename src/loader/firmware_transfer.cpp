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
    : job_(job), progress_(progress), timing_(std::move(timing)) {}

FirmwareTransfer::~FirmwareTransfer() { Hangup(); }

TransferOutcome FirmwareTransfer::Run() {
  if (!LoadImage()) return TransferOutcome::kCannotOpenFile;
  // A loop that cannot be made leaves no link to open: the connect fails as for a dead phone.
  if (!loop_) loop_ = std::make_unique<EventLoop>(EventLoop::Driven::kByCaller);
  TransferOutcome outcome = TransferOutcome::kFinished;
  if (SendImage(&outcome)) outcome = Probe();
  image_.clear();
  image_.shrink_to_fit();
  return outcome;
}

bool FirmwareTransfer::LoadImage() {
  for (int tries = 0;; ++tries) {
    if (auto bytes = ReadImageFile(job_.firmwarePath)) {
      image_ = std::move(*bytes);
      image_.resize(PaddedImageSize(image_.size()), kFirmwarePadding);
      return true;
    }
    if (tries >= timing_.openRetries) return false;
    Pause(timing_.openRetryPauseMs);
  }
}

bool FirmwareTransfer::SendImage(TransferOutcome* failure) {
  if (!Connect(timing_.connectMs)) {
    *failure = TransferOutcome::kCannotConnect;
    Hangup();
    return false;
  }

  // Without its window the transfer goes on all the same.
  NoTransferProgress noWindow;
  TransferProgress& progress = progress_.Create() ? progress_ : noWindow;
  progress.SetTitle("Wait[" + job_.addressText + "]...");
  progress.Place(job_.loaderCount, job_.slot);
  progress.SetStep(static_cast<int>(kFirmwareBlockSize));
  progress.SetRange(0, static_cast<int>(image_.size()));
  if (!SendBlocks(progress)) {
    *failure = TransferOutcome::kConnectionFailed;
    progress.Destroy();
    Hangup();
    return false;
  }
  progress.Destroy();

  linkThread_->Command(kFirmwareEndCommand);
  if (!WaitReply(timing_.ackMs)) {
    *failure = TransferOutcome::kConnectionFailed;
    Hangup();
    return false;
  }
  Hangup();
  return true;
}

// One block in flight: each waits for its acknowledgement, and stays untouched until then.
bool FirmwareTransfer::SendBlocks(TransferProgress& progress) {
  for (std::size_t offset = 0; offset < image_.size(); offset += kFirmwareBlockSize) {
    progress.SetText("Loading data " + std::to_string(offset));
    linkThread_->Send(image_.data() + offset, kFirmwareBlockSize);
    if (!WaitReply(timing_.ackMs)) return false;
    progress.Step();
  }
  return true;
}

// A phone that took the image restarts and accepts no connection for a while; one that
// accepts the probe did not take the image as a firmware update. Nothing is sent on it. A
// refusal ends the probe at once: that is the restart it waits for.
TransferOutcome FirmwareTransfer::Probe() {
  Pause(timing_.probePauseMs);
  const bool accepted = Connect(timing_.probeMs);
  Hangup();
  return accepted ? TransferOutcome::kInvalidUpdateMethod : TransferOutcome::kFinished;
}

bool FirmwareTransfer::Connect(int timeoutMs) {
  linkThread_ = OpenLoaderLink(*loop_, job_.address, linkEvents_);
  return linkThread_ != nullptr && WaitReply(timeoutMs) &&
         linkEvents_.connectError == ConnectError::kNone;
}

// The link is freed on the loop once it has closed its connection, and then signals its
// closed event: the wait needs no limit.
void FirmwareTransfer::Hangup() {
  if (linkThread_ == nullptr) return;
  linkThread_->Hangup();
  loop_->RunUntil([this] { return linkEvents_.closed.IsSet(); }, Event::kInfinite);
  linkEvents_.closed.Reset();
  linkThread_ = nullptr;
}

// Serves the loop until the reply comes or the time is up; the reply is then consumed.
bool FirmwareTransfer::WaitReply(int timeoutMs) {
  return loop_->RunUntil([this] { return linkEvents_.reply.IsSet(); }, timeoutMs) &&
         linkEvents_.reply.Wait(0);
}

void FirmwareTransfer::Pause(int ms) {
  if (timing_.pause)
    timing_.pause(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
