// Reading the item texts back out of a phone record's shared buffer.
#include "config/phone_record.h"

std::array<std::string_view, kItemCount> PhoneRecord::Items() const {
  std::array<std::string_view, kItemCount> items{};
  std::string_view rest(fields);
  for (auto& item : items) {
    std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) break;
    item = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  return items;
}
