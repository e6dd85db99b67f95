#include "gallery/run_host.h"

#include <iostream>
#include <vector>

#include "platform/files.h"

namespace galerie {

bool TRunHost::IsSourcePhotograph(const std::string& path) {
    std::vector<std::string> sources;
    const int n = SourceCount();
    for (int i = 0; i < n; ++i) sources.push_back(SourceAt(i));
    return SameFileAsAny(path, sources);
}

void TRunHost::SourceBytesTaken(const std::string&, const std::vector<std::uint8_t>&) {}

void TRunHost::OutputWritten(const std::string&) {}

void TRunHost::Warn(const std::string& text) { std::cerr << text + "\n" << std::flush; }

}  // namespace galerie
