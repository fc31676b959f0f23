// The application's default error display: an error that leaves a command uncaught is shown
// in a message box, and the program goes on.
#pragma once

#include <QApplication>
#include <string_view>

namespace quorvex {

// A modal critical message box with one OK button over the active window; the caption is the
// application title, the text the message with its full stop.
void ShowErrorMessage(std::string_view Message);

// Qt lets no exception cross its event loop, so errors are caught where each event is
// delivered and shown there.
class ErrorDisplayingApplication : public QApplication {
    Q_OBJECT

  public:
    ErrorDisplayingApplication(int& ArgCount, char** Args);

    bool notify(QObject* Receiver, QEvent* Event) override;
};

}  // namespace quorvex
