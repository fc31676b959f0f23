#include "ui/qt/image_file_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringList>

#include "ui/model/pure/form_layout.h"
#include "ui/qt/qt_text.h"

namespace quorvex {

namespace {

QString FilterText() {
    QStringList Patterns;
    for (const std::string_view Pattern : OpenDialogPatterns) {
        Patterns << ToQString(Pattern);
    }
    return ToQString(OpenDialogFilterName) + " (" + Patterns.join(' ') + ")";
}

}  // namespace

ImageFileDialog::ImageFileDialog(QWidget* Parent) : QFileDialog(Parent) {
    // Qt's own dialog behaves the same on every desktop; its filters match in any letter case,
    // so tos206.img shows as well as TOS206.IMG. The filter shows by its name alone.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(FilterText());
}

bool ImageFileDialog::Execute() {
    if (!FileName_.isEmpty()) {
        selectFile(FileName_);
    }
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) {
        return false;
    }
    FileName_ = selectedFiles().constFirst();
    return true;
}

void ImageFileDialog::done(int Result) {
    HideCompletions();
    QFileDialog::done(Result);
}

// The completion list of the name box is a window of its own that closing the dialog leaves
// open, over the main window, where it would swallow the next click.
void ImageFileDialog::HideCompletions() const {
    for (const QLineEdit* Edit : findChildren<QLineEdit*>()) {
        if (Edit->completer() != nullptr && Edit->completer()->popup() != nullptr) {
            Edit->completer()->popup()->hide();
        }
    }
}

}  // namespace quorvex
