/*
 * Shows errors in a modal message box: ShowErrorMessage builds the box, and
 * ErrorDisplayingApplication routes each exception that escapes event delivery into it.
 */
#include "ui/qt/error_display.h"

#include <QMessageBox>
#include <exception>

#include "ui/model/pure/error_text.h"

namespace quorvex {

void ShowErrorMessage(std::string_view Message) {
    const std::string Title =
        ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
    const std::string Text = MessageBoxText(Message);
    QMessageBox Box(QMessageBox::Critical, QString::fromStdString(Title),
                    QString::fromStdString(Text), QMessageBox::Ok, QApplication::activeWindow());
    // ApplicationModal blocks every window of the program while exec runs its own event loop until
    // OK is pressed.
    Box.setWindowModality(Qt::ApplicationModal);
    Box.exec();
}

ErrorDisplayingApplication::ErrorDisplayingApplication(int& ArgCount, char** Args)
    : QApplication(ArgCount, Args) {}

bool ErrorDisplayingApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        ShowErrorMessage(Error.what());
    } catch (...) {
        // The program raises nothing else; whatever a library throws is still shown.
        ShowErrorMessage("Unknown error");
    }
    // The failed event counts as handled, so Qt does not pass it on elsewhere.
    return true;
}

}  // namespace quorvex
