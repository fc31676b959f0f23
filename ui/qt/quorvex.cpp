// The window program's start-up: the application, its one main window, the message loop.
#include <QByteArray>
#include <iostream>

#include "os/process_start_posix.h"
#include "ui/qt/application_icon.h"
#include "ui/qt/display_check.h"
#include "ui/qt/error_display.h"
#include "ui/qt/mainunit.h"

int main() {
    if (!quorvex::posix::PrepareProcessStart()) {
        return 1;
    }
    const auto Platform = quorvex::ChooseQtPlatform(quorvex::ProcessDisplayEnvironment(),
                                                    quorvex::SystemDisplayProbe());
    if (!Platform) {
        std::cerr << quorvex::NoDisplayMessage << '\n';
        return 1;
    }
    // The toolkit then tries only a display that answered.
    if (!Platform->empty()) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*Platform));
    }
    // The command line is not read: the toolkit sees the program's name only.
    static char ProgramName[] = "quorvex";
    static char* Args[] = {ProgramName, nullptr};
    static int ArgCount = 1;
    quorvex::ErrorDisplayingApplication Application(ArgCount, Args);
    Application.setWindowIcon(quorvex::ApplicationIcon());
    Application.setDesktopFileName("quorvex");

    quorvex::TMainForm MainForm;
    MainForm.show();
    return Application.exec();
}
