// Keep-going in the window over [good, damaged EXIF, good, CMYK, good]: the page has the
// three good photographs, one box at the end names both bad ones and why, their rows are
// marked with their paths as they were, and the files are galerie-cli -k's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/left_out_rows.h"
#include "fuzz/jpeg_samples.h"
#include "window_gallery.h"

namespace galerie::test {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class WindowKeepGoing : public WindowGallery {
public:
    void SetUp() override {
        WindowGallery::SetUp();
        using namespace samples;
        const TBytes good = Encode({.width = 40, .height = 30});
        const std::vector<TBytes> photos = {
            good,
            WithSegmentAfterSoi(good, 0xE1, ExifOffsetsPastTheEnd()),
            Encode({.width = 50, .height = 30}),
            Encode({.width = 40, .height = 30, .components = 4}),
            Encode({.width = 80, .height = 30}),
        };
        list.clear();
        for (std::size_t i = 0; i < photos.size(); ++i) {
            list.push_back(Photos() + "mix" + std::to_string(i + 1) + ".jpg");
            WriteWholeFile(list.back(), photos[i]);
        }
    }
};

TEST_F(WindowKeepGoing, LeavesOutTheBadOnesNamesThemInOneBoxAndMarksTheirRows) {
    TTestForm form;
    WindowRun(form, Out(), [](TTestForm& f) { f.Menu.KeepGoing.trigger(); });

    const std::string page = SlurpText(Out() + "index.htm");
    EXPECT_EQ(Count(page, "javascript:display("), 3u);
    ASSERT_EQ(form.boxes.size(), 2u);
    EXPECT_EQ(form.boxes[0].text, "  Galerie je vytvořena.");
    const std::string& summary = form.boxes[1].text;
    EXPECT_EQ(summary.rfind("Vynechané fotografie: 2 z 5\n", 0), 0u) << summary;
    // The messages keep their words; the Czech reason follows each on a line of its own.
    EXPECT_NE(summary.find("Fotografie 2 (" + list[1] + "): Read beyond end of file.\n    (poškozená data EXIF"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Fotografie 4 (" + list[3] + "): JPEG error #27.\n    (nepodporovaný barevný prostor"),
              std::string::npos)
        << summary;
    for (int good : {0, 2, 4}) EXPECT_EQ(summary.find(list[static_cast<std::size_t>(good)]), std::string::npos);

    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const QListWidgetItem& item = *form.ListBox1.item(row);
        EXPECT_EQ(item.text().toStdString(), list[static_cast<std::size_t>(row)]);
        EXPECT_EQ(!LeftOutReason(item).empty(), row == 1 || row == 3);
    }
    EXPECT_EQ(LeftOutReason(*form.ListBox1.item(1)).rfind("Read beyond end of file.\n    (", 0), 0u);

    const TCliResult r = Run(dir.Slash() + "cli/", {"-k"});
    EXPECT_EQ(r.exitCode, 3) << r.err;  // written, with photographs left out
    EXPECT_EQ(FilesBelow(Out()), FilesBelow(dir.Slash() + "cli/"));

    // The next run starts without the marks; without keep-going it ends at the damaged one.
    form.boxes.clear();
    form.Menu.KeepGoing.trigger();
    form.Button2.click();
    EXPECT_TRUE(LeftOutReason(*form.ListBox1.item(1)).empty());
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].kind, TMessageBoxKind::Error);
    EXPECT_EQ(form.ListBox1.currentRow(), 1);
}

TEST_F(WindowKeepGoing, AnUpdateLeavesTheBadOnesOutAlike) {
    TTestForm form;
    Fill(form, Out());
    form.Menu.KeepGoing.trigger();
    form.Menu.Update.trigger();
    ASSERT_EQ(form.boxes.size(), 2u);
    EXPECT_EQ(form.boxes[1].text.rfind("Vynechané fotografie: 2 z 5\n", 0), 0u) << form.boxes[1].text;
    for (int row = 0; row < 5; ++row) EXPECT_EQ(!LeftOutReason(*form.ListBox1.item(row)).empty(), row == 1 || row == 3);
    const TCliResult r = Run(dir.Slash() + "cli/", {"-k"});
    EXPECT_EQ(r.exitCode, 3) << r.err;  // written, with photographs left out
    EXPECT_EQ(FilesBelow(Out()), FilesBelow(dir.Slash() + "cli/"));
}

}  // namespace
}  // namespace galerie::test
