#include "cli/dry_run_page.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "cli/cli_settings.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie::cli {

namespace {

// A folder of this process's own, removed with everything in it on every way out.
class TPrivateTemporaryFolder {
public:
    TPrivateTemporaryFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/galerie-stranka-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~TPrivateTemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TPrivateTemporaryFolder(const TPrivateTemporaryFolder&) = delete;
    TPrivateTemporaryFolder& operator=(const TPrivateTemporaryFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

std::string DryRunPageLine(const TCliOptions& options, TCliHost& host) {
    const std::string page = options.outputFolder + "index.htm";
    const std::string line = "stránka    " + page;
    if (options.pageTheme != kClassicTheme)
        return line + " se zapíše znovu (s motivem " + options.pageTheme + " ji nelze porovnat předem)";
    const TPrivateTemporaryFolder folder;
    try {
        if (folder.Path().empty()) throw EInOutError("no temporary folder");
        TCliOptions elsewhere = options;
        elsewhere.outputFolder = folder.Path();
        TCliSettings settings(elsewhere);
        TGallery gallery(settings, host);
        gallery.WriteIndexPage();
        const bool same = FileExists(page) && ReadWholeFile(page) == ReadWholeFile(folder.Path() + "index.htm");
        return line + (same ? " se nezmění" : " se změní");
    } catch (const std::exception&) {
        return line + " se zapíše znovu (nelze ji porovnat předem)";
    }
}

}  // namespace galerie::cli
