// The last step of NormalisedSinc as written: the long double sine of the float y,
// divided by y, stored as a float. NormalisedSinc reaches the same float through the
// double sine where that is provably safe; tests compare the two.
#pragma once

namespace galerie {

float SincOfStoredProduct(float y);

}  // namespace galerie
