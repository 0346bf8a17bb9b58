// The XML parts of a zip package (an .xlsx or .ods file), read through libzip and parsed with
// expat as they are unpacked, so that a large sheet is never held unpacked in memory. Element and
// attribute names are handed over by their local part (without the namespace), which is what
// both workbook formats' readers need and lets strict and transitional files read alike.
// Any thread; an object is used by one thread at a time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct zip;

// What a reader of one XML part does with it; the attributes are name/value pairs as expat gives
// them (names "namespace\x01local").
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void StartElement(std::string_view name, const char** attributes) = 0;
  virtual void EndElement(std::string_view name) = 0;
  virtual void Characters(std::string_view text) = 0;
  // Set by a handler that has what it came for: the parse stops without an error.
  bool done = false;
  // Set by a handler that refuses what it read: the parse stops and this is the reason.
  std::string refusal;
};

// The value of the attribute with that local name, or nullptr.
const char* FindAttribute(const char** attributes, std::string_view localName);

// The most one part may unpack to: far beyond any fleet's sheet, and it stops a small file that
// unpacks to gigabytes.
inline constexpr std::uint64_t kMaxPartBytes = std::uint64_t{1} << 30;

class ZipPackage {
 public:
  ZipPackage() = default;
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // False (with the reason) when the file is no zip package.
  bool Open(const std::string& path, std::string& error);
  bool Has(const std::string& name) const;
  // Unpacks the part and feeds it to handler. False with the reason when the part is missing,
  // broken or not well-formed XML, or the handler refused it.
  bool Parse(const std::string& name, XmlHandler& handler, std::string& error) const;

 private:
  zip* archive_ = nullptr;
};
