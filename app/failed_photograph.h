// What the window learns of a run's failures: the run still ends at the first photograph
// that fails, with that photograph's own error as before; the window only learns which
// list row it was, to select it.
#pragma once

#include <optional>
#include <utility>

#include "gallery/conversion_failures.h"

namespace galerie {

class TFailedPhotograph : public TConversionFailures {
public:
    bool KeepGoing() const override { return false; }
    void Failed(int index, const std::exception&) override { index_ = index; }
    bool LeftOut(int) const override { return false; }

    // The list row of the photograph a run failed at, handed out once; nothing when no
    // photograph failed since the last call.
    std::optional<int> Take() { return std::exchange(index_, std::nullopt); }

private:
    std::optional<int> index_;
};

}  // namespace galerie
