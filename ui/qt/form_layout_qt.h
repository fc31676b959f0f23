// The stored layout applied to Qt widgets.
#pragma once

#include <QFont>

#include "ui/model/pure/form_layout.h"

class QWidget;

namespace quorvex {

// The face of the layout asked for first, then faces that most Linux systems have.
QFont MakeFont(const FontSpec& Spec);

// Name, position, size and font of a control as the layout stores them; the control keeps them
// whatever happens to its window.
void PlaceControl(QWidget& Control, const ControlSpec& Spec);

}  // namespace quorvex
