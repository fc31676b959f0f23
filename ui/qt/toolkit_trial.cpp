#include "ui/qt/toolkit_trial.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "os/child_answer_posix.h"
#include "ui/qt/display_check.h"

namespace quorvex {

namespace {

// The toolkit's fatal messages end the trial without its abort and without a core dump.
void EndTrialOnFatal(QtMsgType Type, const QMessageLogContext&, const QString&) {
    if (Type == QtFatalMsg) {
        std::_Exit(1);
    }
}

bool StartsWithAScreen() {
    qInstallMessageHandler(EndTrialOnFatal);
    static char ProgramName[] = "quorvex";
    static char* Args[] = {ProgramName, nullptr};
    static int ArgCount = 1;
    // Left to the child's end: its exit closes the connection to the display.
    new QGuiApplication(ArgCount, Args);
    return QGuiApplication::primaryScreen() != nullptr;
}

}  // namespace

bool ToolkitStarts() {
    return posix::AnswersInChild(StartsWithAScreen, DisplayTimeLimit);
}

}  // namespace quorvex
