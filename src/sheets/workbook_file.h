// The temporary file a workbook is written into and the step that gives it its name. One
// thread.
#pragma once
#include <string>

#include "sheets/workbook_writer.h"

class TemporaryWorkbookFile {
 public:
  // Creates an empty file beside path; Ok() false (with the reason) when it cannot.
  explicit TemporaryWorkbookFile(const std::string& path, std::string& error);
  ~TemporaryWorkbookFile();  // removes the file unless it was placed
  TemporaryWorkbookFile(const TemporaryWorkbookFile&) = delete;
  TemporaryWorkbookFile& operator=(const TemporaryWorkbookFile&) = delete;

  bool Ok() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }
  // Gives the written file its final name (see PlaceFile).
  bool Place(PlaceFile place, std::string& error);

 private:
  std::string target_;
  std::string name_;
};
