#include "firmware/firmware_image.h"

#include "platform/input_file.h"

std::string FirmwareImageProblem(const std::string& path) {
  // The loader's command line is tab-separated, one line: such a path would split it, and
  // another file would be flashed.
  if (path.find_first_of("\t\r\n") != std::string::npos)
    return "the image's path '" + path +
           "' holds a tab, a carriage return or a line feed, which the loader cannot be given";
  const std::string problem = InputFileProblem(path, kMaxFirmwareImageSize);
  if (problem.rfind("cannot be read", 0) == 0) return "cannot read image '" + path + "'";
  if (!problem.empty()) return "the image '" + path + "' " + problem;
  return {};
}
