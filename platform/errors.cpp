#include "platform/errors.h"

#include <cctype>
#include <new>
#include <string>

namespace galerie {

std::string FormatMessage(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            if (next != args.end()) out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

EListError ListIndexOutOfBounds(long long index) {
    return EListError(FormatMessage("List index out of bounds (%d)", {std::to_string(index)}));
}

EFCreateError CannotCreateFile(const std::string& path, const std::string& reason) {
    return EFCreateError(FormatMessage("Cannot create file \"%s\". %s", {path, reason}));
}

EConvertError NotAnInteger(const std::string& text) {
    return EConvertError(FormatMessage("'%s' is not a valid integer value", {text}));
}

std::string ErrorMessageOf(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return kOutOfMemory;
    return error.what();
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

std::string ApplicationTitle(const std::string& executablePath) {
    std::string name = executablePath;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    for (std::size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

}  // namespace galerie
