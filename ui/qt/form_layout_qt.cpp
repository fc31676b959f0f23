/*
 * Turns the stored layout's font and control specifications into Qt fonts and widget geometry.
 */
#include "ui/qt/form_layout_qt.h"
#include "ui/qt/qt_text.h"

#include <QWidget>

namespace quorvex {

QFont MakeFont(const FontSpec& Spec) {
    QFont Font;
    // Qt uses the first family in this list that is installed.
    Font.setFamilies({ToQString(Spec.Face), "DejaVu Sans", "Liberation Sans", "Sans Serif"});
    Font.setPixelSize(Spec.PixelHeight);
    Font.setBold(Spec.Bold);
    Font.setItalic(Spec.Italic);
    return Font;
}

void PlaceControl(QWidget& Control, const ControlSpec& Spec) {
    Control.setObjectName(ToQString(Spec.Name));
    Control.setGeometry(Spec.Bounds.Left, Spec.Bounds.Top, Spec.Bounds.Width, Spec.Bounds.Height);
    Control.setFont(MakeFont(Spec.Font));
}

}  // namespace quorvex
