// One input of cli_options_fuzz. The bytes are cut at each pair of NUL bytes into pieces:
// the contents of a header file, a footer file and a list file, then the command-line
// arguments. An argument "@h", "@f" or "@l" names the matching file; an argument with a
// "/" is left out, so the parser reads no file outside the fuzzer's own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cli/options.h"
#include "fuzz/fuzz_inputs.h"
#include "gallery/default_page_text.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie::fuzz {

namespace {

std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size && data[i + 1] == 0) {
            pieces.emplace_back();
            ++i;
        } else {
            pieces.back() += static_cast<char>(data[i]);
        }
    }
    pieces.resize(std::max<std::size_t>(pieces.size(), 3));
    return pieces;
}

// A private folder for the three files (in memory where possible), removed when the
// process ends.
const std::string& FileFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (DirectoryExists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/galerie-cli-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return folder;
}

void RemoveFileFolder() {
    for (const char* name : {"h", "f", "l"}) std::remove((FileFolder() + name).c_str());
    ::rmdir(FileFolder().c_str());
}

// The text again from its lines: CR LF and a lone CR count as LF, a final line break adds
// no line.
std::string PageTextFault(const std::string& text) {
    const std::vector<std::string> lines = SplitPageText(text);
    std::string joined;
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) return "SplitPageText left a line break in a line";
        joined += line + "\n";
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r' && !joined.empty()) joined.pop_back();
    std::string normalised;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        normalised += text[i] == '\r' ? '\n' : text[i];
    }
    if (joined != normalised) return "SplitPageText lost or added text";
    return {};
}

bool EndsInSlashOrEmpty(const std::string& folder) { return folder.empty() || folder.back() == '/'; }

}  // namespace

std::string CheckCliOptionsInput(const std::uint8_t* data, std::size_t size) {
    // The folder first: statics made after the registration would be gone before it runs.
    static const bool registered = (FileFolder(), std::atexit(RemoveFileFolder), true);
    (void)registered;
    const std::vector<std::string> pieces = Pieces(data, size);
    const char* const names[3] = {"h", "f", "l"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::uint8_t> bytes(pieces[i].begin(), pieces[i].end());
        WriteWholeFile(FileFolder() + names[i], bytes);
        if (std::string fault = PageTextFault(pieces[i]); !fault.empty()) return fault;
    }

    std::vector<std::string> args;
    for (std::size_t i = 3; i < pieces.size(); ++i) {
        const std::string& arg = pieces[i];
        if (arg == "@h" || arg == "@f" || arg == "@l")
            args.push_back(FileFolder() + arg.substr(1));
        else if (arg.find('/') == std::string::npos)
            args.push_back(arg);
    }

    cli::TCliOptions o;
    try {
        o = cli::ParseOptions(args);
    } catch (const cli::UsageError&) {
        return {};
    } catch (const Exception&) {
        return {};  // a header, footer or list file that cannot be read
    }
    if (!o.help && o.photos.empty()) return "no photographs and no help, yet no usage error";
    if (!EndsInSlashOrEmpty(o.outputFolder) || !EndsInSlashOrEmpty(o.imageFolder))
        return "a folder without its closing separator";
    if (o.watermarkVisibility < 0 || o.watermarkVisibility > 10) return "visibility out of range";
    if (o.jobs < 0 || o.jobs > 256) return "jobs out of range";
    if (o.watermarkColor > 0xFFFFFF) return "colour out of range";
    return {};
}

}  // namespace galerie::fuzz
