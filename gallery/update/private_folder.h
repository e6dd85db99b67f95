// A folder only its owner may enter, for files that name the user's own files.
#pragma once

#include <string>

namespace galerie {

// Creates the folder and every missing parent with permissions 0700, whatever the umask.
// A folder that already exists, belongs to the user and lets others in is closed to them
// (0700); parents that already exist are left as they are. Throws "Unable to create
// directory" when the folder cannot be made.
void MakePrivateFolder(const std::string& folder);

}  // namespace galerie
