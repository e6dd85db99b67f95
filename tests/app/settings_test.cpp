// The settings as the run reads them: from the controls at the moment of each read; the
// visibility arrows and label, the colour swatch and the watermark picture.
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/czech_translations.h"
#include "app/visibility_label.h"
#include "gallery/default_output_folder.h"
#include "platform/errors.h"
#include "test_form.h"

namespace galerie::test {
namespace {

TEST(Form1Settings, EveryGetterFollowsItsControl) {
    TTestForm form;
    TGallerySettings& s = form.Settings();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<std::string()> read;
        std::string expected;
    };
    auto text = [](auto getter) { return [getter] { return getter(); }; };
    const Case cases[] = {
        {"Edit1", [&] { form.Edit1.setText("/tmp/g/"); }, text([&] { return s.OutputFolder(); }), "/tmp/g/"},
        {"Edit7", [&] { form.Edit7.setText("foto/"); }, text([&] { return s.ImageFolder(); }), "foto/"},
        {"Edit8", [&] { form.Edit8.setText("x"); }, text([&] { return s.NamePrefix(); }), "x"},
        {"Edit2", [&] { form.Edit2.setText("abc"); }, text([&] { return s.PreviewMaxWidthText(); }), "abc"},
        {"Edit3", [&] { form.Edit3.setText("$7F"); }, [&] { return std::to_string(s.PreviewMaxHeight()); }, "127"},
        {"Edit4", [&] { form.Edit4.setText(" 640"); }, [&] { return std::to_string(s.ImageMaxWidth()); }, "640"},
        {"Edit5", [&] { form.Edit5.setText("480"); }, [&] { return std::to_string(s.ImageMaxHeight()); }, "480"},
        {"Edit6", [&] { form.Edit6.setText("3"); }, [&] { return std::to_string(s.PreviewsPerRow()); }, "3"},
        {"Edit9", [&] { form.Edit9.setText("© Já"); }, text([&] { return s.WatermarkText(); }), "© Já"},
        {"Label16", [&] { form.Label16.setText("/p/w.jpg"); }, text([&] { return s.WatermarkPicture(); }), "/p/w.jpg"},
        {"ComboBox1", [&] { form.ComboBox1.setEditText("DejaVu Sans"); }, text([&] { return s.WatermarkFontName(); }),
         "DejaVu Sans"},
        {"ComboBox2", [&] { form.ComboBox2.setCurrentIndex(0); }, [&] { return std::to_string(s.WatermarkFontSize()); },
         "8"},
        {"CheckBox1", [&] { form.CheckBox1.setChecked(true); }, [&] { return std::to_string(s.DateCaptions()); }, "1"},
        {"CheckBox2", [&] { form.CheckBox2.setChecked(false); }, [&] { return std::to_string(s.RotateByExif()); }, "0"},
        {"CheckBox3", [&] { form.CheckBox3.setChecked(true); }, [&] { return std::to_string(s.WatermarkBold()); }, "1"},
        {"CheckBox4", [&] { form.CheckBox4.setChecked(true); }, [&] { return std::to_string(s.WatermarkItalic()); },
         "1"},
        {"UpDown1", [&] { form.UpDown1.Step(true); }, [&] { return std::to_string(s.WatermarkVisibility()); }, "2"},
        {"Shape1", [&] { form.Shape1.SetBrushColor(QColor(0x11, 0x22, 0x33)); },
         [&] { return std::to_string(s.WatermarkColor()); }, std::to_string(0x332211)},
        {"Memo2", [&] { form.Memo2.setPlainText("a\n\nb\n"); },
         [&] { return std::to_string(s.FooterLineCount()) + s.FooterLine(1) + s.FooterLine(2); }, "3b"},
    };
    for (const Case& c : cases) {
        const std::string before = c.read();
        c.change();
        EXPECT_EQ(c.read(), c.expected) << c.what;
        EXPECT_NE(before, c.expected) << c.what << " changed nothing";
    }
}

TEST(Form1Settings, MemoLinesAsTyped) {
    TTestForm form;
    TGallerySettings& s = form.Settings();
    EXPECT_EQ(s.HeaderLineCount(), 22);
    EXPECT_EQ(s.HeaderLine(0), "<script language='javascript'>");
    EXPECT_EQ(s.FooterLine(2), "</html>");
    form.Memo1.setPlainText("");
    EXPECT_EQ(s.HeaderLineCount(), 0);
    form.Memo1.setPlainText("a\r\nb\rc\n");  // pasted breaks of every kind, as the page text splits them
    EXPECT_EQ(s.HeaderLineCount(), 3);
    EXPECT_EQ(s.HeaderLine(1) + s.HeaderLine(2), "bc");
    form.Memo1.setPlainText("only\n");  // a closing line break adds no line
    EXPECT_EQ(s.HeaderLineCount(), 1);
    try {
        s.HeaderLine(1);
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (1)");
    }
}

TEST(Form1Host, SourcesComeFromTheListAndAGoneEntryFails) {
    TTestForm form;
    form.SetRows({"/a.jpg", "/b.jpg"});
    TRunHost& host = form.Host();
    EXPECT_EQ(host.SourceCount(), 2);
    EXPECT_EQ(host.SourceAt(1), "/b.jpg");
    EXPECT_THROW(host.SourceAt(2), EListError);
    host.SetProgressMax(0);  // one photograph: an empty range, not a busy bar
    host.SetProgressPosition(0);
    EXPECT_EQ(form.ProgressBar1.Max(), 0);
    EXPECT_EQ(form.ProgressBar1.value(), 0);
    EXPECT_EQ(form.ProgressBar1.maximum(), 1);
    host.SetProgressPosition(5);  // past the end: kept within the range
    EXPECT_EQ(form.ProgressBar1.Position(), 0);
    EXPECT_EQ(host.ScreenPixelsPerInch(), 96);  // the offscreen screen's resolution
}

// The caption is the window's only record of the run's state: exact and case-sensitive,
// the initial caption with its trailing blank counts as Idle.
TEST(Form1Host, RunStateIsTheGenerateCaption) {
    TTestForm form;
    TRunHost& host = form.Host();
    EXPECT_EQ(form.Button2.text(), "Generovat ");
    EXPECT_EQ(host.RunState(), TRunState::Idle);
    const struct {
        const char* caption;
        TRunState state;
    } reads[] = {
        {"Zastavit", TRunState::Running}, {"Generovat", TRunState::Stopped}, {"Generovat ", TRunState::Idle},
        {"zastavit", TRunState::Idle},    {"Generovat  ", TRunState::Idle},  {"", TRunState::Idle},
    };
    for (const auto& c : reads) {
        form.Button2.setText(QString::fromUtf8(c.caption));
        EXPECT_EQ(host.RunState(), c.state) << c.caption;
    }
    const struct {
        TRunState state;
        const char* caption;
    } writes[] = {{TRunState::Running, "Zastavit"}, {TRunState::Stopped, "Generovat"}, {TRunState::Idle, "Generovat "}};
    for (const auto& c : writes) {
        host.SetRunState(c.state);
        EXPECT_EQ(form.Button2.text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(host.RunState(), c.state);
    }
}

TEST(VisibilityLabel, PositionTimesTenRightAlignedInThree) {
    EXPECT_EQ(VisibilityLabelText(0), "Viditelnost   0%");
    EXPECT_EQ(VisibilityLabelText(1), "Viditelnost  10%");
    EXPECT_EQ(VisibilityLabelText(10), "Viditelnost 100%");
}

TEST(Form1UpDown1Click, ArrowsStopAtTheEndsAndUpdateTheLabel) {
    TTestForm form;
    form.UpDown1.Step(false);
    EXPECT_EQ(form.Label14.text(), "Viditelnost   0%");
    form.UpDown1.Step(false);  // no wrap-around
    EXPECT_EQ(form.UpDown1.Position(), 0);
    for (int i = 0; i < 12; ++i) form.UpDown1.Step(true);
    EXPECT_EQ(form.UpDown1.Position(), 10);
    EXPECT_EQ(form.Label14.text(), "Viditelnost 100%");
}

TEST(Form1Image2Click, ColourDialogConfirmedCancelledAndReopenedWithItsLastColour) {
    TTestForm form;
    form.show();
    form.colorAnswers.push_back(QColor(200, 10, 20));
    form.Image2Click();
    EXPECT_EQ(form.Shape1.BrushColor(), QColor(200, 10, 20));
    form.Image2Click();  // cancelled
    EXPECT_EQ(form.Shape1.BrushColor(), QColor(200, 10, 20));
    ASSERT_EQ(form.colorDialogOpenedWith.size(), 2u);
    EXPECT_EQ(form.colorDialogOpenedWith[0], QColor(Qt::black));
    EXPECT_EQ(form.colorDialogOpenedWith[1], QColor(200, 10, 20));
}

TEST(Form1Button4Click, ChosenPictureGoesIntoTheHiddenLabel) {
    TTestForm form;
    form.openFileAnswers.push_back(QString("/photos/znak.jpg"));
    form.Button4Click();
    EXPECT_EQ(form.Label16.text(), "/photos/znak.jpg");
    EXPECT_FALSE(form.Label16.isVisibleTo(&form));
    form.Button4Click();  // cancelled
    EXPECT_EQ(form.Label16.text(), "/photos/znak.jpg");
    const TOpenPictureDialog::TOptions options{.allowMultiSelect = false, .fileMustExist = true};
    EXPECT_EQ(form.OpenPictureDialog2.Options(), options);
}

TEST(DefaultOutputFolder, HomeFolderAndGalerie) {
    const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        const char* home;
        const char* folder;
    };
    for (const Case& c :
         {Case{"/home/eva", "/home/eva/galerie/"}, Case{"/home/eva/", "/home/eva/galerie/"}, Case{"/", "/galerie/"}}) {
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(DefaultOutputFolder(), c.folder) << c.home;
    }
    ::setenv("HOME", saved.c_str(), 1);
}

TEST(CzechTranslations, QtsOwnWordsAreCzech) {
    QTranslator translator;
    ASSERT_TRUE(InstallCzechTranslations(*QCoreApplication::instance(), translator));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
}  // namespace galerie::test
