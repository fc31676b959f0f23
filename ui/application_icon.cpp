#include "ui/application_icon.h"

// The icon resource lives in a static library; its registration has to be asked for.
static void RegisterIconResource() {
    Q_INIT_RESOURCE(quorvex);
}

namespace quorvex {

QIcon ApplicationIcon() {
    RegisterIconResource();
    QIcon Icon;
    for (const int Size : {16, 24, 32, 48, 64, 128, 256}) {
        Icon.addFile(QString(":/icons/quorvex-%1.png").arg(Size), QSize(Size, Size));
    }
    return Icon;
}

}  // namespace quorvex
