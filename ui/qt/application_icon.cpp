#include "ui/qt/application_icon.h"

#include <QDir>
#include <QFileInfo>

// The icon resource lives in a static library; its registration has to be asked for.
static void RegisterIconResource() {
    Q_INIT_RESOURCE(quorvex);
}

namespace quorvex {

QIcon ApplicationIcon() {
    RegisterIconResource();
    QIcon Icon;
    // Each image is one size; the icon reads the size off the image itself.
    for (const QFileInfo& Image : QDir(":/icons").entryInfoList(QDir::Files)) {
        Icon.addFile(Image.filePath());
    }
    return Icon;
}

}  // namespace quorvex
