#include "gallery/update/source_hash_cache.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "gallery/update/content_hash.h"
#include "gallery/update/private_folder.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace galerie {

namespace {

// A cache larger than this is not read (it is rebuilt instead): no unbounded allocation.
constexpr std::int64_t kMaxCacheBytes = std::int64_t{256} << 20;
// It names the user's photographs: for the user's eyes only.
constexpr mode_t kCacheFilePermissions = 0600;

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string DefaultCacheFolder() {
    // Only an absolute XDG_CACHE_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/galerie/";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache/galerie/";
    return {};
}

TSourceHashCache::TSourceHashCache(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    const std::string path = folder_ + kFileName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxCacheBytes) return;
    try {
        const auto bytes = ReadWholeFile(path);
        entries_ = ParseSourceHashCache({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } catch (const std::exception&) {
        return;  // unreadable: start again
    }
    // In the order of the paths: of two paths with one stamp, the later one's hash counts.
    for (const auto& [file, entry] : entries_) hashOfStamp_[entry.stamp] = entry.hash;
}

bool TSourceHashCache::StampOf(const std::string& path, TStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp.size = static_cast<long long>(st.st_size);
    stamp.mtime = Nanoseconds(st.st_mtim);
    // The change time moves with every write, also one that puts the modification time
    // back (cp -p, rsync -t), so an edit cannot hide behind an unchanged size and mtime.
    stamp.ctime = Nanoseconds(st.st_ctim);
    stamp.inode = static_cast<long long>(st.st_ino);
    stamp.device = static_cast<long long>(st.st_dev);
    return true;
}

std::string TSourceHashCache::HashOf(const std::string& path) {
    const std::string key = AbsolutePath(path);
    TStamp before;
    const bool known = StampOf(path, before);
    if (const auto found = entries_.find(key); known && found != entries_.end() && found->second.stamp == before)
        return found->second.hash;
    if (const auto same = hashOfStamp_.find(before); known && same != hashOfStamp_.end()) {
        entries_[key] = TEntry{before, same->second, std::nullopt};
        changed_ = true;
        return same->second;
    }

    std::string hash = HashFileContent(path);
    ++hashed_;
    // The file is recorded only when it did not change while it was read.
    TStamp after;
    if (known && StampOf(path, after) && after == before) {
        entries_[key] = TEntry{after, hash, std::nullopt};
        hashOfStamp_[after] = hash;
        changed_ = true;
    }
    return hash;
}

std::optional<TSourceHeader> TSourceHashCache::HeaderOf(const std::string& path) {
    TStamp before;
    const bool known = StampOf(path, before);
    const auto found = entries_.find(AbsolutePath(path));
    const bool recorded = known && found != entries_.end() && found->second.stamp == before;
    if (recorded && found->second.header) return found->second.header;
    std::optional<TSourceHeader> header = ReadSourceHeader(path);
    // Kept only when it was read from the very bytes the hash was made of.
    TStamp after;
    if (recorded && header && StampOf(path, after) && after == before) {
        found->second.header = header;
        changed_ = true;
    }
    return header;
}

void TSourceHashCache::Save() {
    if (folder_.empty() || !changed_) return;
    // Everything here may run out of memory, on an error path too: that only costs the
    // shortcut, and nothing here allocates while it is freed (json_text.h).
    try {
        const std::string text =
            SourceHashCacheText(entries_, [](const std::string& file) { return FileExists(file); });
        MakePrivateFolder(folder_);
        TReplaceFile file(folder_ + kFileName, kCacheFilePermissions);
        file.Write(text);
        file.Commit();
        changed_ = false;
    } catch (const std::exception&) {
        // Only a shortcut: the next run hashes again.
    }
}

}  // namespace galerie
