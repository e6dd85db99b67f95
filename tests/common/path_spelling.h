// The ways a photo list can name a file that a run writes, for the tests that check that a
// source photograph is never written over however its path is spelled.
#pragma once

#include <filesystem>
#include <string>

#include "common/temp_dir.h"

namespace galerie::test {

enum class TSpelling { SamePath, OtherPath, SymbolicLink, LinkToALink };

inline const char* SpellingName(TSpelling spelling) {
    const char* names[] = {"SamePath", "OtherPath", "SymbolicLink", "LinkToALink"};
    return names[static_cast<int>(spelling)];
}

// A path naming `folder` + `relative` as `spelling` says: that very path, the same file with
// "." and ".." on the way (through `folder`'s obr/, which must exist), a symbolic link to it,
// or a link to such a link. The links are made in `links`.
inline std::string SpelledPath(TSpelling spelling, const std::string& folder, const std::string& relative,
                               const TempDir& links) {
    const std::string target = folder + relative;
    switch (spelling) {
        case TSpelling::SamePath: return target;
        case TSpelling::OtherPath: return folder + "./obr/../" + relative;
        case TSpelling::SymbolicLink:
            std::filesystem::create_symlink(target, links.File("link.jpg"));
            return links.File("link.jpg");
        case TSpelling::LinkToALink:
            std::filesystem::create_symlink(target, links.File("first.jpg"));
            std::filesystem::create_symlink(links.File("first.jpg"), links.File("second.jpg"));
            return links.File("second.jpg");
    }
    return target;
}

}  // namespace galerie::test
