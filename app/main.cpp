// The window program: its help and version without a window, then Qt's application
// object, the Czech translation of Qt's own words, the one window with the photographs
// named on the command line, and the message loop until that window closes.
#include <QApplication>
#include <QTranslator>

#include <iostream>
#include <string>
#include <vector>

#include "app/czech_translations.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/program_options.h"
#include "app/qt_message_filter.h"
#include "app/unit1.h"

int main(int argc, char* argv[]) {
    // Answered before the application object, which needs a display.
    if (const auto text = galerie::InformationOptionText(std::vector<std::string>(argv + 1, argv + argc))) {
        std::cout << *text;
        return 0;
    }
    qInstallMessageHandler(galerie::WindowQtMessages);
    QApplication application(argc, argv);
    QTranslator translator;
    galerie::InstallCzechTranslations(application, translator);

    galerie::TForm1 Form1;
    galerie::TMainWindow window(Form1);
    window.show();
    // Files a file manager opens with the program; Qt has taken its own options out of argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    galerie::RunHandler([&] { Form1.AddCommandLineFiles(arguments); });
    return application.exec();
}
