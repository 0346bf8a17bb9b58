#include "push/patch_block.h"

#include <cstring>

#include "config/item_table.h"
#include "push/config_block.h"
#include "push/encode_config_block.h"
#include "push/push_state.h"

UpdateParts ChosenParts() { return {bUpdateConfig, bUpdatePhoneBook, bUpdateFdb}; }

bool PatchConfigBlock(std::uint8_t* block, int row, const UpdateParts& parts, int* refusedColumn) {
  if (refusedColumn != nullptr) *refusedColumn = -1;
  if (parts.config && !EncodeConfigBlock(block, row, refusedColumn)) return false;
  if (parts.phoneBook) {
    std::memcpy(block + block::kPhonebookTable.offset, byPhoneBookBuffer.data(),
                block::kPhonebookTable.width);
    block[block::kPhonebookCount.offset] = static_cast<std::uint8_t>(nPhoneBookCount & 0xFF);
  }
  if (parts.fdb) {
    std::memcpy(block + block::kFdbTable.offset, byFdbBuffer.data(), block::kFdbTable.width);
  }
  return true;
}

std::string EncoderRefusalReason(int refusedColumn) {
  if (refusedColumn < 0 || refusedColumn >= kItemCount) return "the row refused by the encoder";
  return "the row's item " + std::to_string(refusedColumn + 1) + " (" +
         kItems[refusedColumn].title + ") refused by the encoder";
}
