// What one input of each fuzz target must do. The libFuzzer entries (*_fuzz.cpp) and the
// ordinary replay tests (tests/fuzz_replay) run the same checks: each returns an empty
// text when the input was handled well (a result or one of the program's own errors),
// otherwise a description of the fault. Exceptions that are not the program's own leave
// the check and count as faults too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace galerie::fuzz {

// TJPEGImage: load and decode (pixel limit 1 megapixel), then encode small pictures again.
std::string CheckJpegInput(const std::uint8_t* data, std::size_t size);

// A whole run on one small photograph whose APP1 payload is the input.
std::string CheckResizeInput(const std::uint8_t* data, std::size_t size);

// TryStrToInt and StrToInt against a simple parse of their own.
std::string CheckStrToIntInput(const std::uint8_t* data, std::size_t size);

// galerie-cli's option parser and SplitPageText, with header, footer and list file contents.
std::string CheckCliOptionsInput(const std::uint8_t* data, std::size_t size);

// The bytes as --update's manifest and as its hash cache, each against a reference reader.
std::string CheckUpdateRecordsInput(const std::uint8_t* data, std::size_t size);

// The ICC profile's reassembly from the bytes as a JPEG file, then its sRGB conversion.
std::string CheckIccProfileInput(const std::uint8_t* data, std::size_t size);

// The bytes as a HEIF file: decode (pixel limit 1 megapixel), rows, EXIF record, ICC profile.
std::string CheckHeifInput(const std::uint8_t* data, std::size_t size);

}  // namespace galerie::fuzz
