// The block decoder, the encoder's inverse: a phone's settings fields read back into items 4
// to 28 of a configuration file's row, each written the way the tool's templates write it
// (keywords in the templates' case, "Pass Through", "Tone3", "G.711u", the time zone as its
// number, "NULL" for no DNS or NTP server, "null" for no SIP domain, an empty cell for no SIP
// server). A row is only good when the file can say what the phone holds: it must load without
// a rejected row and pass the load's value checks, and the encoder must turn it back into the
// same settings fields, so that a push of it changes nothing. Pure; any thread.
#pragma once
#include <cstdint>
#include <string>

#include "config/phone_table.h"

struct DecodedSettings {
  // The row's 29 items as a configuration file writes them; columns 3 to 27 hold what the
  // block says, the others are empty.
  PhoneTable::Row items;
  // Empty when the items say exactly what the phone holds; otherwise why a configuration file
  // cannot (the digest password's value is never part of it).
  std::string problem;
};

// block: the phone's 8192 bytes as read.
DecodedSettings DecodeConfigBlock(const std::uint8_t* block);

// A row of the phone table (the time zone as its name) as the configuration file writes it
// (the zone as its number; a cell the table left empty stays empty).
PhoneTable::Row FileItemsOfTableRow(PhoneTable::Row row);
