// The window program's --help and --version: answered before any display is needed, the
// version the one galerie-cli prints; and which of Qt's messages reach its standard error.
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "app/program_options.h"
#include "app/qt_message_filter.h"

namespace galerie::test {
namespace {

struct InformationCase {
    std::vector<std::string> arguments;
    // Empty when the arguments ask for no information and the window is to open.
    std::optional<std::string> text;
};

TEST(WindowProgramOptions, HelpAndVersionAreTheOnlyAnswersWithoutAWindow) {
    // An option counts only as a whole argument, so "--helpful.jpg" is a file name, but it counts
    // at any position, as after photo.jpg. With both options given, help wins even when it comes
    // second.
    const InformationCase cases[] = {
        {{}, std::nullopt},
        {{"photo.jpg"}, std::nullopt},
        {{"--helpful.jpg"}, std::nullopt},
        {{"--help"}, WindowHelpText()},
        {{"-h"}, WindowHelpText()},
        {{"photo.jpg", "--help"}, WindowHelpText()},
        {{"--version"}, WindowVersionText()},
        {{"--version", "--help"}, WindowHelpText()},
    };
    for (const InformationCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(InformationOptionText(c.arguments), c.text);
    }
    // The cases above compare the texts with themselves, so these two lines pin down what the
    // texts say.
    EXPECT_NE(WindowHelpText().find("Aktualizovat"), std::string::npos);
    EXPECT_EQ(WindowVersionText(), "galerie " GALERIE_VERSION_FOR_TESTS "\n");
}

struct ProgramOutput {
    int exitCode = -1;
    std::string out, err;
};

// The program with no display of any kind in its environment.
ProgramOutput RunWithoutDisplay(const QString& program, const QStringList& arguments) {
    // Everything but the three variables is kept. QT_QPA_PLATFORM goes too, because a platform set
    // there could let Qt start without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started. An ASSERT cannot be used in a function
    // that returns a value, so the run goes on to the result below.
    EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    // The exit code means something only after a normal exit; a crash gives -1, which no caller
    // takes for success.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST(WindowProgramOptions, HelpAndVersionPrintAndExitWithoutADisplay) {
    const ProgramOutput help = RunWithoutDisplay(QStringLiteral(GALERIE_EXECUTABLE), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out, WindowHelpText());
    EXPECT_EQ(help.err, "");
    const ProgramOutput version = RunWithoutDisplay(QStringLiteral(GALERIE_EXECUTABLE), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.err, "");
    // One version number for both programs.
    const ProgramOutput cli = RunWithoutDisplay(QStringLiteral(GALERIE_CLI_PATH), {QStringLiteral("--version")});
    // The prefix must be there before it is cut off below: its 12 characters go, and the version
    // with its line end remains to follow "galerie ".
    ASSERT_EQ(cli.out.rfind("galerie-cli ", 0), 0u) << cli.out;
    EXPECT_EQ(version.out, "galerie " + cli.out.substr(std::string("galerie-cli ").size()));
}

TEST(WindowProgramOptions, OnlyCriticalAndFatalQtMessagesReachStandardError) {
    const std::pair<QtMsgType, bool> cases[] = {
        {QtDebugMsg, false}, {QtInfoMsg, false}, {QtWarningMsg, false}, {QtCriticalMsg, true}, {QtFatalMsg, true},
    };
    for (const auto& [type, shown] : cases) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(ReachesStandardError(type), shown);
        std::ostringstream captured;
        // Standard error is caught in a string for this one call and put back before the check, as
        // `captured` ends with each round.
        std::streambuf* const saved = std::cerr.rdbuf(captured.rdbuf());
        // Called directly, not through qFatal, which would end the test program after the handler
        // returns. The text is the same for each type, so only the type decides.
        WindowQtMessages(type, QMessageLogContext(), QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"));
        std::cerr.rdbuf(saved);
        EXPECT_EQ(captured.str(), shown ? "QStandardPaths: XDG_RUNTIME_DIR not set\n" : "");
    }
}

}  // namespace
}  // namespace galerie::test
