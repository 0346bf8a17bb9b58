/*
 * Holds the chosen image path and whether OK is allowed, and checks the thread count the user
 * typed. Both ways of giving an image end in Choose, which saves the path in the profile and
 * enables OK. OnButtonOk stores the count after all checks have passed, so a refused entry leaves
 * the earlier one in place.
 */
#include "firmware/firmware_options.h"

#include <cctype>
#include <climits>
#include <filesystem>

#include "firmware/firmware_state.h"
#include "platform/registry.h"
#include "platform/ui_host.h"

// Takes blanks, one optional sign, digits and blanks, and nothing else: " -7 " gives -7, while "",
// "+" and "5x" give nothing.
std::optional<int> IntegerFieldValue(const std::string& text) {
  std::size_t i = 0;
  auto blank = [&] { return i < text.size() && (text[i] == ' ' || text[i] == '\t'); };
  while (blank()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked at each digit, so a long input cannot overflow value. The extra 1 lets 2147483648
    // through for "-2147483648"; without a minus sign the last range check refuses it.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (i == digitsStart) return std::nullopt;
  while (blank()) ++i;
  if (i != text.size()) return std::nullopt;
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<int>(value);
}

std::string FirmwareOptions::ProposedFirmwareFile() {
  return Profile::GetString("ProgramUpdate", "SrcName", kFirmwareDefaultName);
}

void FirmwareOptions::OnFirmwareChosen(const std::optional<std::string>& chosen) {
  // A cancelled chooser also drops an earlier choice, but leaves the profile's path as the next
  // proposal.
  okEnabled_ = false;
  if (!chosen) {
    firmwarePath_.clear();
    return;
  }
  Choose(*chosen);
}

void FirmwareOptions::TakeFirmwarePath(const std::string& path) {
  std::error_code ec;
  // The saved path must still lead to the image when a later run starts in another folder.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  Choose(ec ? path : absolute.string());
}

void FirmwareOptions::Choose(const std::string& path) {
  Profile::WriteString("ProgramUpdate", "SrcName", path);
  firmwarePath_ = path;
  okEnabled_ = true;
}

bool FirmwareOptions::OnButtonOk(const std::string& updateThreadsText) {
  if (!okEnabled_) return false;  // OK is grayed until an image was chosen
  const std::optional<int> value = IntegerFieldValue(updateThreadsText);
  if (!value) {
    ui_.ShowMessage("Please enter an integer.", MessageStyle::kError);
    return false;
  }
  if (*value < 1 || *value > kLoaderMaxLimit) {
    ui_.ShowMessage("Please enter an integer between 1 and 20.", MessageStyle::kError);
    return false;
  }
  nUpdateThreads = *value;
  return true;
}
