/*
 * Builds a wxIcon from the compiled-in XPM data at each call.
 */
#include "ui/app_icon.h"

#include "ui/telvira_icon.xpm"

wxIcon TelviraIcon() { return wxIcon(telvira_icon_xpm); }
