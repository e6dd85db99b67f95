#include "resample/reference_passes.h"
#include "resample/resample.h"
#include "resample/two_pass.h"

namespace galerie {

void ResampleBitmapReference(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    // The yardstick stays on the caller's thread and walks the bitmaps in the order of the steps.
    static constexpr TPassFunctions kReferencePasses{
        [](const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int) {
            HorizontalPassReference(source, lists, work);
        },
        [](TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists, int) {
            VerticalPassReference(work, dest, width, lists);
        }};
    RunTwoPasses(Source, Dest, Kernel, Support, kReferencePasses, 1);
}

}  // namespace galerie
