// File-chooser filters: the "label|pattern|...||" form the core's filters are written in, turned
// into the wildcard a GTK file dialog takes.
#pragma once
#include <string>

// "CSVfile|*.csv||" gives "CSVfile (*.csv)|*.csv". A label that already names its
// pattern keeps its text; a text without any "|" is taken as a lone pattern.
std::string ToDialogWildcard(const std::string& filter);
