// A phone's phone book and FDB written as an address file and loaded back through the Update
// Setting Option dialog's logic: the buffers a push would send are the phone's regions byte for
// byte; regions no address file can give back are named.
#include "push/block_address_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "push/config_block.h"
#include "push/update_setting_options.h"
#include "push_test_env.h"
#include "support/scripted_ui_host.h"

namespace {

using Block = std::vector<std::uint8_t>;

// Entry k counts from 0. It is zeroed first, so a shorter text leaves nothing of the one it
// replaces, and each text is cut to 16 bytes; one of exactly 16 gets no zero after it. The meaning
// of first depends on the region: address for the FDB, number for the phone book.
void PutEntry(Block& b, const BlockField& region, int k, std::string first, std::string second) {
  std::uint8_t* entry = &b[region.offset + block::kEntrySize * k];
  std::memset(entry, 0, block::kEntrySize);
  std::memcpy(entry, first.data(), std::min<std::size_t>(first.size(), 16));
  std::memcpy(entry + block::kEntryTextSize, second.data(),
              std::min<std::size_t>(second.size(), 16));
}

// FDB entries: address, number; phone-book entries: number, name.
Block Regions(const std::vector<std::pair<std::string, std::string>>& fdb,
              const std::vector<std::pair<std::string, std::string>>& book) {
  // Bytes outside the address regions hold 0x77, so code that read past a region would meet data
  // instead of zeros. The two tables are then cleared, because unused entries are zero.
  Block b(kConfigBlockSize, 0x77);
  std::memset(&b[block::kFdbTable.offset], 0, block::kFdbTable.width);
  std::memset(&b[block::kPhonebookTable.offset], 0, block::kPhonebookTable.width);
  for (std::size_t k = 0; k < fdb.size(); ++k)
    PutEntry(b, block::kFdbTable, static_cast<int>(k), fdb[k].first, fdb[k].second);
  for (std::size_t k = 0; k < book.size(); ++k)
    PutEntry(b, block::kPhonebookTable, static_cast<int>(k), book[k].first, book[k].second);
  // The count is a byte of its own, apart from the table, and must agree with the entries; one of
  // the cases below breaks just that.
  b[block::kPhonebookCount.offset] = static_cast<std::uint8_t>(book.size());
  return b;
}

// The way back from text to regions: the file is loaded as a user would load it, and the result is
// read from session_, which outlives the options object made for the load.
class BlockAddressFileTest : public PushTestEnv {
 protected:
  // Loads text as the dialog does; the block a push of both parts would make of the phone's.
  Block Loaded(const std::string& text, const Block& phone) {
    const std::string path = (dir_ / "pulled-address.csv").string();
    WriteBinaryFile(path, text);
    UpdateSettingOptions options(ui_, session_, session_);
    options.LoadAddressFile(path);
    // Starts from the phone's own block, so that the three address regions are the parts that come
    // from the load. session_ is shared by all cases of a test: a load that failed would leave the
    // entries of the case before, and the comparison would show it.
    Block pushed = phone;
    std::memcpy(&pushed[block::kFdbTable.offset], session_.byFdbBuffer.data(),
                block::kFdbTable.width);
    std::memcpy(&pushed[block::kPhonebookTable.offset], session_.byPhoneBookBuffer.data(),
                block::kPhonebookTable.width);
    pushed[block::kPhonebookCount.offset] = static_cast<std::uint8_t>(session_.nPhoneBookCount);
    return pushed;
  }
  ScriptedUiHost ui_;
};

TEST_F(BlockAddressFileTest, LoadsBackIntoTheSameRegions) {
  // Both parts filled to the loader's limits, 100 FDB entries and 20 phone-book entries, so the
  // tables have no zero entry at their end.
  std::vector<std::pair<std::string, std::string>> fullFdb, fullBook;
  for (int k = 0; k < 100; ++k)
    fullFdb.push_back({"192.168.1." + std::to_string(k + 1), std::to_string(5000 + k)});
  for (int k = 0; k < 20; ++k)
    fullBook.push_back({std::to_string(7000 + k), "Name " + std::to_string(k)});
  const Block cases[] = {
      Regions({}, {}),
      Regions({{"192.168.1.1", "1002"}, {"192.168.1.2", "1003"}, {"192.168.1.3", "1004"}},
              {{"1234", "Tanaka"}, {"1357", "Suzuki"}, {"2468", "Sato"}}),
      // More FDB entries than phone-book entries, and the other way round.
      Regions({{"10.0.0.1", "1"}, {"10.0.0.2", "2"}}, {}),
      Regions({}, {{"1", "A"}, {"2", "b.c@d*e#f"}, {"3", "\xB6\xC0\xB6\xC5"}}),
      // Texts of 16 bytes have no end in the block.
      Regions({{"192.168.100.100", "1234567890123456"}},
              {{"1234567890123456", "ABCDEFGHIJKLMNOP"}}),
      Regions(fullFdb, fullBook),
  };
  // Writing must report no problem, and loading the text must give the same count and tables. The
  // text is put in the trace because it shows at once which line went wrong.
  for (const Block& phone : cases) {
    const BlockAddressFile file = AddressFileOfBlock(phone.data());
    SCOPED_TRACE(file.text);
    EXPECT_EQ(file.problem, "");
    EXPECT_TRUE(SameAddressRegions(Loaded(file.text, phone).data(), phone.data()));
  }
  // The exact layout is fixed once: FDB entries all go in the first column pair, one per line,
  // which keeps their order when the loader groups by pair. Each line also carries the phone-book
  // entry of the same index, and the columns swap the order used in the block.
  EXPECT_EQ(AddressFileOfBlock(cases[1].data()).text,
            "VoIP_FDB,,,,,,,,,,,ADDRESS,\n"
            "Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,"
            "IPaddress,,Name,Phone#\n"
            "1002,192.168.1.1,,,,,,,,,,Tanaka,1234\n"
            "1003,192.168.1.2,,,,,,,,,,Suzuki,1357\n"
            "1004,192.168.1.3,,,,,,,,,,Sato,2468\n");
}

// Two kinds of problem are told apart. A gap, a missing half or stray bytes name the entry,
// counted from 1, and a wrong count gives both numbers. Texts that could be written but would be
// refused or misread on loading share one general message.
TEST_F(BlockAddressFileTest, NamesRegionsNoAddressFileGivesBack) {
  struct Case {
    const char* what;
    std::function<void(Block&)> bend;
    std::string problem;
  };
  // Each case damages one thing in a good block of two entries per part. The stray byte is at 22
  // in the second phone-book entry: its name starts at 16 and Sato ends before 20, so the x lies
  // beyond the zero that ends the text.
  const Case cases[] = {
      {"a gap in the FDB",
       [](Block& b) { std::memset(&b[block::kFdbTable.offset], 0, block::kEntrySize); },
       "FDB entry 1 cannot be written in an address file"},
      {"an FDB address without a number",
       [](Block& b) { PutEntry(b, block::kFdbTable, 1, "192.168.1.2", ""); },
       "FDB entry 2 cannot be written in an address file"},
      {"bytes after a text's end",
       [](Block& b) { b[block::kPhonebookTable.offset + block::kEntrySize + 22] = 'x'; },
       "phone book entry 2 cannot be written in an address file"},
      {"a count that is not the entries'", [](Block& b) { b[block::kPhonebookCount.offset] = 5; },
       "the phone book's count (5) is not its number of entries (2)"},
      {"a name the reader refuses",
       [](Block& b) { PutEntry(b, block::kPhonebookTable, 0, "1234", "Ta_naka"); },
       "the phone book or FDB holds an entry an address file cannot hold"},
      {"a comma in a name",
       [](Block& b) { PutEntry(b, block::kPhonebookTable, 0, "1234", "Ta,naka"); },
       "the phone book or FDB holds an entry an address file cannot hold"},
      {"a name the reader takes for a header",
       [](Block& b) { PutEntry(b, block::kPhonebookTable, 0, "1234", "Phone#1"); },
       "the phone book or FDB holds an entry an address file cannot hold"},
      {"an FDB address the reader refuses",
       [](Block& b) { PutEntry(b, block::kFdbTable, 0, "127.0.0.1", "1002"); },
       "the phone book or FDB holds an entry an address file cannot hold"},
  };
  const Block good = Regions({{"192.168.1.1", "1002"}, {"192.168.1.2", "1003"}},
                             {{"1234", "Tanaka"}, {"1357", "Sato"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that the damage of one does not reach the next.
    Block phone = good;
    c.bend(phone);
    EXPECT_EQ(AddressFileOfBlock(phone.data()).problem, c.problem);
  }
}

TEST(SameAddressRegions, ComparesCountAndBothRegionsOnly) {
  const Block a = Regions({{"10.0.0.1", "1"}}, {{"1", "A"}});
  Block b = a;
  b[block::kIpAddress.offset] ^= 1;  // settings are not the regions
  EXPECT_TRUE(SameAddressRegions(a.data(), b.data()));
  // The count and the last byte of each table: 20 entries of 32 bytes end at 639 and 100 entries
  // at 3199. A comparison that stopped one byte short would miss them.
  for (std::size_t at : {block::kPhonebookCount.offset, block::kPhonebookTable.offset + 639,
                         block::kFdbTable.offset + 3199}) {
    Block c = a;
    // Flipping a single bit is the smallest difference, and it changes the byte whatever value it
    // had.
    c[at] ^= 1;
    EXPECT_FALSE(SameAddressRegions(a.data(), c.data())) << at;
  }
}

}  // namespace
