// The screen font list offered for the watermark.
#pragma once

#include <QStringList>

namespace galerie {

// "Default" and the given family names, sorted without regard to letter case; of names
// equal without regard to case only the first is kept.
QStringList ScreenFontList(const QStringList& families);

// The same for the fonts installed on this system.
QStringList InstalledScreenFonts();

}  // namespace galerie
