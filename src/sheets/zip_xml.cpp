// Unpacking with libzip and parsing with expat; see zip_xml.h.
#include "sheets/zip_xml.h"

#include <expat.h>
#include <zip.h>

#include <memory>
#include <vector>

namespace {

// Feeds one part of a zip archive to an XmlHandler, chunk by chunk. ZipPackage::Parse unpacks into
// a small buffer and passes it to expat, whose callbacks strip the namespace from names and call
// the handler. After each call the handler's done and refusal are checked, which is how it ends
// the parse early; Parse then turns that into success or an error.
constexpr char kNamespaceSeparator = '\x01';

// Expat joins namespace and local name with the separator, a character XML 1.0 does not allow in a
// document. A name without a namespace has no separator and is returned whole.
std::string_view LocalName(const char* name) {
  std::string_view full(name);
  const std::size_t separator = full.rfind(kNamespaceSeparator);
  return separator == std::string_view::npos ? full : full.substr(separator + 1);
}

struct ParseContext {
  XmlHandler* handler;
  XML_Parser parser;
};

// A handler that is done or refuses stops the parser at once.
void StopWhenAsked(const ParseContext& context) {
  if (context.handler->done || !context.handler->refusal.empty())
    XML_StopParser(context.parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  const ParseContext& context = *static_cast<ParseContext*>(data);
  context.handler->StartElement(LocalName(name), attributes);
  StopWhenAsked(context);
}
void XMLCALL OnEnd(void* data, const XML_Char* name) {
  const ParseContext& context = *static_cast<ParseContext*>(data);
  context.handler->EndElement(LocalName(name));
  StopWhenAsked(context);
}
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  const ParseContext& context = *static_cast<ParseContext*>(data);
  // Expat's text has no terminating null, so its length must go along; one run of text may come in
  // several calls.
  context.handler->Characters(std::string_view(text, static_cast<std::size_t>(length)));
  StopWhenAsked(context);
}

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

const char* FindAttribute(const char** attributes, std::string_view localName) {
  // The list alternates names and values and ends with a null name, hence the steps of two.
  for (const char** a = attributes; a && *a; a += 2)
    if (LocalName(a[0]) == localName) return a[1];
  return nullptr;
}

ZipPackage::~ZipPackage() {
  // The archive is only read, so it is closed without writing anything back.
  if (archive_) zip_discard(archive_);
}

bool ZipPackage::Open(const std::string& path, std::string& error) {
  int code = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive_) return true;
  zip_error_t zipError;
  zip_error_init_with_code(&zipError, code);
  error = std::string("it is not a workbook (") + zip_error_strerror(&zipError) + ")";
  zip_error_fini(&zipError);
  return false;
}

bool ZipPackage::Has(const std::string& name) const {
  return archive_ && zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

bool ZipPackage::Parse(const std::string& name, XmlHandler& handler, std::string& error) const {
  std::unique_ptr<zip_file_t, ZipFileClose> file(archive_ ? zip_fopen(archive_, name.c_str(), 0)
                                                          : nullptr);
  if (!file) {
    error = "its part " + name + " is missing or cannot be unpacked";
    return false;
  }
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(
      XML_ParserCreateNS(nullptr, kNamespaceSeparator));
  if (!parser) {
    error = "out of memory";
    return false;
  }
  ParseContext context{&handler, parser.get()};
  XML_SetUserData(parser.get(), &context);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);

  std::vector<char> buffer(std::size_t{1} << 16);
  std::uint64_t total = 0;
  while (true) {
    const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
    if (n < 0) {
      error = "its part " + name + " is damaged (" + zip_file_strerror(file.get()) + ")";
      return false;
    }
    total += static_cast<std::uint64_t>(n);
    // The count is of unpacked bytes and is checked before the chunk is parsed. Exactly
    // kMaxPartBytes still passes; one byte more is refused, with the limit shown as 1024 MB.
    if (total > kMaxPartBytes) {
      error = "its part " + name + " unpacks to more than " + std::to_string(kMaxPartBytes >> 20) +
              " MB";
      return false;
    }
    // An empty read is the end of the part. It is still passed to expat as the final piece, so
    // that a document cut off in the middle is reported as an error.
    const bool last = n == 0;
    if (XML_Parse(parser.get(), buffer.data(), static_cast<int>(n), last) == XML_STATUS_ERROR) {
      // Stopping the parser from a callback also makes XML_Parse return an error, so the handler's
      // own reasons are looked at before the text is called malformed.
      if (handler.done) return true;
      if (!handler.refusal.empty()) {
        error = handler.refusal;
        return false;
      }
      error = "its part " + name + " is not well-formed XML (" +
              XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
              std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")";
      return false;
    }
    if (handler.done) return true;
    if (!handler.refusal.empty()) {
      error = handler.refusal;
      return false;
    }
    if (last) return true;
  }
}
