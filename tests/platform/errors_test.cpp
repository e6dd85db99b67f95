#include "platform/errors.h"

#include <gtest/gtest.h>

namespace galerie {
namespace {

TEST(ErrorBoxText, AppendsFullStopOnlyAfterCharactersSortingAfterIt) {
    EXPECT_EQ(ErrorBoxText("JPEG error #53"), "JPEG error #53.");  // '3' > '.'
    EXPECT_EQ(ErrorBoxText("Read beyond end of file"), "Read beyond end of file.");
    EXPECT_EQ(ErrorBoxText("'abc' is not a valid integer value"), "'abc' is not a valid integer value.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");                                                // '.' itself
    EXPECT_EQ(ErrorBoxText("Cannot open file \"x\". "), "Cannot open file \"x\". ");          // blank sorts before
    EXPECT_EQ(ErrorBoxText("List index out of bounds (3)"), "List index out of bounds (3)");  // ')' < '.'
    EXPECT_EQ(ErrorBoxText(""), "");
}

TEST(ApplicationTitle, FileNameCutAtFirstDotRestLowerCase) {
    EXPECT_EQ(ApplicationTitle("/usr/bin/galerie"), "galerie");
    EXPECT_EQ(ApplicationTitle("C:\\Programs\\GALERIE.EXE"), "Galerie");
    EXPECT_EQ(ApplicationTitle("/opt/My.App.exe"), "My");
}

TEST(FormatMessage, FillsPlaceholdersInOrder) {
    EXPECT_EQ(FormatMessage("Cannot open file \"%s\". %s", {"/a b", "No such file or directory"}),
              "Cannot open file \"/a b\". No such file or directory");
    EXPECT_EQ(FormatMessage("List index out of bounds (%d)", {"7"}), "List index out of bounds (7)");
    EXPECT_STREQ(ListIndexOutOfBounds(-1).what(), "List index out of bounds (-1)");
}

}  // namespace
}  // namespace galerie
