/*
 * Recovers the exact file-system bytes for a path: the direct encoding is used when it has no
 * replacement character or names an existing file, and otherwise LocalFileName walks up the
 * folders, matching each unreadable name against its folder's entries.
 */
#include "ui/qt/local_file_name.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace quorvex {

namespace {

namespace fs = std::filesystem;

std::string Encoded(const QString& Path) {
    const QByteArray Bytes = QFile::encodeName(Path);
    return {Bytes.constData(), static_cast<std::size_t>(Bytes.size())};
}

bool Exists(const std::string& Name) {
    std::error_code Ignored;
    // symlink_status counts a dangling link as existing; an error, such as a folder that cannot be
    // read, counts as absent.
    return fs::exists(fs::symlink_status(Name, Ignored));
}

// The one entry of Folder whose decoded name is Name; empty when none or several are.
std::string EntryNamed(const std::string& Folder, const QString& Name) {
    std::string Found;
    std::error_code Error;
    // A reading error ends the scan, keeping whatever single match was found before it.
    for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
        const std::string Entry = It->path().filename().native();
        if (QFile::decodeName(QByteArray::fromStdString(Entry)) != Name) {
            continue;
        }
        if (!Found.empty()) {
            return {};
        }
        Found = Entry;
    }
    return Found;
}

}  // namespace

std::string LocalFileName(const QString& Path) {
    const std::string Direct = Encoded(Path);
    if (!Path.contains(QChar::ReplacementCharacter) || Exists(Direct)) {
        return Direct;
    }
    const QFileInfo Info(Path);
    // A path with no file name part, or one that is its own folder, ends the recursion.
    if (Info.fileName().isEmpty() || Info.path() == Path) {
        return Direct;
    }
    const std::string Folder = LocalFileName(Info.path());
    const std::string Entry = EntryNamed(Folder, Info.fileName());
    return Entry.empty() ? Direct : (fs::path(Folder) / Entry).native();
}

}  // namespace quorvex
