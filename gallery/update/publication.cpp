#include "gallery/update/publication.h"

#include "gallery/update/update_run.h"

namespace galerie {

void TPublication::Rename(const std::string& from, const std::string& to) {
    files_.Rename(folder_ + from, folder_ + to);
    steps_.push_back({from, to});
}

bool TPublication::TakeBack() noexcept {
    bool all = true;
    // A step that cannot be taken back is passed over: the others still go back, and the
    // caller learns that the page may not be true.
    while (!steps_.empty()) {
        const TStep step = steps_.back();
        steps_.pop_back();
        try {
            if (step.to.empty())
                files_.Remove(folder_ + step.from);
            else
                files_.Rename(folder_ + step.to, folder_ + step.from);
        } catch (...) {
            all = false;
        }
    }
    return all;
}

}  // namespace galerie
