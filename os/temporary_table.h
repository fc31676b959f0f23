// The paths of temporary files that a handler removes when the program is ended: a fixed
// table, since a signal handler may neither allocate nor take a lock, and a console handler
// runs on a thread of its own at any moment.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace quorvex {

template <typename Char, std::size_t PathCapacity, std::size_t SlotCount>
class TemporaryTable {
  public:
    // A path too long for a slot, or one past a full table, is not kept: its file is then
    // left behind by an ending, and removed as usual otherwise.
    void Remember(std::basic_string_view<Char> Path) {
        if (Path.size() >= PathCapacity) {
            return;
        }
        for (Slot& Entry : Slots_) {
            if (!Entry.Used.load()) {
                std::copy(Path.begin(), Path.end(), Entry.Path);
                Entry.Path[Path.size()] = Char{};
                Entry.Used.store(true);
                return;
            }
        }
    }

    void Forget(std::basic_string_view<Char> Path) {
        for (Slot& Entry : Slots_) {
            if (Entry.Used.load() && Path == Entry.Path) {
                Entry.Used.store(false);
                return;
            }
        }
    }

    // Calls Remove with each path kept; safe in a signal handler when Remove is.
    template <typename Remover>
    void RemoveEach(Remover Remove) {
        for (Slot& Entry : Slots_) {
            if (Entry.Used.load()) {
                Remove(Entry.Path);
            }
        }
    }

  private:
    struct Slot {
        std::atomic<bool> Used{false};
        Char Path[PathCapacity] = {};
    };
    Slot Slots_[SlotCount];
};

}  // namespace quorvex
