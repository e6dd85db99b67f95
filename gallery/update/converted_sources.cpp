/*
 * Keeps two maps by target under one mutex: Taken notes the hash of the source bytes, Written
 * promotes it, and SourceOf answers from promoted entries only.
 */
#include "gallery/update/converted_sources.h"

#include "gallery/update/content_hash.h"

namespace galerie {

void TConvertedSources::Taken(const std::string& target, const std::vector<std::uint8_t>& bytes) {
    // Hashed before locking, so that workers do not wait for each other's hashing.
    std::string hash = HashBytes(bytes.data(), bytes.size());
    const std::lock_guard lock(mutex_);
    taken_[target] = std::move(hash);
}

void TConvertedSources::CountOnlyWrittenWith(std::string planned, std::function<std::string()> recipesNow) {
    const std::lock_guard lock(mutex_);
    planned_ = std::move(planned);
    recipesNow_ = std::move(recipesNow);
}

void TConvertedSources::Written(const std::string& target) {
    const std::lock_guard lock(mutex_);
    // The callback runs with the mutex held, so it must not call back into this object.
    if (recipesNow_ && recipesNow_() != planned_) {
        // An entry from an earlier write of this target would no longer describe the file.
        written_.erase(target);
        return;
    }
    const auto taken = taken_.find(target);
    if (taken != taken_.end()) written_[target] = taken->second;
}

std::optional<std::string> TConvertedSources::SourceOf(const std::string& target) const {
    const std::lock_guard lock(mutex_);
    const auto written = written_.find(target);
    if (written == written_.end()) return std::nullopt;
    return written->second;
}

}  // namespace galerie
