// The window program: Qt's application object, the Czech translation of Qt's own words,
// the one window with the photographs named on the command line, and the message loop
// until that window closes.
#include <QApplication>
#include <QTranslator>

#include "app/czech_translations.h"
#include "app/message_boxes.h"
#include "app/unit1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTranslator translator;
    galerie::InstallCzechTranslations(application, translator);

    galerie::TForm1 Form1;
    Form1.show();
    // Files a file manager opens with the program; Qt has taken its own options out of argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    galerie::RunHandler([&] { Form1.AddCommandLineFiles(arguments); });
    return application.exec();
}
