#include "engine/sums/write_plan.h"

#include <algorithm>
#include <map>

#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/crc/crc16.h"
#include "engine/sums/sum_write.h"

namespace quorvex {

namespace {

// Writes Bytes at Offset, continuing after short writes; counts into Done what went in.
void WriteAllAt(ImageStream& File, std::int64_t Offset, std::span<const std::uint8_t> Bytes,
                std::size_t& Done) {
    while (Done < Bytes.size()) {
        const std::size_t Written =
            File.WriteAt(Offset + static_cast<std::int64_t>(Done), Bytes.subspan(Done));
        if (Written == 0 || Written > Bytes.size() - Done) {
            throw StreamWriteError();
        }
        Done += Written;
    }
}

// Puts the old bytes back over the first Done bytes of Region, where they still hold what went
// in: bytes that another program wrote there since are not this run's to take back. The error
// that stopped the run is the one reported; if putting the old bytes back fails as well, the
// file keeps what the writes left.
void PutBackPart(ImageStream& File, const PlannedRegion& Region, std::size_t Done) {
    try {
        std::vector<std::uint8_t> Now(Done);
        if (ReadFullAt(File, Region.Offset, Now) == Done &&
            std::equal(Now.begin(), Now.end(), Region.New.begin())) {
            std::size_t Restored = 0;
            WriteAllAt(File, Region.Offset, std::span(Region.Old).first(Done), Restored);
        }
    } catch (const Exception&) {
    }
}

void WriteRegion(ImageStream& File, const PlannedRegion& Region) {
    std::size_t Done = 0;
    try {
        WriteAllAt(File, Region.Offset, Region.New, Done);
    } catch (const Exception&) {
        if (Done > 0) {
            PutBackPart(File, Region, Done);
        }
        throw;
    }
}

// "1A 2B at offset 524286 (0x7FFFE)" for each run of bytes that change in Region.
std::vector<std::string> ChangedRuns(const PlannedRegion& Region) {
    std::vector<std::string> Runs;
    std::size_t I = 0;
    while (I < Region.New.size()) {
        if (Region.New[I] == Region.Old[I]) {
            ++I;
            continue;
        }
        std::size_t End = I;
        while (End < Region.New.size() && Region.New[End] != Region.Old[End]) {
            ++End;
        }
        const std::int64_t At = Region.Offset + static_cast<std::int64_t>(I);
        Runs.push_back(
            BytesToHex(std::span(Region.New).subspan(I), static_cast<std::int32_t>(End - I)) +
            Format(" at offset %lld (0x%llX)", static_cast<long long>(At),
                   static_cast<unsigned long long>(At)));
        I = End;
    }
    return Runs;
}

}  // namespace

void PlanRegion(FilePlan& Plan, std::int64_t Offset, std::size_t Length,
                std::span<const std::uint8_t> Old, std::span<const std::uint8_t> New) {
    const auto Start = static_cast<std::size_t>(Offset);
    if (Offset < 0 || Start + Length > Old.size() || Old.size() != New.size()) {
        throw RangeCheckError();
    }
    std::size_t First = Start, Last = Start + Length;
    while (First < Last && Old[First] == New[First]) {
        ++First;
    }
    while (Last > First && Old[Last - 1] == New[Last - 1]) {
        --Last;
    }
    if (First == Last) {
        return;
    }
    const auto Part = [First, Last](std::span<const std::uint8_t> Bytes) {
        return std::vector<std::uint8_t>(Bytes.begin() + static_cast<std::ptrdiff_t>(First),
                                         Bytes.begin() + static_cast<std::ptrdiff_t>(Last));
    };
    Plan.Regions.push_back({static_cast<std::int64_t>(First), Part(New), Part(Old)});
}

// Puts back the old bytes of the regions that went in before a write failed, the last first.
void PutBack(const std::vector<std::pair<ImageStream*, const PlannedRegion*>>& Written) {
    for (auto It = Written.rbegin(); It != Written.rend(); ++It) {
        PutBackPart(*It->first, *It->second, It->second->New.size());
    }
}

void WritePlanned(const WritePlan& Plan, std::span<ImageStream* const> Files) {
    for (const FilePlan& File : Plan.Files) {
        Files[File.File]->BeginChange();
    }
    std::vector<std::pair<ImageStream*, const PlannedRegion*>> Written;
    try {
        for (const FilePlan& File : Plan.Files) {
            ImageStream& Stream = *Files[File.File];
            for (const PlannedRegion& Region : File.Regions) {
                // The system puts written bytes on storage in any order: a region goes in only
                // once those before it are there, so that a power cut leaves, as a kill does,
                // the plan's first regions, which the same command run again completes.
                if (&Region != &File.Regions.front()) {
                    Stream.Flush();
                }
                Stream.RequireRegionAsRead(Region.Offset, Region.Old);
                WriteRegion(Stream, Region);
                Written.emplace_back(&Stream, &Region);
            }
        }
    } catch (const Exception&) {
        PutBack(Written);
        throw;
    }
    for (const FilePlan& File : Plan.Files) {
        Files[File.File]->Flush();
    }
}

void LogPlan(const WritePlan& Plan, std::span<const std::string> Names, LogSink& Log) {
    for (const FilePlan& File : Plan.Files) {
        std::string Text;
        for (const PlannedRegion& Region : File.Regions) {
            for (const std::string& Run : ChangedRuns(Region)) {
                Text += (Text.empty() ? "" : " and ") + Run;
            }
        }
        Log.LogMessage(detail::DryRunPrefix + ("would write " + Text) + " into " +
                       Names[File.File] + "; nothing was written.");
    }
}

}  // namespace quorvex
