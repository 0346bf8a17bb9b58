// An .xlsx workbook through libxlsxwriter: every column in the text format "@".
#include <xlsxwriter.h>

#include "sheets/workbook_file.h"
#include "sheets/workbook_writer.h"

namespace {

// Builds the workbook with libxlsxwriter under a temporary name and lets TemporaryWorkbookFile
// give it its real one. Widths, cells, frozen headings and lists are added in turn, with one
// result that stops the remaining steps at the first error. The library writes the file when the
// workbook is closed, so placing it comes last.
std::string ErrorText(lxw_error error) { return lxw_strerror(error); }

}  // namespace

bool WriteXlsxFile(const std::string& path, const WorkbookLayout& layout, PlaceFile place,
                   std::string& error) {
  TemporaryWorkbookFile file(path, error);
  if (!file.Ok()) return false;
  lxw_workbook* workbook = workbook_new(file.Name().c_str());
  if (!workbook) {
    error = "cannot write " + path;
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* text = workbook_add_format(workbook);
  format_set_num_format(text, "@");

  const std::vector<int> widths = ColumnWidths(layout);
  lxw_error result = LXW_NO_ERROR;
  // The text format goes on the whole column as well as on each written cell, so cells that are
  // still empty take typed values as text too.
  for (std::size_t c = 0; c < widths.size() && result == LXW_NO_ERROR; ++c)
    result = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                  widths[c], text);
  for (std::size_t r = 0; r < layout.rows.size() && result == LXW_NO_ERROR; ++r) {
    const std::vector<std::string>& row = layout.rows[r];
    for (std::size_t c = 0; c < row.size() && result == LXW_NO_ERROR; ++c)
      result = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                      row[c].c_str(), text);
  }
  if (result == LXW_NO_ERROR && layout.headingRows > 0)
    worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(layout.headingRows), 0);

  for (std::size_t c = 0; c < layout.columnLists.size() && result == LXW_NO_ERROR; ++c) {
    const std::vector<std::string>& values = layout.columnLists[c];
    if (values.empty()) continue;
    std::vector<const char*> list;
    for (const std::string& value : values) list.push_back(value.c_str());
    // The library finds the end of the list by this null pointer. The other pointers refer to the
    // strings in layout, which outlive the call.
    list.push_back(nullptr);
    lxw_data_validation validation{};
    validation.validate = LXW_VALIDATION_TYPE_LIST;
    validation.value_list = const_cast<char**>(list.data());
    // A value of another case or spelling that the checks take is not refused while typing.
    validation.error_type = LXW_VALIDATION_ERROR_TYPE_WARNING;
    // Rows count from 0 here: with two heading rows the list starts at index 2, the third row, and
    // runs to the sheet's last.
    result = worksheet_data_validation_range(sheet, static_cast<lxw_row_t>(layout.headingRows),
                                             static_cast<lxw_col_t>(c), LXW_ROW_MAX - 1,
                                             static_cast<lxw_col_t>(c), &validation);
  }
  // Closing also frees the workbook, so it happens after a failed step as well; the earlier error
  // is the one reported.
  const lxw_error closed = workbook_close(workbook);
  if (result == LXW_NO_ERROR) result = closed;
  if (result != LXW_NO_ERROR) {
    error = "cannot write " + path + ": " + ErrorText(result);
    return false;
  }
  return file.Place(place, error);
}
