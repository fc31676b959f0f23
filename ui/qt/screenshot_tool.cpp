// Makes the README's picture: the window after a check of one image, saved as a PNG.
// Usage: quorvex-screenshot IMAGE OUTPUT.png
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTest>
#include <iostream>

#include "ui/qt/application_icon.h"
#include "ui/qt/mainunit.h"

int main(int ArgCount, char** Args) {
    if (ArgCount != 3) {
        std::cerr << "usage: quorvex-screenshot IMAGE OUTPUT.png\n";
        return 2;
    }
    QApplication Application(ArgCount, Args);
    Application.setWindowIcon(quorvex::ApplicationIcon());
    quorvex::TMainForm MainForm;
    MainForm.show();
    if (!QTest::qWaitForWindowExposed(&MainForm)) {
        std::cerr << "quorvex-screenshot: the window did not show\n";
        return 1;
    }
    // Named from where the tool started: the check moves the current directory.
    const QString Output = QFileInfo(QFile::decodeName(Args[2])).absoluteFilePath();
    // What "Check and fix CRC" runs once the image has been chosen in the dialog.
    MainForm.CheckImageFiles({QFile::decodeName(Args[1])});
    QTest::qWait(200);
    return MainForm.grab().save(Output) ? 0 : 1;
}
