// The window program's start-up: its command line, a display that answers, the application,
// its one main window with the command line's images checked, the message loop.
#include <QByteArray>
#include <QFile>
#include <QMetaObject>
#include <iostream>
#include <string>
#include <vector>

#include "os/process_start_posix.h"
#include "ui/qt/application_icon.h"
#include "ui/qt/display_check.h"
#include "ui/qt/error_display.h"
#include "ui/qt/mainunit.h"
#include "ui/qt/toolkit_trial.h"
#include "ui/qt/window_arguments.h"

namespace {

enum ExitStatus : int { ExitClosed = 0, ExitNoDisplay = 1, ExitUsage = 2 };

// The help or the version, which need no display; a failed write is a failure too.
int PrintAndExit(std::string_view Text) {
    if (!(std::cout << Text << std::flush)) {
        std::cerr << "quorvex: cannot write to standard output\n";
        return ExitUsage;
    }
    return ExitClosed;
}

// Sets the toolkit's platform when one display answers, and makes sure the toolkit starts on
// it: otherwise the toolkit would hang on a silent display or abort the process.
bool PrepareDisplay() {
    const auto Platform = quorvex::ChooseQtPlatform(quorvex::CurrentDisplayEnvironment(),
                                                    quorvex::SystemDisplayProbe());
    if (!Platform) {
        return false;
    }
    if (!Platform->empty()) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*Platform));
    }
    return quorvex::ToolkitStarts();
}

QStringList LocalFiles(const std::vector<std::string>& Files) {
    QStringList Names;
    for (const std::string& File : Files) {
        Names << QFile::decodeName(QByteArray::fromStdString(File));
    }
    return Names;
}

}  // namespace

int main(int ArgCount, char** Args) {
    if (!quorvex::posix::PrepareProcessStart()) {
        return ExitNoDisplay;
    }
    const quorvex::WindowArguments Arguments =
        quorvex::ParseWindowArguments(std::vector<std::string>(Args + 1, Args + ArgCount));
    if (!Arguments.Problem.empty()) {
        std::cerr << "quorvex: " << Arguments.Problem << "\nTry 'quorvex --help'\n";
        return ExitUsage;
    }
    if (Arguments.Help) {
        return PrintAndExit(quorvex::WindowUsage);
    }
    if (Arguments.Version) {
        return PrintAndExit("quorvex " QUORVEX_VERSION "\n");
    }
    if (!PrepareDisplay()) {
        std::cerr << quorvex::NoDisplayMessage << '\n';
        return ExitNoDisplay;
    }
    // The toolkit sees the program's name only: every argument is the program's own.
    static char ProgramName[] = "quorvex";
    static char* ToolkitArgs[] = {ProgramName, nullptr};
    static int ToolkitArgCount = 1;
    quorvex::ErrorDisplayingApplication Application(ToolkitArgCount, ToolkitArgs);
    Application.setWindowIcon(quorvex::ApplicationIcon());
    Application.setDesktopFileName("quorvex");

    quorvex::TMainForm MainForm;
    MainForm.show();
    // Checked once the loop runs, so the window is there to show each step.
    const QStringList Files = LocalFiles(Arguments.Files);
    QMetaObject::invokeMethod(
        &MainForm, [&MainForm, Files] { MainForm.CheckImageFiles(Files); }, Qt::QueuedConnection);
    return Application.exec();
}
