// The text of the watermark visibility label.
#pragma once

#include <string>

namespace galerie {

// "Viditelnost " and the position times 10, right-aligned in three characters, then "%".
std::string VisibilityLabelText(int position);

}  // namespace galerie
