// The file-open dialog for image files: one filter, and the last confirmed path offered again.
#pragma once

#include <QFileDialog>

namespace quorvex {

class ImageFileDialog : public QFileDialog {
    Q_OBJECT

  public:
    explicit ImageFileDialog(QWidget* Parent);

    // Shows the dialog modally; true when the user confirmed a choice. A name typed for a file
    // that does not exist is accepted: opening it is the check's business.
    bool Execute();
    // The full path of the last confirmed choice, or of a file chosen another way (dropped on
    // the window): the dialog offers it next time.
    QString FileName() const { return FileName_; }
    void SetFileName(const QString& FileName) { FileName_ = FileName; }

  protected:
    void done(int Result) override;

  private:
    void HideCompletions() const;

    QString FileName_;
};

}  // namespace quorvex
