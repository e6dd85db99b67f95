// Failures are exceptions that carry the system's own message text.
// Whoever detects a failure throws with the final text; callers only propagate.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace galerie {

// Base of every error this program raises; what() is the message shown to the user.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The silent abort: ends a stopped run; front ends catch it and show nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// Kept as laid out: one line per class, its use beside it.
// clang-format off
class EConvertError : public Exception { using Exception::Exception; };   // integer conversion
class EInOutError : public Exception { using Exception::Exception; };     // short reads, bad seeks, page file
class EFOpenError : public Exception { using Exception::Exception; };     // a file that cannot be opened
class EFCreateError : public EInOutError { using EInOutError::EInOutError; };  // a file that cannot be created
class EJPEGError : public Exception { using Exception::Exception; };      // fatal codec error
class EHeifError : public Exception { using Exception::Exception; };      // a HEIF file libheif cannot read
class EListError : public Exception { using Exception::Exception; };      // list entry gone
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };  // bitmap row access
class EMathError : public Exception { using Exception::Exception; };      // floating-point faults
class EOutOfResources : public Exception { using Exception::Exception; }; // allocation refused or failed
class EImageTooLarge : public Exception { using Exception::Exception; };  // pixel or scan limits
// clang-format on

// The message texts used in more than one place.
inline constexpr const char* kScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kReadBeyondEnd = "Read beyond end of file";
inline constexpr const char* kUnableToCreateDirectory = "Unable to create directory";

// Replaces each "%s" / "%d" in order by the given texts (printf-like, no widths).
std::string FormatMessage(const std::string& pattern, std::initializer_list<std::string> args);

// The error of a list line or entry that is not there: "List index out of bounds (%d)".
EListError ListIndexOutOfBounds(long long index);

// The error of a file that cannot be created or written: "Cannot create file "%s". %s".
EFCreateError CannotCreateFile(const std::string& path, const std::string& reason);

// A text that is not an integer: "'%s' is not a valid integer value".
EConvertError NotAnInteger(const std::string& text);

// What an error says: its own message, or "Out of memory" for an allocation that failed
// outside the program's own checks (whose own text names no cause a user can act on).
std::string ErrorMessageOf(const std::exception& error);

// The text of the standard error box: a full stop is appended when the message's
// last character sorts after "." in character-code order.
std::string ErrorBoxText(const std::string& message);

// The application title: file name without its folder, cut at its first ".",
// every letter after the first in lower case.
std::string ApplicationTitle(const std::string& executablePath);

}  // namespace galerie
