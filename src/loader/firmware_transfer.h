// FirmwareTransfer: the work of one Loadmule: read the firmware image, send it to the phone in
// 128-byte blocks that the phone acknowledges one by one, end with the command 0x81, then open
// one more connection only to see whether the phone took the image (it restarts and accepts
// none for a while). Drives one link at a time through the transfer's link events. Runs on the
// loader's UI thread; every wait blocks it. The link runs on a loop of the transfer's own that
// this thread drives while it waits: the thread that sends a block is the one the
// acknowledgement wakes, as in a plain blocking client, so no wake-up crosses threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/rj45_thread.h"
#include "loader/loader_command_line.h"

class TransferProgress;

// The outcome of one phone; its text is what Telvira shows in the phone's "Update result".
enum class TransferOutcome {
  kFinished,             // sent and acknowledged, and the phone then did not accept the probe
  kInvalidUpdateMethod,  // sent and acknowledged, but the phone accepted the probe
  kCannotConnect,        // no connection within the connect wait
  kConnectionFailed,     // a block or the end command was not acknowledged in time
  kCannotOpenFile,       // the image could not be read, after the retries
};
const char* TransferOutcomeText(TransferOutcome outcome);

inline constexpr std::size_t kFirmwareBlockSize = 128;
inline constexpr unsigned kFirmwareEndCommand = 0x81;
// The phone takes images in whole units of 256 bytes; the rest of the last one is 0xFF.
inline constexpr std::size_t kFirmwareImageUnit = 256;
// The phones' flash takes images of a few MiB; 64 MiB is far above any of them and still a size
// every loader of a run can hold in memory at once (20 loaders: 1.25 GiB at most). A larger
// file is no image: it is not read.
inline constexpr std::uintmax_t kMaxFirmwareImageSize = std::uintmax_t{64} << 20;
inline constexpr std::uint8_t kFirmwarePadding = 0xFF;

// length rounded up to a multiple of kFirmwareImageUnit.
std::size_t PaddedImageSize(std::size_t length);

struct TransferTiming {
  int openRetries = 10;  // tries after the first to read the image file
  int openRetryPauseMs = 200;
  int connectMs = 2000;  // wait for the connection
  int ackMs = 10000;     // wait for each block's and the end command's acknowledgement
  int probePauseMs = 500;
  int probeMs = 4000;                 // a phone that took the image accepts no connection this long
  std::function<void(int ms)> pause;  // waits ms (a sleep unless a test sets it)
};

class FirmwareTransfer {
 public:
  // job gives the phone's address and its text, the image path, the loader count and slot.
  FirmwareTransfer(const LoaderCommandLine& job, TransferProgress& progress,
                   TransferTiming timing = {});
  ~FirmwareTransfer();  // hangs up a link that is still open
  FirmwareTransfer(const FirmwareTransfer&) = delete;
  FirmwareTransfer& operator=(const FirmwareTransfer&) = delete;

  // The whole transfer; the outcome is never anything but one of the five.
  TransferOutcome Run();

 private:
  bool LoadImage();
  // False with *failure set when the image did not get through.
  bool SendImage(TransferOutcome* failure);
  bool SendBlocks(TransferProgress& progress);
  TransferOutcome Probe();

  // True once the connection is up; false as soon as the connect failed or after timeoutMs.
  bool Connect(int timeoutMs);
  void Hangup();
  bool WaitReply(int timeoutMs);
  void Pause(int ms);

  const LoaderCommandLine job_;
  TransferProgress& progress_;
  TransferTiming timing_;
  std::vector<std::uint8_t> image_;  // padded to PaddedImageSize
  std::unique_ptr<EventLoop> loop_;  // made by Run on its thread, which drives it
  LinkEvents linkEvents_;
  CRj45Thread* linkThread_ = nullptr;
};
