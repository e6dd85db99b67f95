#include "platform/default_cmyk_profile.h"

#include <mutex>

#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {

namespace {

// Larger than any CMYK press profile (Ghostscript's is 183 KiB, the largest common ones
// about 4 MiB): a file past it is not taken into memory.
constexpr std::int64_t kMaxProfileBytes = std::int64_t{16} << 20;

std::vector<std::uint8_t> ReadProfile(const std::string& path) {
    const std::string missing = "No CMYK colour profile for a CMYK photograph without one: \"" + path +
                                "\" (from the package " + kDefaultCmykProfilePackage + ")";
    std::vector<std::uint8_t> bytes;
    try {
        TBinaryFile file(path);
        if (file.Size() < 1 || file.Size() > kMaxProfileBytes) throw EFOpenError(missing + " has no profile's size");
        bytes.resize(static_cast<std::size_t>(file.Size()));
        file.ReadBuffer(bytes.data(), bytes.size());
    } catch (const EFOpenError& e) {
        if (std::string(e.what()).starts_with(missing)) throw;
        throw EFOpenError(missing + " cannot be read: " + e.what());
    } catch (const EInOutError& e) {
        throw EFOpenError(missing + " cannot be read: " + e.what());
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> DefaultCmykProfile(const std::string& path) {
    if (path != kDefaultCmykProfilePath) return ReadProfile(path);
    // Kept once read: every CMYK photograph of a run takes it, and the conversion cache
    // knows it by its bytes. A failed read is tried again at the next photograph.
    static std::mutex mutex;
    static std::vector<std::uint8_t> kept;
    const std::lock_guard lock(mutex);
    if (kept.empty()) kept = ReadProfile(path);
    return kept;
}

}  // namespace galerie
