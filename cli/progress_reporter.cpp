#include "cli/progress_reporter.h"

#include <algorithm>
#include <filesystem>

namespace galerie::cli {

std::string FormatDuration(std::chrono::seconds s) {
    const long total = static_cast<long>(s.count());
    char buf[32];
    if (total >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
    return buf;
}

std::string ShortenedName(const std::string& name, std::size_t maxCharacters) {
    // Characters are counted by their first bytes: a UTF-8 continuation byte (10xxxxxx)
    // never starts one, so a cut before any other byte never splits a character.
    auto isFirstByte = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    const auto characters = static_cast<std::size_t>(std::count_if(name.begin(), name.end(), isFirstByte));
    if (characters <= maxCharacters) return name;
    std::size_t kept = 0, end = 0;
    for (; end < name.size(); ++end)
        if (isFirstByte(name[end]) && kept++ == maxCharacters - 3) break;
    return name.substr(0, end) + "...";
}

void TProgressReporter::Start(int total) {
    std::lock_guard lock(mutex_);
    total_ = std::max(total, 0);
    done_ = 0;
    begun_.assign(static_cast<std::size_t>(total_), false);
    start_ = std::chrono::steady_clock::now();
}

void TProgressReporter::Begin(int k, const std::string& path) {
    if (quiet_) return;
    std::lock_guard lock(mutex_);
    // Beyond the photographs being converted (an update that converts a few, or none, then
    // reads the whole list for its page) there is nothing to announce.
    if (k < 1 || static_cast<std::size_t>(k) > begun_.size()) return;
    if (begun_[static_cast<std::size_t>(k - 1)]) return;
    begun_[static_cast<std::size_t>(k - 1)] = true;
    current_ = path;
    if (terminal_) {
        DrawBar(path);
    } else {
        std::fprintf(out_, "%d/%d %s\n", k, total_, path.c_str());
        std::fflush(out_);
    }
}

void TProgressReporter::SetDone(int count) {
    std::lock_guard lock(mutex_);
    const int done = std::clamp(count, done_, total_);
    if (done == done_) return;
    done_ = done;
    if (!quiet_ && terminal_) DrawBar(current_);
}

void TProgressReporter::Finish() {
    if (quiet_) return;
    std::lock_guard lock(mutex_);
    if (terminal_ && drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    drawn_ = false;
}

void TProgressReporter::Note(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (drawn_) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", line.c_str());
    if (drawn_) DrawBar(current_);
    std::fflush(out_);
}

void TProgressReporter::DrawBar(const std::string& path) {
    constexpr int kWidth = 24;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
    std::string remaining = "?";
    if (done_ > 0) remaining = FormatDuration(elapsed * (total_ - done_) / done_);
    const int filled = total_ > 0 ? kWidth * done_ / total_ : 0;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kWidth - filled), '.');
    std::string name = std::filesystem::path(path).filename().string();
    name = ShortenedName(name, 30);
    std::fprintf(out_, "\r\033[K[%s] %d/%d  %s  %s, zbývá %s", bar.c_str(), done_, total_, name.c_str(),
                 FormatDuration(elapsed).c_str(), remaining.c_str());
    std::fflush(out_);
    drawn_ = true;
}

}  // namespace galerie::cli
