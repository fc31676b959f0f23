// The files of one run. They are told apart as files, never by their names: "a.img",
// "./a.img" and a hard link of it are one file, which a chip set, a join or a split takes once,
// and which no output of the run may replace. Their names may tell the order of a chip set.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "files/image_file.h"

namespace quorvex {

enum class Links {
    Followed,  // a link is the file it leads to, as a read takes it
    Replaced,  // a link is a file of its own, as a new file in its place replaces it
};

// Raises ImageError when two of Paths lead to one file, naming both.
void RequireDistinctFiles(std::span<const std::string> Paths, Links Taken = Links::Followed);

// Raises FileCreateError when Output leads to one of Inputs, which writing it would replace.
void RequireNotAnInput(const std::string& Output, std::span<const std::string> Inputs);

// Where a new file at Path takes its name: its folder, as the file that the folder is (as the
// path's text when it cannot be looked up), and the name in it.
struct NamePlace {
    std::optional<FileIdentity> Folder;
    std::string FolderText;  // empty when Folder is known
    std::string Name;
    bool operator<(const NamePlace& Other) const {
        return std::tie(Folder, FolderText, Name) <
               std::tie(Other.Folder, Other.FolderText, Other.Name);
    }
};
NamePlace PlaceOfName(const std::string& Path);

// The file name of each path, without its folder.
std::vector<std::string> FileNamesOnly(const std::vector<std::string>& Paths);

// Raises ImageError when the names of the chip files, given in Paths in lane order, give them
// another order (LanesByName): the message lists them in the order that their names give.
void RequireOrderOfNames(const std::vector<std::string>& Paths);

}  // namespace quorvex
