/*
 * Walks down from the output folder one path component at a time and tests each with lstat, which
 * reports a link itself instead of following it to its target.
 */
#include "gallery/update/linked_image_folder.h"

#include <sys/stat.h>

#include <sstream>

namespace galerie {

void RefuseLinkedImageFolder(const std::string& outputFolder, const std::string& imageFolder) {
    std::istringstream parts(imageFolder);
    std::string part;
    std::string path = outputFolder;
    while (std::getline(parts, part, '/')) {
        if (part == "..") return;
        if (part.empty() || part == ".") continue;
        // For "out/" and "a//b" the paths tested are "out/a" and "out/a/b".
        path += (path.empty() || path.back() == '/' ? "" : "/") + part;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return;  // missing: the run creates a real folder
        if (S_ISLNK(st.st_mode))
            throw ELinkedImageFolder("Složka obrázků \"" + path +
                                     "\" je symbolický odkaz; zadejte místo odkazu skutečnou složku");
    }
}

}  // namespace galerie
