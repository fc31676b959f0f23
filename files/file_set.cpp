/*
 * Checks over the files of one run, told apart by FileIdentity rather than by name. Duplicates and
 * an output that is also an input are refused by identity, a chip set's order is checked against
 * what LanesByName reads from the bare names, and PlaceOfName keys a new file by its folder's
 * identity and its name.
 */
#include "files/file_set.h"

#include <map>

#include "engine/base/errors.h"
#include "engine/chips/chips.h"

namespace quorvex {

void RequireDistinctFiles(std::span<const std::string> Paths, Links Taken) {
    // Keyed by identity, so that "a.img" and "./a.img" meet in one entry; the pointer names the
    // path seen first.
    std::map<FileIdentity, const std::string*> Seen;
    for (const std::string& Path : Paths) {
        const std::optional<FileIdentity> File =
            Taken == Links::Followed ? IdentifyFile(Path) : IdentifyName(Path);
        if (!File) {
            continue;  // its open reports why there is none
        }
        if (const auto [At, New] = Seen.emplace(*File, &Path); !New) {
            throw ImageError("\"" + Path + "\" is the same file as \"" + *At->second +
                             "\": each file is given once.");
        }
    }
}

void RequireNotAnInput(const std::string& Output, std::span<const std::string> Inputs) {
    // An output that does not exist yet cannot be any input, so there is nothing to compare.
    const std::optional<FileIdentity> Target = IdentifyFile(Output);
    if (!Target) {
        return;
    }
    for (const std::string& Input : Inputs) {
        if (IdentifyFile(Input) == Target) {
            throw FileCreateError(Output, "It is one of the files this run reads");
        }
    }
}

std::vector<std::string> FileNamesOnly(const std::vector<std::string>& Paths) {
    std::vector<std::string> Names;
    for (const std::string& Path : Paths) {
        Names.push_back(FileNameOnly(Path));
    }
    return Names;
}

void RequireOrderOfNames(const std::vector<std::string>& Paths) {
    const std::optional<std::vector<std::size_t>> Lanes = LanesByName(FileNamesOnly(Paths));
    if (!Lanes) {
        return;  // the names give no order
    }
    std::vector<std::string> Ordered(Paths.size());
    // Lanes[K] is the lane that the name of Paths[K] gives: for Paths "b" then "a" with Lanes {1,
    // 0}, Ordered is "a" then "b", which differs from Paths, so the error lists "a b".
    for (std::size_t K = 0; K < Paths.size(); ++K) {
        Ordered[(*Lanes)[K]] = Paths[K];
    }
    if (Ordered == Paths) {
        return;
    }
    std::string List;
    for (const std::string& Path : Ordered) {
        List += (List.empty() ? "" : " ") + Path;
    }
    throw ImageError("The names of the chips give them another order: give them as " + List + ".");
}

NamePlace PlaceOfName(const std::string& Path) {
    const std::string Folder = FolderPart(Path);
    // A bare name's folder is empty, so the current folder "." is looked up in its place.
    NamePlace Place{IdentifyFile(Folder.empty() ? "." : Folder), {}, FileNameOnly(Path)};
    if (!Place.Folder) {
        Place.FolderText = Folder;
    }
    return Place;
}

}  // namespace quorvex
