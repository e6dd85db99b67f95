#include "gallery/run_host.h"

#include "platform/files.h"

namespace galerie {

bool TRunHost::IsSourcePhotograph(const std::string& path) {
    const int n = SourceCount();
    for (int i = 0; i < n; ++i)
        if (SameFile(path, SourceAt(i))) return true;
    return false;
}

}  // namespace galerie
