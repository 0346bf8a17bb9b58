// The phone exchange: "sh" read requests, 128-byte chunks, the commit byte, the log entries.
#include "push/phone_exchange.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "config/file_encoding.h"
#include "link/rj45_thread.h"
#include "platform/text_file.h"
#include "platform/time_format.h"
#include "platform/ui_host.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"
#include "push/push_state.h"

namespace {

// Each request is answered by the next 128 bytes of the block. The link copies the bytes when
// it takes the message, so they must outlive the wait: they are static.
constexpr std::uint8_t kReadRequest[2] = {0x73, 0x68};  // "sh"
constexpr WPARAM kCommitCommand = 0x80;

LPARAM AsLParam(const void* pointer) { return reinterpret_cast<LPARAM>(pointer); }

}  // namespace

bool PhoneExchange::OpenLink() {
  if (m_pLinkThread != nullptr) return false;
  m_pLinkThread = CRj45Thread::Start(m_peer);
  // A thread that never started will never signal hLinkClosed: nothing to wait for.
  if (m_pLinkThread == nullptr) return false;
  if (hLinkReply->Wait(m_timeouts.connectMs)) return true;
  CloseLink();
  return false;
}

void PhoneExchange::CloseLink() {
  if (m_pLinkThread == nullptr) return;
  m_pLinkThread->PostThreadMessage(WM_RJ45_HANGUP, 0, 0);
  hLinkClosed->Wait(Event::kInfinite);
  m_pLinkThread = nullptr;
}

bool PhoneExchange::WaitForReply() {
  if (hLinkReply->Wait(m_timeouts.replyMs)) return true;
  Say("tcp connection failed", MessageStyle::kPlain);
  CloseLink();
  return false;
}

bool PhoneExchange::ReadConfigBlock(std::uint8_t* block) {
  if (!OpenLink()) return false;
  // The link is told the buffer's size, so it can never write past the block.
  m_pLinkThread->PostThreadMessage(WM_RJ45_CAPTURE, kConfigBlockSize, AsLParam(block));
  for (std::size_t i = 0; i < kConfigChunkCount; ++i) {
    m_pLinkThread->PostThreadMessage(WM_RJ45_SEND, sizeof kReadRequest, AsLParam(kReadRequest));
    if (!WaitForReply()) return false;
  }
  m_pLinkThread->PostThreadMessage(WM_RJ45_CAPTURE, 0, 0);
  CloseLink();
  return true;
}

bool PhoneExchange::WriteConfigBlock(const std::uint8_t* block) {
  if (!OpenLink()) return false;
  for (std::size_t offset = 0; offset < kConfigBlockSize; offset += kConfigChunkSize) {
    m_pLinkThread->PostThreadMessage(WM_RJ45_SEND, kConfigChunkSize, AsLParam(block + offset));
    if (!WaitForReply()) return false;
  }
  m_pLinkThread->PostThreadMessage(WM_RJ45_COMMAND, kCommitCommand, 0);
  if (!WaitForReply()) return false;
  CloseLink();
  return true;
}

int PhoneExchange::UpdatePhoneSetting(int row, const LinkPeer& peer) {
  m_peer = peer;
  // The phone's name as the update log is written (the configuration file's encoding).
  const std::string name = TextToWrite(phoneTable.Cell(row, col::kMac));
  const std::string stamp = FormatLocalTime(kReportTimeFormat);
  std::vector<std::uint8_t> block(kConfigBlockSize, 0);

  TextFileWriter log;
  if (!log.Open(strLogFilePath, TextFileWriter::kAppendExisting)) {
    Say("Open " + strLogFileName + " file error!", MessageStyle::kError);
    return kExchangeLogError;
  }
  if (!ReadConfigBlock(block.data())) {
    log.Write(stamp + "\nERROR: Phone(" + name + ") TCP/IP connect error!\n\n");
    return kExchangeLinkError;
  }
  if (bUpdateConfig && !EncodeConfigBlock(block.data(), row)) {
    log.Write(stamp + "\nERROR: Phone(" + name + ") config error!\n\n");
    return kExchangeConfigError;
  }
  if (bUpdatePhoneBook) {
    std::memcpy(block.data() + block::kPhonebookTable.offset, byPhoneBookBuffer.data(),
                block::kPhonebookTable.width);
    block[block::kPhonebookCount.offset] = static_cast<std::uint8_t>(nPhoneBookCount & 0xFF);
  }
  if (bUpdateFdb) {
    std::memcpy(block.data() + block::kFdbTable.offset, byFdbBuffer.data(), block::kFdbTable.width);
  }
  if (!bUpdateConfig && !bUpdatePhoneBook && !bUpdateFdb) return kExchangeNothingToDo;

  if (!WriteConfigBlock(block.data())) {
    log.Write(stamp + "\nERROR: Phone(" + name + ") TCP/IP write error!\n\n");
    return kExchangeLinkError;
  }
  if (bUpdateConfig) log.Write(stamp + "\nPhone(" + name + ") config update success!\n\n");
  if (bUpdatePhoneBook) {
    log.Write(stamp + "\nPhone(" + name + ") internal phonebook update success!\n\n");
  }
  if (bUpdateFdb) log.Write(stamp + "\nPhone(" + name + ") FDB update success!\n\n");
  return kExchangeSuccess;
}

void PhoneExchange::Say(const std::string& text, MessageStyle style) {
  if (m_pHost != nullptr) m_pHost->ShowMessage(text, style);
}

PhoneExchange& ProcessPhoneExchange() {
  static PhoneExchange exchange;
  return exchange;
}

int UpdatePhoneSetting(int row, const LinkPeer& peer) {
  return ProcessPhoneExchange().UpdatePhoneSetting(row, peer);
}
