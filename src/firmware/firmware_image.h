// What a firmware image must be before any loader is started with it: a regular file (a FIFO
// would hang the loader, a device never ends) of at most kMaxFirmwareImageSize, at a path that
// the loader's tab-separated command line carries as one field. Any thread.
#pragma once
#include <string>

#include "loader/firmware_transfer.h"  // kMaxFirmwareImageSize

// Why path cannot be sent as a firmware image, as a sentence part after "the image": empty when
// it can. path is named in the text as given.
std::string FirmwareImageProblem(const std::string& path);
