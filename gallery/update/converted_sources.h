// What each output of a run was made of: the content hash of the very bytes the engine
// decoded for it, taken as it loads them. A photograph changed while a run goes on (and
// perhaps changed back) is then recorded as what was converted, never as what was hashed
// before, so the next update cannot keep an output that does not match its photograph.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace galerie {

class TConvertedSources {
public:
    // The bytes about to be decoded for the target (hashed here), then the target written.
    void Taken(const std::string& target, const std::vector<std::uint8_t>& bytes);
    void Written(const std::string& target);

    // The source's content hash the file at `target` was written from in this run;
    // nothing when it was not written.
    std::optional<std::string> SourceOf(const std::string& target) const;

    // For settings that may change while a run goes on (the window's): `recipesNow` is
    // read as each target is written, and a target written while it is not `planned` (the
    // recipes the record is made with) does not count as written.
    void CountOnlyWrittenWith(std::string planned, std::function<std::string()> recipesNow);

private:
    mutable std::mutex mutex_;  // workers of a parallel run report at once
    std::map<std::string, std::string> taken_, written_;
    std::string planned_;
    std::function<std::string()> recipesNow_;
};

}  // namespace galerie
