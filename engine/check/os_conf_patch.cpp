#include "engine/check/os_conf_patch.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/check/process.h"
#include "engine/check/sum_check.h"
#include "engine/sums/sum_write.h"

namespace quorvex {

namespace {

// The lines of a quiet run, kept to be shown if the run ends in a way the user must see.
class DeferredLog : public LogSink {
  public:
    void LogMessage(const std::string& Msg) override { Lines_.push_back(Msg); }
    void ShowIn(LogSink& Log) const {
        for (const std::string& Line : Lines_) {
            Log.LogMessage(Line);
        }
    }

  private:
    std::vector<std::string> Lines_;
};

std::string CountryText(int Number) {
    const Country* Place = FindCountry(Number);
    if (Place == nullptr) {
        return "number " + std::to_string(Number);
    }
    return *Place->Code == '\0' ? Place->Name : std::string(Place->Name) + " (" + Place->Code + ")";
}

// os_conf of each image of the file as it is and as the change makes it.
struct ConfChange {
    std::int64_t Start;  // where the image starts in the file
    bool Swapped;        // its byte order, which a slot of a file of slots has of its own
    std::uint16_t Old, New;
};

std::vector<ConfChange> ChangesOfEachImage(const DecidedFile& File, const OsConfChange& Change) {
    std::vector<ConfChange> Changes;
    for (const std::int64_t Start : File.Content.ImageStarts()) {
        // The decision has accepted the image, so each of its starts shows its byte order.
        const OsHeader Header =
            ReadOsHeader(File.Bytes().subspan(static_cast<std::size_t>(Start))).value();
        Changes.push_back({Start, Header.Swapped, Header.Conf, ChangedOsConf(Header.Conf, Change)});
    }
    return Changes;
}

// An image whose sum is wrong is left as it is, since a repair would then bless whatever made
// it wrong. A change cut short leaves the one exception: in an image whose os_conf says what
// the change asks for already, a wrong sum that covers os_conf's low byte is the change's to
// complete. No cut leaves any other sum wrong.
bool SumWrongBeforeTheChange(const ImageContent& Content, const std::vector<ConfChange>& Changes) {
    for (const SumEntry& Sum : Content.Sums) {
        const ConfChange& Conf =
            *std::find_if(Changes.begin(), Changes.end(),
                          [&Sum](const ConfChange& Image) { return Image.Start == Sum.Start; });
        const std::int64_t Written =
            Conf.Start + static_cast<std::int64_t>(OsConfLowByteAt(Conf.Swapped));
        if (Sum.Wrong() && (Conf.Old != Conf.New || !SumCovers(Sum, Written))) {
            return true;
        }
    }
    return false;
}

void LogChange(const std::string& FileName, const OsConfChange& Change, const ConfChange& Conf,
               LogSink& Log) {
    Log.LogMessage("");
    Log.LogMessage("Changing the OS header of " + FileName + ".");
    if (Change.Country) {
        Log.LogMessage("Country: " + CountryText(CountryOf(Conf.Old)) + " -> " +
                       CountryText(CountryOf(Conf.New)));
    }
    if (Change.Pal) {
        Log.LogMessage(std::string("Video standard: ") + VideoName(IsPal(Conf.Old)) + " -> " +
                       VideoName(IsPal(Conf.New)));
    }
}

}  // namespace

CheckOutcome ChangeOsConf(ImageStream& FileStream, const std::string& FileName,
                          const OsConfChange& Change, LogSink& Log, RepairMode Mode, Reading As) {
    DeferredLog Inspection;
    std::optional<DecidedFile> Read;
    try {
        Read.emplace(ReadAndDecide(FileStream, FileName, Inspection, As));
    } catch (const std::exception&) {
        Inspection.ShowIn(Log);
        throw;
    }
    const DecidedFile& File = *Read;
    const ImageContent& Content = File.Content;
    const std::vector<ConfChange> Changes = ChangesOfEachImage(File, Change);
    if (Changes.empty()) {
        Inspection.ShowIn(Log);
        throw ImageError("No slot of the file holds a TOS image whose header is changed.");
    }
    if (SumWrongBeforeTheChange(Content, Changes)) {
        Inspection.ShowIn(Log);
        LogChecks(Content, Content.Sums, File.Bytes(), Log, RepairMode::CheckOnly);
        Log.LogMessage("No change written: a sum is wrong already; repair the image first.");
        return CheckOutcome::SumsWrong;
    }
    // Every byte that changes, from the one decision: os_conf in each image, then the sums
    // that cover it at the places that the decision found.
    std::vector<std::uint8_t> Changed(File.Bytes().begin(), File.Bytes().end());
    for (const ConfChange& Conf : Changes) {
        StoreOsConf(std::span(Changed).subspan(static_cast<std::size_t>(Conf.Start)), Conf.Swapped,
                    Conf.New);
    }
    const std::vector<SumEntry> SumsAfter = SumsAt(Content, Changed);
    StoreSums(SumsAfter, Changed);
    std::optional<FilePlan> Planned;
    try {
        Planned.emplace(PlanChanges(Content, File.Bytes(), Changed));
    } catch (const std::exception&) {
        Inspection.ShowIn(Log);
        throw;
    }
    const FilePlan& Plan = *Planned;

    LogChange(FileName, Change, Changes.front(), Log);
    if (Mode == RepairMode::DryRun) {
        std::string Where;
        for (const ConfChange& Conf : Changes) {
            Where +=
                Format("%s offset %lld", Where.empty() ? " at" : " and",
                       static_cast<long long>(Conf.Start + static_cast<std::int64_t>(OsConfAt)));
        }
        Log.LogMessage(Format("%sos_conf would become %04X (it is %04X)", detail::DryRunPrefix,
                              unsigned{Changes.front().New}, unsigned{Changes.front().Old}) +
                       Where + ".");
    }
    Inspection.ShowIn(Log);
    // A change confined to os_conf is a burst of at most 16 bits in the bytes of any one sum,
    // and CRC-16 detects every such burst: the sums it breaks are always found.
    LogChecks(Content, SumsAfter, Changed, Log, Mode);
    if (Plan.Regions.empty()) {
        return CheckOutcome::SumsCorrect;  // os_conf says so already, under right sums
    }
    ImageStream* const Files[] = {&FileStream};
    const std::string Names[] = {FileName};
    CarryOut({{Plan}}, Files, Names, Log, Mode);
    // Wrong sums that the change went ahead over are those a cut change left: completed.
    const bool Completed = std::any_of(Content.Sums.begin(), Content.Sums.end(),
                                       [](const SumEntry& Sum) { return Sum.Wrong(); });
    return Completed ? CheckOutcome::HeaderChangedSumsRepaired : CheckOutcome::HeaderChanged;
}

}  // namespace quorvex
