// The environment of a program a test starts: the test's own, except that HOME and
// XDG_CACHE_HOME name folders in the test's temporary folder. The user's cache (the source
// hashes of every photograph the user's runs met) is then neither read nor written: a large
// or damaged one there would change what a run allocates, and no test may leave anything
// in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/temp_dir.h"

extern char** environ;

namespace galerie::test {

// The cache folder of a program started for the test that owns `dir`: the source hashes
// land in <it>/galerie/.
inline std::string IsolatedCacheHome(const TempDir& dir) { return dir.Slash() + "cache"; }
inline std::string IsolatedHome(const TempDir& dir) { return dir.Slash() + "home"; }

class TIsolatedEnvironment {
public:
    explicit TIsolatedEnvironment(const TempDir& dir) {
        std::filesystem::create_directories(IsolatedHome(dir));
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (!text.starts_with("HOME=") && !text.starts_with("XDG_CACHE_HOME=")) entries_.emplace_back(text);
        }
        entries_.push_back("HOME=" + IsolatedHome(dir));
        entries_.push_back("XDG_CACHE_HOME=" + IsolatedCacheHome(dir));
        for (std::string& entry : entries_) pointers_.push_back(entry.data());
        pointers_.push_back(nullptr);
    }
    TIsolatedEnvironment(const TIsolatedEnvironment&) = delete;
    TIsolatedEnvironment& operator=(const TIsolatedEnvironment&) = delete;

    // For execve and posix_spawn: made before a fork, since the child may only make
    // async-signal-safe calls.
    char** Get() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

}  // namespace galerie::test
