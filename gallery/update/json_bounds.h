// Limits for reading the JSON files of --update (the manifest in a folder others may write,
// the user's hash cache), which are read event by event: no reader recurses, and nothing
// a file makes the program keep may grow beyond a budget tied to the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace galerie {

// The deepest nesting of arrays and objects read; deeper files are refused. The program's
// own files nest four deep.
inline constexpr int kMaxJsonDepth = 64;

// Counts the bytes a reader keeps, as an estimate that errs on the high side.
class TJsonBudget {
public:
    explicit TJsonBudget(std::size_t limit) : left_(limit) {}
    // False once the reader has kept more than the limit.
    bool Take(std::size_t bytes) {
        if (bytes > left_) {
            left_ = 0;
            return false;
        }
        left_ -= bytes;
        return true;
    }
    void Give(std::size_t bytes) { left_ += bytes; }

private:
    std::size_t left_;
};

// A JSON number as nlohmann's get<long long>() gives it (integers wrap, fractions are cut
// off, true is 1), and nothing for a fraction outside the range, which that cast leaves
// undefined.
inline std::optional<long long> WholeNumber(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(value >= -kTwoTo63 && value < kTwoTo63)) return std::nullopt;
    return static_cast<long long>(value);
}

}  // namespace galerie
