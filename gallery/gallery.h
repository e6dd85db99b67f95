// The gallery engine: the generation run and every stage of a photograph's conversion.
// Free of widget code: it reads settings through TGallerySettings and reaches its front
// end through TRunHost. This is the engine's whole interface; the helpers behind it have
// headers of their own in gallery/.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gallery/conversion_failures.h"
#include "gallery/engine_internals.h"
#include "gallery/gallery_defaults.h"
#include "gallery/gallery_settings.h"
#include "gallery/run_host.h"
#include "platform/jpeg_image.h"
#include "platform/rgb_bitmap.h"

namespace galerie {

// Shown when a run has written the page.
inline constexpr const char* kRunCompleteMessage = "  Galerie je vytvořena.";
// The reason given when an output would replace one of the photographs being converted.
inline constexpr const char* kSourcePhotographReason = "The file is one of the source photographs";

// Stem of photograph k's output names: prefix, zeros to three digits, k.
std::string ImageStem(const std::string& prefix, int k);

// The watermark's weight for a visibility position of 0 to 10: p x 0.1 in extended
// precision, as a 32-bit float.
float VisibilityFactor(int position);

class TGallery {
public:
    TGallery(TGallerySettings& settings, TRunHost& host) : settings_(settings), host_(host) {}

    // The generate command: a stop request while a run is Running, otherwise a whole
    // run. A press that arrives while an earlier run is still unwinding after a stop
    // request is refused: it starts nothing.
    void GenerateOrStop();

    // True while a run is in progress (also while it unwinds after a stop request).
    bool Running() const { return runDepth_ > 0; }

    // The steps of a run, for a front end that spreads the photographs over several
    // threads: the start (a pump, the folders, state and progress range; returns the
    // number of photographs), the two conversions of list entry i, and the end (the page,
    // the Stopped state and the completion message).
    int BeginRun();
    void ConvertPhotograph(int index);
    void FinishRun();

    // Failures of the photographs go to `failures` (none: the first error ends the run as
    // it is). The object must outlive the runs.
    void SetConversionFailures(TConversionFailures* failures) { failures_ = failures; }
    // ConvertPhotograph as a run makes it: with failures set, a photograph that fails is
    // handed to them, and one that is left out leaves no output of its own behind.
    void ConvertPhotographInRun(int index);

    // Lets the front end handle pending messages, as the run does at its fixed points.
    void Pump() { host_.Pump(); }

    // Pump and stop test at a point inside a hot loop (one per pixel of a turn). The host
    // is pumped only when a few milliseconds have passed since the last pump; the run's
    // state changes only while messages are handled, so a stop test between two pumps would
    // see what the last one saw and is skipped with it.
    void PumpAndCheckStopInLoop() {
        if (++hotCalls_ & kHotCallsPerClockRead) return;
        if (std::chrono::steady_clock::now() < nextHotPump_) return;
        Pump();
        CheckStop();
        nextHotPump_ = std::chrono::steady_clock::now() + kHotPumpInterval;
    }
    // Calls of PumpAndCheckStopInLoop from now on that would return before reading the
    // clock, and a count of them made at once: a loop with a point per pixel counts its
    // quiet pixels together and calls the point only where the clock is read, with the
    // same pumps and stop tests as a call per pixel.
    std::uint32_t QuietHotCalls() const { return kHotCallsPerClockRead - (hotCalls_ & kHotCallsPerClockRead); }
    void CountQuietHotCalls(std::uint32_t count) { hotCalls_ += count; }  // count <= QuietHotCalls()

    // The stages of a run, each callable on its own (the tests and the fuzz targets drive
    // them one by one). Each reads its settings at the moments the run would.

    // The stop test: ends the run with EAbort when the state is Stopped.
    void CheckStop();

    // Converts one photograph into one output JPEG file, the preview or the display image.
    void Resize(const std::string& source, const std::string& target, double heightLimit, double widthLimit,
                TOutputKind kind);

    // The orientation stage as one call: turns the working bitmap when the EXIF
    // orientation asks for it. Kept as the stage's own entry, which its tests drive; Resize
    // makes the same two halves (OrientationTurn, TurnBitmap) apart, to reuse the preview's turn.
    void CorrectOrientation(const std::string& source, TRgbBitmap& bitmap);

    // Blends the watermark into the bottom-right corner of a display image.
    void AddWatermark(TRgbBitmap& bitmap, const std::string& text, float visibility);

    // Writes OutputFolder + "index.htm".
    void WriteIndexPage();

private:
    void Run();
    void PrepareFolders();
    // What the conversion of one photograph read and wrote, for the failure handling.
    struct TPhotographOutputs {
        std::string source;
        std::vector<std::string> written;
    };
    void ConvertPhotograph(int index, TPhotographOutputs& outputs);
    // The display image's limits read ahead, when the settings are fixed during the run
    // and can be read; nothing otherwise.
    std::optional<TSizeLimits> DisplayLimitsAhead();
    // Resize, told the display image's limits ahead (or not) when it makes a preview.
    void Resize(const std::string& source, const std::string& target, double heightLimit, double widthLimit,
                TOutputKind kind, const std::optional<TSizeLimits>& displayAhead);
    // The photograph's date caption for the page, or false when it is left out instead.
    bool PageCaption(int entry, std::string& caption);
    // Its EXIF DateTime, or false when it is left out instead.
    bool PageDateTime(int entry, std::string& dateTime);
    // The page of the modern theme (modern_index_page.cpp), written in place of the classic one.
    void WriteModernIndexPage();
    // Drops the source kept for reuse (end of a run, on every path).
    void ForgetDecodedSource() { decoded_.Clear(); }
    // OutputFolder + ImageFolder, read in that order.
    std::string OutputPathStart();

    // The orientation stage in two halves: the decision (reads the EXIF record, then
    // OrientationMode and RotateByExif for the codes that may turn) and the turn with its
    // pump and stop points, the same for every kind of turn.
    TOrientationTurn OrientationTurn(const std::string& source);
    void TurnBitmap(TRgbBitmap& bitmap, TOrientationTurn turn);
    // The pump and stop points of a turn of a width x height source, without the copy:
    // for a source that was turned already by the conversion before.
    void PassTurnPumpPoints(std::int32_t width, std::int32_t height);

    // Decodes the loaded source and makes the orientation stage, or takes both from the
    // preview conversion just before when `keptBytes` says the source is those very bytes.
    struct TOrientedSource {
        TRgbBitmap bitmap;
        TOrientationTurn turn;
    };
    TOrientedSource DecodeAndOrient(const std::string& source, const TJPEGImage& jpeg, bool keptBytes);
    // The three ways Resize makes its scaled image, before the watermark:
    // from the whole decoded (and turned) source, as the window always does;
    TRgbBitmap ScaleWholeSource(const std::string& source, TJPEGImage& jpeg, bool keptBytes, double heightLimit,
                                double widthLimit, TOutputKind kind);
    // (its second half, for a source decoded and turned already; a preview's is kept;)
    TRgbBitmap ScaleOriented(TOrientedSource oriented, TJPEGImage& jpeg, double heightLimit, double widthLimit,
                             TOutputKind kind);
    // a preview whose rows go to the resampler as they are decoded, together with the
    // display image's horizontal pass, when RowFedPreviewPlan finds that both sizes and
    // the turn allow it;
    std::optional<TRowFedPlan> RowFedPreviewPlan(const std::string& source, const TJPEGImage& jpeg, double heightLimit,
                                                 double widthLimit, const TSizeLimits& displayAhead);
    TRgbBitmap ScaleRowFedPreview(const std::string& source, TJPEGImage& jpeg, double heightLimit, double widthLimit,
                                  const TRowFedPlan& plan);
    // the display image from the horizontal pass that preview kept.
    TRgbBitmap ScaleFromKeptWork(const std::string& source, TJPEGImage& jpeg, double heightLimit, double widthLimit);
    // (when what the preview expected turns out otherwise: the loaded source decoded again,
    // turned and scaled as a whole.)
    TRgbBitmap ScaleDecodedAgain(TJPEGImage& jpeg, TOrientationTurn turn, double heightLimit, double widthLimit,
                                 TOutputKind kind);

    // True when a conversion of this kind keeps its decoded source for the next one of the
    // same photograph (kOutputImages' order).
    bool KeepsSourceAfter(TOutputKind kind);

    // Throws "Cannot create file ..." when the path names one of the source photographs.
    void RefuseToOverwriteSource(const std::string& target);

    TGallerySettings& Settings() { return settings_; }
    TRunHost& Host() { return host_; }

    // Read the clock once every 4096 hot calls, pump at most every 10 ms.
    static constexpr std::uint32_t kHotCallsPerClockRead = 4095;
    static constexpr std::chrono::milliseconds kHotPumpInterval{10};

    TGallerySettings& settings_;
    TRunHost& host_;
    int runDepth_ = 0;
    TDecodedSource decoded_;
    TConversionFailures* failures_ = nullptr;
    std::uint32_t hotCalls_ = 0;
    std::chrono::steady_clock::time_point nextHotPump_{};
};

}  // namespace galerie
