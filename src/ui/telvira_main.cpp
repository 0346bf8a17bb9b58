// The Telvira program's entry point.
#include "ui/config_tool_app.h"

wxIMPLEMENT_APP(CConfigToolApp);
