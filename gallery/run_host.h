// What a run needs of its front end besides the settings: the ordered source list, the
// run's state (also its stop signal), the progress bar, the message pump and the
// information box. The window, the command line and the tests each implement it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace galerie {

// The run's state, kept by the front end: the window shows it as the generate command's
// caption and keeps no other record of it, so a value set here is what the next read
// returns, also when the set was made by a press handled during a pump.
enum class TRunState {
    Idle,     // no run since the front end started (the window's initial caption)
    Running,  // a run is converting photographs or writing the page; a press asks it to stop
    // A stop was requested and the run has not reached its stop test yet, or the last run
    // has ended. The window shows both alike, so the stop test ends a run in either.
    Stopped,
};

class TRunHost {
public:
    virtual ~TRunHost() = default;

    // The source list, read when needed. SourceAt throws EListError
    // "List index out of bounds (%d)" when the entry has gone.
    virtual int SourceCount() = 0;
    virtual std::string SourceAt(int index) = 0;

    // True when the path names the same file as an entry of the source list. The default
    // reads every entry; a host may answer from its own copy of the list.
    virtual bool IsSourcePhotograph(const std::string& path);

    // The run's state, read at every press and stop test.
    virtual TRunState RunState() = 0;
    virtual void SetRunState(TRunState state) = 0;

    // The progress bar, minimum 0.
    virtual void SetProgressMax(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;

    // Lets the front end handle every pending message (for the window: repaint, react to
    // the user, a press of the generate command included). Must be cheap to call when
    // nothing is pending; the engine also throttles the calls in hot loops.
    virtual void Pump() = 0;

    // The plain information box (end of a run); returns when the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;

    // The compressed bytes about to be decoded for `target`, then the target written from
    // them: a front end that records what each output was made of hashes the very bytes
    // converted here, not the file as it was earlier or is later. The defaults ignore both.
    virtual void SourceBytesTaken(const std::string& target, const std::vector<std::uint8_t>& bytes);
    virtual void OutputWritten(const std::string& target);

    // A warning about one photograph that does not stop its conversion (a damaged colour
    // profile). The default writes it to the standard error stream, one line.
    virtual void Warn(const std::string& text);

    // Screen resolution used for the watermark's font size in points.
    virtual int ScreenPixelsPerInch() { return 96; }
};

}  // namespace galerie
