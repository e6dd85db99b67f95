/*
 * Pairs each level with its horizontal and vertical pass; a value outside the enum gets the scalar
 * pair as well.
 */
#include "resample/simd_passes.h"

#include "resample/reference_passes.h"

namespace galerie {

TPassFunctions PassesFor(TSimdLevel level) {
    switch (level) {
        case TSimdLevel::Avx512: return {HorizontalPassAvx512, VerticalPassAvx512};
        case TSimdLevel::Avx2: return {HorizontalPassAvx2, VerticalPassAvx2};
        case TSimdLevel::Scalar: break;
    }
    return {HorizontalPassScalar, VerticalPassScalar};
}

}  // namespace galerie
