// A push button whose caption wraps onto several lines when it does not fit the button's width.
#pragma once

#include <QPushButton>

class QLabel;

namespace quorvex {

class WrappingButton : public QPushButton {
    Q_OBJECT

  public:
    explicit WrappingButton(QWidget* Parent = nullptr);

    void SetCaption(const QString& Caption);
    QString Caption() const;
    const QLabel& CaptionLabel() const { return *Label_; }

  protected:
    void resizeEvent(QResizeEvent* Event) override;

  private:
    QLabel* Label_;
};

}  // namespace quorvex
