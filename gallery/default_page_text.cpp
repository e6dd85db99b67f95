/*
 * Holds the default header and footer as lists of lines and cuts any other page text into the same
 * form. The defaults are built on the first call and handed out by reference, so callers share one
 * list that lives as long as the program.
 */
#include "gallery/default_page_text.h"

namespace galerie {

// Lines 4, 5, 6 and 8 end with one blank. The Czech letters of "Zavřít" are in the
// program's text encoding, which on this platform is UTF-8 like every text that the
// window hands to the engine.
const std::vector<std::string>& DefaultHeaderLines() {
    static const std::vector<std::string> lines = {
        "<script language='javascript'>",
        "function display(obrazek) {",
        " html = \"<HTML><HEAD><TITLE></TITLE>\" +",
        "  \"</HEAD><BODY LEFTMARGIN=0\" ",
        "  + \"MARGINWIDTH=0 TOPMARGIN=0 MARGINHEIGHT=0><CENTER>\" ",
        "  + \"<table width=100% heigth=100%><tr><td><a href=javascript:self.close()><IMG SRC='\" + obrazek + \"' "
        "BORDER=0 alt=Zav\xC5\x99\xC3\xADt  NAME=image \" ",  // "Zavřít"
        "  + \"onload='window.resizeTo(document.image.width+23,document.image.height+94)'></a></td></tr></table>\"",
        "  + \"</CENTER>\" ",
        "  + \"</BODY></HTML>\";",
        " popup=",
        " window.open",
        "  ('','image',",
        "  'toolbar=0,location=0,directories=0,menuBar=0,scrollbars=0,resizable=1');",
        " popup.document.open();",
        " popup.document.write(html);",
        " popup.document.focus();",
        " popup.document.close()",
        " };",
        "</SCRIPT>",
        "<html>",
        "<body>",
        "<table cellpadding=10>",
    };
    return lines;
}

const std::vector<std::string>& DefaultFooterLines() {
    static const std::vector<std::string> lines = {"</table>", "</body>", "</html>"};
    return lines;
}

// "a\r\n\nb" gives "a", "" and "b": an empty line between two breaks is kept.
std::vector<std::string> SplitPageText(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF is one break; without this step its LF would add an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // After a final break, start equals the size, so nothing is added; otherwise the rest is the
    // last line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace galerie
