/*
 * Builds the label with a space-padded percentage: position 5 gives " 50%", 10 gives "100%".
 */
#include "app/visibility_label.h"

namespace galerie {

std::string VisibilityLabelText(int position) {
    std::string percent = std::to_string(position * 10);
    if (percent.size() < 3) percent.insert(0, 3 - percent.size(), ' ');
    return "Viditelnost " + percent + "%";
}

}  // namespace galerie
