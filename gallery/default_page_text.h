// The page text the window starts with: the header (the pop-up script and the opening
// tags of the document and the table) and the footer that closes them. Shared by the
// window, the command line and the tests, so all three write the same page.
#pragma once

#include <string>
#include <vector>

namespace galerie {

// The 22 default header lines, byte for byte (four of them end with a blank).
const std::vector<std::string>& DefaultHeaderLines();

// "</table>", "</body>", "</html>".
const std::vector<std::string>& DefaultFooterLines();

// A header or footer text as lines, split at its line breaks (CR LF, LF or CR), each line
// as typed. A text that ends with a line break has no empty line after it; an empty text
// has no lines.
std::vector<std::string> SplitPageText(const std::string& text);

}  // namespace galerie
