// The description a colour profile gives of itself (its "desc" tag), for showing to a user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace galerie {

// The profile's English description, else the first it has; empty when the bytes are no
// profile Little CMS reads or it has no description. Control characters become blanks, so
// that the text stays on one line whatever the file holds.
std::string IccProfileDescription(const std::vector<std::uint8_t>& profile);

}  // namespace galerie
