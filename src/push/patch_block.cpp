/*
 * Overwrites only the chosen parts of a block in place, so the rest stays as read, and turns a
 * refused column into words.
 */
#include "push/patch_block.h"

#include <cstring>

#include "config/item_table.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"

bool PatchConfigBlock(std::uint8_t* block, const PhoneTable::Row& row, const PushState& push,
                      int* refusedColumn) {
  // With the configuration part off the encoder never runs, so the caller's column is set here.
  if (refusedColumn != nullptr) *refusedColumn = -1;
  if (push.bUpdateConfig && !EncodeConfigRow(block, row, refusedColumn)) return false;
  if (push.bUpdatePhoneBook) {
    std::memcpy(block + block::kPhonebookTable.offset, push.byPhoneBookBuffer.data(),
                block::kPhonebookTable.width);
    block[block::kPhonebookCount.offset] = static_cast<std::uint8_t>(push.nPhoneBookCount & 0xFF);
  }
  if (push.bUpdateFdb) {
    std::memcpy(block + block::kFdbTable.offset, push.byFdbBuffer.data(), block::kFdbTable.width);
  }
  return true;
}

std::string EncoderRefusalReason(int refusedColumn) {
  if (refusedColumn < 0 || refusedColumn >= kItemCount) return "the row refused by the encoder";
  // Columns count from 0 and items from 1: column 17 is reported as item 18.
  return "the row's item " + std::to_string(refusedColumn + 1) + " (" +
         kItems[refusedColumn].title + ") refused by the encoder";
}
