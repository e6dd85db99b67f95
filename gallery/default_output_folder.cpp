/*
 * Takes the home folder from the environment or, when HOME is unset or empty, from the account's
 * entry, and trims its trailing slashes before joining.
 */
#include "gallery/default_output_folder.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace galerie {

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

}  // namespace

std::string DefaultOutputFolder() {
    std::string home = HomeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();  // "/home/u/" joins as "/home/u"
    if (home.empty()) return "galerie/";
    // The trimming leaves a lone slash, which would otherwise join as "//galerie/".
    if (home == "/") return "/galerie/";
    return home + "/galerie/";
}

}  // namespace galerie
