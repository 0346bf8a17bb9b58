// The field table against the block's layout: fields never overlap, stay inside the block,
// and together with the bytes that belong to the phone they cover every byte exactly once.
#include "push/config_block.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Bytes the tool never writes, under any choice of parts (first, last).
const std::vector<std::pair<int, int>> kPhoneOwned = {
    {0, 5},     {10, 13},   {31, 31},   {40, 41},   {48, 50},     {53, 58},
    {63, 70},   {72, 102},  {104, 109}, {174, 239}, {242, 243},   {246, 250},
    {252, 349}, {351, 351}, {359, 383}, {456, 511}, {3712, 6143}, {6784, 8191},
};

TEST(ConfigBlock, FieldsAndPhoneBytesCoverTheBlockExactlyOnce) {
  std::vector<int> owners(kConfigBlockSize, 0);
  for (const BlockField& field : kBlockFields) {
    ASSERT_LE(field.offset + field.width, kConfigBlockSize) << field.name;
    for (std::size_t i = field.offset; i < field.offset + field.width; ++i) ++owners[i];
  }
  for (const auto& [first, last] : kPhoneOwned) {
    for (int i = first; i <= last; ++i) ++owners[i];
  }
  for (std::size_t i = 0; i < kConfigBlockSize; ++i) EXPECT_EQ(owners[i], 1) << "byte " << i;
}

}  // namespace
