#include "engine/os_conf_patch.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/format.h"
#include "engine/image_layout.h"
#include "engine/process.h"
#include "engine/sum_write.h"

namespace quorvex {

namespace {

// The lines of a quiet run, kept to be shown if the run ends in a way the user must see.
class HeldLog : public LogSink {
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

// The image file as the change makes it: reads see the new os_conf in every copy of the header
// (two in a file that holds a 256 KB image twice); the first write (the check's repair of the
// sums) first writes the bytes of os_conf that change.
class ChangedStream : public ImageStream {
  public:
    ChangedStream(ImageStream& File, std::vector<std::int64_t> Copies,
                  std::array<std::uint8_t, OsHeaderSize> Old,
                  std::array<std::uint8_t, OsHeaderSize> New)
        : File_(File), Copies_(std::move(Copies)), Old_(Old), New_(New) {}

    std::int64_t Size() override { return File_.Size(); }

    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        const std::size_t Count = File_.ReadAt(Offset, Buffer);
        for (std::size_t I = 0; I < Count; ++I) {
            for (const std::int64_t Copy : Copies_) {
                const std::int64_t At = Offset + static_cast<std::int64_t>(I) - Copy;
                if (At >= 0 && At < static_cast<std::int64_t>(New_.size())) {
                    Buffer[I] = New_[static_cast<std::size_t>(At)];
                }
            }
        }
        return Count;
    }

    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override {
        if (!ChangeWritten_) {
            WriteChangedBytes(New_);
            ChangeWritten_ = true;
        }
        return File_.WriteAt(Offset, Bytes);
    }

    void Flush() override {
        FlushStarted_ = true;
        File_.Flush();
    }

    // After a failed write and before the flush, the file gets its old os_conf back; the
    // check has put the old sums back already. Once the flush has begun the sums may be on
    // storage, and the new os_conf is what matches them.
    void UndoAfterFailure() {
        if (ChangeWritten_ && !FlushStarted_) {
            WriteChangedBytes(Old_);
        }
    }

  private:
    void WriteChangedBytes(const std::array<std::uint8_t, OsHeaderSize>& Bytes) {
        for (const std::int64_t Copy : Copies_) {
            for (std::size_t At = 0; At < Bytes.size(); ++At) {
                if (Old_[At] != New_[At] && File_.WriteAt(Copy + static_cast<std::int64_t>(At),
                                                          std::span(&Bytes[At], 1)) != 1) {
                    throw StreamWriteError();
                }
            }
        }
    }

    ImageStream& File_;
    std::vector<std::int64_t> Copies_;
    std::array<std::uint8_t, OsHeaderSize> Old_, New_;
    bool ChangeWritten_ = false;
    bool FlushStarted_ = false;
};

std::string CountryText(int Number) {
    const Country* Place = FindCountry(Number);
    if (Place == nullptr) {
        return "number " + std::to_string(Number);
    }
    return *Place->Code == '\0' ? Place->Name : std::string(Place->Name) + " (" + Place->Code + ")";
}

}  // namespace

CheckOutcome ChangeOsConf(ImageStream& FileStream, const std::string& FileName,
                          const OsConfChange& Change, LogSink& Log, RepairMode Mode) {
    HeldLog Quiet;
    CheckOutcome Before{};
    try {
        Before = ProcessImage(FileStream, FileName, Quiet, RepairMode::CheckOnly);
    } catch (const std::exception&) {
        Quiet.ShowIn(Log);
        throw;
    }
    if (Before == CheckOutcome::SumsWrong) {
        Quiet.ShowIn(Log);
        Log.LogMessage("No change written: a sum is wrong already; repair the image first.");
        return CheckOutcome::SumsWrong;
    }
    // The check has accepted the image, so it is of a size that is read whole.
    std::vector<std::uint8_t> Image(static_cast<std::size_t>(FileStream.Size()));
    if (ReadFromStart(FileStream, Image) != Image.size()) {
        throw ImageError(ShortReadText);
    }
    std::array<std::uint8_t, OsHeaderSize> Old{};
    std::copy_n(Image.begin(), Old.size(), Old.begin());
    std::vector<std::int64_t> Copies{0};
    if (InspectLayout(Image).Held == SecondHalf::Copy) {
        Copies.push_back(SecondCopyOffset);
    }
    // The check has accepted the image, so its start shows its byte order.
    const OsHeader Header = ReadOsHeader(Old).value();
    const std::uint16_t Conf = ChangedOsConf(Header.Conf, Change);
    std::array<std::uint8_t, OsHeaderSize> New = Old;
    StoreOsConf(New, Header.Swapped, Conf);

    Log.LogMessage("");
    Log.LogMessage("Changing the OS header of " + FileName + ".");
    if (Change.Country) {
        Log.LogMessage("Country: " + CountryText(CountryOf(Header.Conf)) + " -> " +
                       CountryText(CountryOf(Conf)));
    }
    if (Change.Pal) {
        Log.LogMessage(std::string("Video standard: ") + VideoName(IsPal(Header.Conf)) + " -> " +
                       VideoName(IsPal(Conf)));
    }
    // A change confined to os_conf is a burst of at most 16 bits in the bytes of any one sum,
    // and CRC-16 detects every such burst: the check below always finds the sums it breaks.
    if (Mode == RepairMode::DryRun) {
        std::string Where;
        for (const std::int64_t Copy : Copies) {
            Where += Format("%s offset %lld", Where.empty() ? " at" : " and",
                            static_cast<long long>(Copy + static_cast<std::int64_t>(OsConfAt)));
        }
        Log.LogMessage(Format("%sos_conf would become %04X (it is %04X)", detail::DryRunPrefix,
                              unsigned{Conf}, unsigned{Header.Conf}) +
                       Where + ".");
    }
    ChangedStream Changed(FileStream, std::move(Copies), Old, New);
    try {
        return ProcessImage(Changed, FileName, Log,
                            Mode == RepairMode::DryRun ? RepairMode::DryRun : RepairMode::Repair);
    } catch (const std::exception&) {
        try {
            Changed.UndoAfterFailure();
        } catch (const std::exception&) {
            // The error that stopped the change is the one reported; if putting the old byte
            // back fails as well, the file keeps the new byte under its old sums.
        }
        throw;
    }
}

}  // namespace quorvex
