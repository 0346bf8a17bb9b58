// Workbooks the tool writes (templates, converted fleets): one sheet whose every column is
// formatted as text, so a number typed into it keeps its leading zeros; the heading rows frozen;
// columns wide enough to read; and a drop-down list of the allowed values where a column has
// them. .xlsx goes through libxlsxwriter, .ods through libzip with its XML written here. Any
// thread.
#pragma once
#include <string>
#include <vector>

struct WorkbookLayout {
  std::vector<std::vector<std::string>> rows;  // the cells' texts in UTF-8, row by row
  int headingRows = 0;                         // rows kept in view when scrolling
  // For each column (by index) the values its list offers; a column without any has none.
  std::vector<std::vector<std::string>> columnLists;
};

// How a written file takes its name: replacing a file of that name (a template) or never
// (a converted fleet: an existing file is the user's).
enum class PlaceFile { kReplace, kKeepExisting };

// Writes the workbook to a temporary file in the target's folder and then gives it its name,
// so no partial file is ever left under it. False with the reason otherwise.
bool WriteXlsxFile(const std::string& path, const WorkbookLayout& layout, PlaceFile place,
                   std::string& error);
bool WriteOdsFile(const std::string& path, const WorkbookLayout& layout, PlaceFile place,
                  std::string& error);

// The width of each column in characters: its widest cell's, within bounds that keep a sheet
// readable.
std::vector<int> ColumnWidths(const WorkbookLayout& layout);
