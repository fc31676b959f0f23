/*
 * Guards a run against naming one file twice: paths are compared by the FileIdentity that
 * IdentifyFile gives, not by their text. A path with no identity is passed over.
 */
#include "engine/distinct_files.h"

#include <map>

#include "engine/errors.h"

namespace quorvex {

void RequireDistinctFiles(std::span<const std::string> Paths) {
    std::map<FileIdentity, const std::string*> Seen;
    for (const std::string& Path : Paths) {
        const std::optional<FileIdentity> File = IdentifyFile(Path);
        if (!File) {
            continue;  // its open reports why there is none
        }
        // emplace keeps the first path seen, so the message names the later duplicate and the
        // earlier one.
        if (const auto [At, New] = Seen.emplace(*File, &Path); !New) {
            throw ImageError("\"" + Path + "\" is the same file as \"" + *At->second +
                             "\": each file is given once.");
        }
    }
}

void RequireNotAnInput(const std::string& Output, std::span<const std::string> Inputs) {
    const std::optional<FileIdentity> Target = IdentifyFile(Output);
    if (!Target) {
        return;
    }
    for (const std::string& Input : Inputs) {
        // An input with no identity compares unequal to the engaged Target, so it never matches.
        if (IdentifyFile(Input) == Target) {
            throw FileCreateError(Output, "It is one of the files this run reads");
        }
    }
}

NamePlace PlaceOfName(const std::string& Path) {
    const std::string Folder = FolderPart(Path);
    // A path with no folder part is placed in "."; FolderText is kept only when the folder has no
    // identity.
    NamePlace Place{IdentifyFile(Folder.empty() ? "." : Folder), {}, FileNameOnly(Path)};
    if (!Place.Folder) {
        Place.FolderText = Folder;
    }
    return Place;
}

}  // namespace quorvex
