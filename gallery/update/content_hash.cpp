/*
 * Turns the bytes of a named file, an open descriptor or a memory block into the same 32-digit
 * text, and checks whether a text has that form. Both file functions pass a reading function to
 * HashPieces, which feeds one streaming state until a read gives zero bytes. HashBytes hashes in a
 * single call, and every path ends in Hex, so equal bytes give equal texts whichever way they came
 * in.
 */
#include "gallery/update/content_hash.h"

#include <xxhash.h>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {

namespace {

// Read in pieces, so that hashing a large photograph needs no copy of it.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::size_t kHashDigits = 32;

// The high half is written first and each half from its top byte down, so the text does not depend
// on the machine's byte order.
std::string Hex(const XXH128_hash_t& hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(kHashDigits, '0');
    for (int i = 0; i < 16; ++i) {
        const std::uint64_t half = i < 8 ? hash.high64 : hash.low64;
        // The shift is 56 for i = 0 and 0 for i = 7; at i = 8 it starts again at 56, now in the
        // low half.
        const unsigned byte = static_cast<unsigned>(half >> (8 * (7 - i % 8))) & 0xFF;
        text[static_cast<std::size_t>(2 * i)] = kDigits[byte >> 4];
        text[static_cast<std::size_t>(2 * i + 1)] = kDigits[byte & 15];
    }
    return text;
}

struct TStateFree {
    void operator()(XXH3_state_t* state) const noexcept { XXH3_freeState(state); }
};

}  // namespace

namespace {

// Hashes what `read(buffer, count)` gives, piece by piece, until it gives nothing.
template <typename TRead>
std::string HashPieces(TRead read) {
    // The deleter frees the state even when `read` throws midway.
    const std::unique_ptr<XXH3_state_t, TStateFree> state(XXH3_createState());
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) throw EOutOfResources(kOutOfMemory);
    std::vector<unsigned char> piece(kPieceBytes);
    for (;;) {
        // A short read is no end: just `got` bytes are hashed and reading goes on.
        const std::size_t got = read(piece.data(), piece.size());
        if (got == 0) break;
        XXH3_128bits_update(state.get(), piece.data(), got);
    }
    return Hex(XXH3_128bits_digest(state.get()));
}

}  // namespace

std::string HashFileContent(const std::string& path) {
    TBinaryFile file(path);
    return HashPieces([&file](void* buffer, std::size_t count) { return file.Read(buffer, count); });
}

std::string HashOpenFile(int descriptor, const std::string& path) {
    return HashPieces([descriptor, &path](void* buffer, std::size_t count) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(descriptor, buffer, count);
            if (got >= 0) return static_cast<std::size_t>(got);
            // A signal can interrupt a read before it gives any data; that is no fault of the
            // file, so the read is tried again.
            if (errno != EINTR)
                throw EFOpenError(FormatMessage("Cannot open file \"%s\". %s", {path, SystemReason(errno)}));
        }
    });
}

std::string HashBytes(const void* data, std::size_t size) { return Hex(XXH3_128bits(data, size)); }

bool IsContentHash(const std::string& text) {
    if (text.size() != kHashDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace galerie
