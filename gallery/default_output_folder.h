// Where a new gallery is written unless the user says otherwise.
#pragma once

#include <string>

namespace galerie {

// The user's home folder followed by "/galerie/" (with the trailing separator, since the
// output folder is joined to what follows without one). The home folder is $HOME, else
// the account's entry; with neither, the folder is relative: "galerie/".
std::string DefaultOutputFolder();

}  // namespace galerie
