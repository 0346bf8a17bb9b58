/*
 * Assembles the question texts from shared pieces, so both questions count and list phones the
 * same way. The functions only return text; showing it and acting on the answer is the caller's
 * part.
 */
#include "window/run_confirmations.h"

#include <cstdio>

namespace {
std::string PhoneCount(std::size_t phones) {
  return std::to_string(phones) + (phones == 1 ? " phone" : " phones");
}

std::string ListedPhones(const std::vector<ConfirmPhone>& phones) {
  std::string lines;
  std::size_t named = 0;
  for (const ConfirmPhone& phone : phones) {
    if (named++ == static_cast<std::size_t>(kConfirmPhonesNamed)) break;
    lines += "    " + (phone.mac.empty() ? std::string("(no MAC address)") : phone.mac) + "  " +
             phone.address + "\n";
  }
  // The total counts every phone, though the loop stops after ten: 12 phones give ten lines and
  // "and 2 phones more", while exactly ten give no such line.
  if (phones.size() > static_cast<std::size_t>(kConfirmPhonesNamed))
    lines += "    and " + PhoneCount(phones.size() - kConfirmPhonesNamed) + " more\n";
  return lines;
}
}  // namespace

// Units step by 1024: 1572864 bytes read "1.5 MB" and 1536 bytes round to "2 KB".
std::string SizeText(std::uintmax_t bytes) {
  char text[64];
  if (bytes >= 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  else if (bytes >= 1024)
    std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024.0);
  else
    std::snprintf(text, sizeof text, "%ju %s", bytes, bytes == 1 ? "byte" : "bytes");
  return text;
}

std::string RestoreConfirmText(const std::vector<ConfirmPhone>& phones, const std::string& folder) {
  return "Restore from Backup writes the settings stored in\n    " + folder + "\nto " +
         PhoneCount(phones.size()) + ":\n" + ListedPhones(phones) +
         "\nCompare first (Tools > Compare with Phones) if you are not sure what the phones "
         "hold now.\n\nWrite these phones now?";
}

std::string FirmwareConfirmText(const std::vector<ConfirmPhone>& phones, int skipped,
                                const std::string& imageName, std::uintmax_t imageBytes) {
  // The exact byte count stands beside the rounded size because images a few bytes apart can show
  // the same rounded figure.
  std::string text = "Update FirmWare sends\n    " + imageName + " (" + SizeText(imageBytes) +
                     ", " + std::to_string(imageBytes) + " bytes)\nto " +
                     PhoneCount(phones.size()) + ":\n" + ListedPhones(phones);
  // Nothing is subtracted from phones here, so the caller must pass it without the skipped rows
  // for both counts to be right.
  if (skipped > 0)
    text += "\n" + PhoneCount(static_cast<std::size_t>(skipped)) +
            " of the list will be skipped: \"Update firmware\" says no.\n";
  return text + "\nSend it now?";
}
