// The window program's start-up: the application, its one main window, the message loop.
#include <iostream>

#include "ui/application_icon.h"
#include "ui/display_check.h"
#include "ui/error_display.h"
#include "ui/mainunit.h"

int main() {
    if (!quorvex::HasDisplay()) {
        std::cerr << quorvex::NoDisplayMessage << '\n';
        return 1;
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
