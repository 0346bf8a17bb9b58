// Cell texts as the window shows them: the stored bytes as UTF-8 where they are UTF-8, each
// other byte read as Latin-1. The stored bytes never change.
#pragma once
#include <string>
#include <string_view>

std::string DisplayText(std::string_view bytes);
