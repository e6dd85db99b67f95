// The generate command: stop request or a whole run.
#include "exif/exif.h"
#include "gallery/gallery.h"
#include "gallery/gallery_defaults.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/large_memory.h"
#include "resample/resample.h"

namespace galerie {

namespace {

// Counts a run in progress for as long as it is on the stack; on every way out it also
// drops the source kept for reuse, so nothing outlives the run. Meanwhile the large
// buffers of one photograph are kept for the next.
class RunGuard {
public:
    RunGuard(int& depth, TDecodedSource& kept) : depth_(depth), kept_(kept) { ++depth_; }
    ~RunGuard() {
        kept_.Clear();
        --depth_;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    // Both end last, after the kept source is dropped.
    const TKeepLargeBlocks keepBuffers_;
    const TKeepTapLists keepTapLists_;
    int& depth_;
    TDecodedSource& kept_;
};

}  // namespace

void TGallery::CheckStop() {
    if (host_.RunState() == TRunState::Stopped) throw EAbort();
}

void TGallery::GenerateOrStop() {
    if (host_.RunState() == TRunState::Running) {
        host_.SetRunState(TRunState::Stopped);  // a stop request, nothing else
        return;
    }
    // A press while a stopped run has not yet reached its stop test (or is writing the
    // page) would start a second run inside the first; it is refused instead.
    if (Running()) return;
    RunGuard guard(runDepth_, decoded_);
    Run();
}

std::string TGallery::OutputPathStart() {
    std::string path = settings_.OutputFolder();  // read first, then the image folder
    return path + settings_.ImageFolder();
}

void TGallery::PrepareFolders() {
    // Whether a creation succeeded is not examined here: a missing folder shows up as an
    // error when the first image is written. An empty OutputFolder fails at once.
    const std::string outputFolder = settings_.OutputFolder();
    if (!DirectoryExists(outputFolder)) ForceDirectories(outputFolder);
    const std::string imageFolder = OutputPathStart();
    if (!DirectoryExists(imageFolder)) ForceDirectories(imageFolder);
}

void TGallery::ConvertPhotograph(int index) {
    TPhotographOutputs outputs;
    ConvertPhotograph(index, outputs);
}

void TGallery::ConvertPhotograph(int index, TPhotographOutputs& outputs) {
    const std::string stem = ImageStem(settings_.NamePrefix(), index + 1);
    const bool hiDpi = settings_.HiDpi();
    // Four images come from one whole decoded source kept between them; the fed rows make
    // only the first two.
    const std::optional<TSizeLimits> displayAhead = hiDpi ? std::nullopt : DisplayLimitsAhead();
    for (const TOutputImage& output : OutputImagesFor(hiDpi)) {
        const double heightLimit = static_cast<double>(output.HeightLimit(settings_));
        const double widthLimit = static_cast<double>(output.WidthLimit(settings_));
        const std::string source = host_.SourceAt(index);  // read again for each image
        if (output.kind == TOutputKind::Preview) outputs.source = source;
        const std::string target = OutputPathStart() + stem + output.nameSuffix;
        Resize(source, target, heightLimit, widthLimit, output.kind,
               output.kind == TOutputKind::Preview ? displayAhead : std::nullopt);
        outputs.written.push_back(target);
    }
}

std::optional<TSizeLimits> TGallery::DisplayLimitsAhead() {
    if (!settings_.FixedDuringRun()) return std::nullopt;
    const TOutputImage& display = OutputImageOf(TOutputKind::Display);
    try {
        return TSizeLimits{static_cast<double>(display.HeightLimit(settings_)),
                           static_cast<double>(display.WidthLimit(settings_))};
    } catch (const std::exception&) {
        return std::nullopt;  // the error belongs to the display conversion's own reading
    }
}

void TGallery::ConvertPhotographInRun(int index) {
    if (!failures_) {
        ConvertPhotograph(index);
        return;
    }
    TPhotographOutputs outputs;
    try {
        ConvertPhotograph(index, outputs);
        // The page reads each photograph's date: a record that cannot be read leaves the
        // photograph out here, instead of failing the page at the end.
        if (failures_->KeepGoing() && settings_.DateCaptions()) TExif().ReadFromFile(outputs.source);
    } catch (const EAbort&) {
        throw;
    } catch (const EConvertError&) {
        throw;  // a size setting that is no number: the settings' fault, not the photograph's
    } catch (const std::exception& error) {
        ForgetDecodedSource();
        if (!failures_->KeepGoing()) {
            failures_->Failed(index, error);
            throw;
        }
        // Every output written here passed the source check just before; nothing else is
        // removed, so an earlier gallery's files and the sources stay as they are.
        for (const std::string& path : outputs.written) RemoveFile(path);
        failures_->Failed(index, error);
    }
}

int TGallery::BeginRun() {
    Pump();
    PrepareFolders();

    host_.SetRunState(TRunState::Running);
    const int n = host_.SourceCount();
    host_.SetProgressMax(n - 1);
    return n;
}

void TGallery::FinishRun() {
    WriteIndexPage();  // no stop test from here on

    host_.SetRunState(TRunState::Stopped);
    host_.ShowMessage(kRunCompleteMessage);
}

void TGallery::Run() {
    const int n = BeginRun();
    for (int i = 0; i < n; ++i) {
        Pump();
        if (host_.RunState() == TRunState::Stopped) {
            host_.SetProgressPosition(0);
            throw EAbort();
        }
        ConvertPhotographInRun(i);
        host_.SetProgressPosition(i);
        Pump();
    }
    FinishRun();
}

}  // namespace galerie
