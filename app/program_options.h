// The window program's own options: its help and its version are printed to standard
// output before any window or application object exists, so they work without a display.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace galerie {

// The text to print for the arguments after the program name when one of them is
// --help, -h or --version (the help wins); nothing when the window is to open.
std::optional<std::string> InformationOptionText(const std::vector<std::string>& arguments);

// Czech help: how the window is started and what its menus hold.
std::string WindowHelpText();

// "galerie " and the version of the build, one line.
std::string WindowVersionText();

}  // namespace galerie
