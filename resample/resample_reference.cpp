#include "resample/reference_passes.h"
#include "resample/resample.h"
#include "resample/two_pass.h"

namespace galerie {

void ResampleBitmapReference(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    static constexpr TPassFunctions kReferencePasses{HorizontalPassReference, VerticalPassReference};
    RunTwoPasses(Source, Dest, Kernel, Support, kReferencePasses);
}

}  // namespace galerie
