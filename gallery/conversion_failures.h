// How a run treats a photograph that cannot be converted, for a front end that wants more
// than the first error as it is: an error that names the photograph, or a run that leaves
// the photograph out and goes on.
#pragma once

#include <exception>

namespace galerie {

class TConversionFailures {
public:
    virtual ~TConversionFailures() = default;

    // True when a photograph that fails is left out and the run goes on with the next one.
    virtual bool KeepGoing() const = 0;

    // Photograph `index` of the list (from 0) failed with `error`; a stop request never
    // comes here. Throwing ends the run with the exception thrown.
    // Returning leaves the photograph out when KeepGoing is true; otherwise the run ends
    // with `error`. Called on the thread that converted the photograph.
    virtual void Failed(int index, const std::exception& error) = 0;

    // Whether photograph `index` was left out: the page has no cell for it.
    virtual bool LeftOut(int index) const = 0;
};

}  // namespace galerie
