#include "cli/cli_settings.h"

#include "platform/errors.h"

namespace galerie::cli {

std::string TCliSettings::Line(const std::vector<std::string>& lines, int i) {
    if (i < 0 || i >= static_cast<int>(lines.size())) throw ListIndexOutOfBounds(i);
    return lines[static_cast<std::size_t>(i)];
}

}  // namespace galerie::cli
