// The version of the conversion from a photograph to its output files. Bump it with every
// change that could alter a single byte of an output image made from the same photograph
// with the same settings (decoding, orientation, scaling, watermark, encoding): galerie-cli
// --update reuses outputs only when it matches the one they were made with.
#pragma once

namespace galerie {

inline constexpr int kConversionVersion = 1;

}  // namespace galerie
