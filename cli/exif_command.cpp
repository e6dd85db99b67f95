#include "cli/exif_command.h"

#include <exception>

#include "cli/profile_lines.h"
#include "exif/exif.h"
#include "exif/exif_print.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/icc_profile.h"

namespace galerie::cli {

int RunExifCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int status = 0;
    bool firstRecord = true;
    for (const std::string& file : files) {
        TExif exif;
        TIccProfileRead profile;
        try {
            // The reader passes over a path that names no file; here it is an error,
            // reported with the platform's open message (which names the file).
            if (!FileExists(file)) TBinaryFile missing(file);
            exif.ReadFromFile(file);
            profile = ReadIccProfileOfFile(file);
        } catch (const EFOpenError& e) {
            err << "galerie-cli: " << e.what() << '\n';
            status = 1;
            continue;
        } catch (const std::exception& e) {
            err << "galerie-cli: " << file << ": " << ErrorMessageOf(e) << '\n';
            status = 1;
            continue;
        }
        if (!firstRecord) out << '\n';
        firstRecord = false;
        out << "File: " << file << '\n';
        PrintExif(exif, out);
        PrintIccProfile(profile, out);
    }
    return status;
}

}  // namespace galerie::cli
