// The window program: Qt's application object, the Czech translation of Qt's own words,
// the one window, and the message loop until that window closes.
#include <QApplication>
#include <QTranslator>

#include "app/czech_translations.h"
#include "app/unit1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTranslator translator;
    galerie::InstallCzechTranslations(application, translator);

    galerie::TForm1 Form1;
    Form1.show();
    return application.exec();
}
