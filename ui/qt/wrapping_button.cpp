#include "ui/qt/wrapping_button.h"

#include <QLabel>
#include <QResizeEvent>

namespace quorvex {

namespace {

// Room left for the button's frame and focus rectangle around the caption.
constexpr int CaptionMargin = 6;

}  // namespace

WrappingButton::WrappingButton(QWidget* Parent) : QPushButton(Parent), Label_(new QLabel(this)) {
    // QPushButton paints its text on one line; the label draws the caption instead and lets
    // every click and key reach the button underneath.
    Label_->setWordWrap(true);
    Label_->setAlignment(Qt::AlignCenter);
    Label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label_->setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}

void WrappingButton::SetCaption(const QString& Caption) {
    Label_->setText(Caption);
    setAccessibleName(Caption);
}

QString WrappingButton::Caption() const {
    return Label_->text();
}

void WrappingButton::resizeEvent(QResizeEvent* Event) {
    QPushButton::resizeEvent(Event);
    Label_->setGeometry(
        rect().adjusted(CaptionMargin, CaptionMargin, -CaptionMargin, -CaptionMargin));
}

}  // namespace quorvex
