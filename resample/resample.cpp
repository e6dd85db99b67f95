#include "resample/resample.h"

#include "resample/reference_passes.h"
#include "resample/two_pass.h"

namespace galerie {

void ResampleBitmap(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    static constexpr TPassFunctions kPasses{HorizontalPassReference, VerticalPassReference};
    RunTwoPasses(Source, Dest, Kernel, Support, kPasses);
}

}  // namespace galerie
