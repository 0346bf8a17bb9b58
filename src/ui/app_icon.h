// The application icon (a phone handset), compiled in; the window icon and the About box use it.
#pragma once
#include <wx/icon.h>

wxIcon TelviraIcon();
