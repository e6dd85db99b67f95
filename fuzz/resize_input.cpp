// One input of resize_fuzz: a whole run (both conversions and the index page with date
// captions, turning by EXIF on) on one small photograph made in code, whose APP1 segment
// right after the start-of-image marker carries the input as its payload. The decoder
// passes over the segment, so the photograph always decodes; the EXIF reader sees the
// fuzzed bytes. The run must end with its files or with the EXIF reader's I/O error;
// either way no temporary file stays behind and the source is unchanged.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "exif/exif.h"
#include "fuzz/fuzz_inputs.h"
#include "gallery/gallery.h"
#include "gallery/index_page_lines.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "platform/replace_file.h"

namespace galerie::fuzz {

namespace {

// Largest payload an APP1 segment holds: its 16-bit length counts itself.
constexpr std::size_t kMaxPayload = 65535 - 2;
constexpr int kSourceWidth = 32, kSourceHeight = 24;

// A small photograph that every input shares: a pattern, encoded once.
const std::vector<std::uint8_t>& BasePhotograph() {
    static const std::vector<std::uint8_t> jpeg = [] {
        TRgbBitmap bitmap(kSourceWidth, kSourceHeight);
        for (int y = 0; y < kSourceHeight; ++y)
            for (int x = 0; x < kSourceWidth; ++x) {
                std::uint8_t* p = bitmap.ScanLine(y) + x * 3;
                p[0] = static_cast<std::uint8_t>(x * 8);
                p[1] = static_cast<std::uint8_t>(y * 10);
                p[2] = static_cast<std::uint8_t>((x + y) * 5);
            }
        TJPEGImage encoder;
        encoder.Assign(bitmap);
        return encoder.Encode();
    }();
    return jpeg;
}

std::vector<std::uint8_t> PhotographWithApp1(const std::uint8_t* payload, std::size_t size) {
    size = std::min(size, kMaxPayload);
    const std::vector<std::uint8_t>& base = BasePhotograph();
    std::vector<std::uint8_t> file(base.begin(), base.begin() + 2);  // SOI
    file.push_back(0xFF);
    file.push_back(0xE1);
    file.push_back(static_cast<std::uint8_t>((size + 2) >> 8));
    file.push_back(static_cast<std::uint8_t>(size + 2));
    file.insert(file.end(), payload, payload + size);
    file.insert(file.end(), base.begin() + 2, base.end());
    return file;
}

// Files are written to memory when the machine has a RAM disk: a run syncs each file.
const std::string& WorkFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (DirectoryExists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/galerie-resize-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return folder;
}

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

void RemoveOutputs() {
    for (const std::string& name : FileNames(WorkFolder() + "out/obr/"))
        std::remove((WorkFolder() + "out/obr/" + name).c_str());
    for (const std::string& name : FileNames(WorkFolder() + "out/"))
        if (name != "obr") std::remove((WorkFolder() + "out/" + name).c_str());
}

void RemoveWorkFolder() {
    RemoveOutputs();
    ::rmdir((WorkFolder() + "out/obr").c_str());
    ::rmdir((WorkFolder() + "out").c_str());
    std::remove((WorkFolder() + "source.jpg").c_str());
    ::rmdir(WorkFolder().c_str());
}

// Settings of a small gallery: previews of 16 and images of 48 pixels keep a run short.
class TFuzzSettings : public TGallerySettings {
public:
    std::string OutputFolder() override { return WorkFolder() + "out/"; }
    std::string ImageFolder() override { return "obr/"; }
    std::string NamePrefix() override { return {}; }
    std::string PreviewMaxWidthText() override { return "16"; }
    std::string PreviewMaxHeightText() override { return "16"; }
    std::string ImageMaxWidthText() override { return "48"; }
    std::string ImageMaxHeightText() override { return "48"; }
    std::string PreviewsPerRowText() override { return "7"; }
    std::string WatermarkFontSizeText() override { return "11"; }
    int HeaderLineCount() override { return 1; }
    std::string HeaderLine(int) override { return "<html><body><table>"; }
    int FooterLineCount() override { return 1; }
    std::string FooterLine(int) override { return "</table></body></html>"; }
    bool DateCaptions() override { return true; }
    bool RotateByExif() override { return true; }
    std::string WatermarkText() override { return {}; }
    std::string WatermarkPicture() override { return {}; }
    int WatermarkVisibility() override { return 1; }
    std::string WatermarkFontName() override { return "Courier New"; }
    bool WatermarkBold() override { return false; }
    bool WatermarkItalic() override { return false; }
    TColor WatermarkColor() override { return 0; }
};

class TFuzzHost : public TRunHost {
public:
    explicit TFuzzHost(std::string source) : source_(std::move(source)) {}
    int SourceCount() override { return 1; }
    std::string SourceAt(int index) override {
        if (index != 0) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
        return source_;
    }
    TRunState RunState() override { return state_; }
    void SetRunState(TRunState state) override { state_ = state; }
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void Pump() override {}
    void ShowMessage(const std::string& text) override { message_ = text; }
    const std::string& Message() const { return message_; }

private:
    std::string source_;
    TRunState state_ = TRunState::Idle;
    std::string message_;
};

std::string CheckImage(const std::string& path, int longSide, bool turned) {
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromFile(path);
    } catch (const Exception& e) {
        return path + " unreadable: " + e.what();
    }
    const int shortSide = longSide * kSourceHeight / kSourceWidth;
    const int w = turned ? shortSide : longSide, h = turned ? longSide : shortSide;
    if (jpeg.Width() != w || jpeg.Height() != h)
        return path + " is " + std::to_string(jpeg.Width()) + " x " + std::to_string(jpeg.Height()) + ", not " +
               std::to_string(w) + " x " + std::to_string(h);
    return {};
}

// The text of every date caption on the page must be escaped: no markup comes from EXIF.
std::string CheckCaptions(const std::string& page) {
    const std::string start = kCaptionStart, end = kCaptionEnd;
    for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
        const std::size_t textStart = at + start.size();
        const std::size_t textEnd = page.find(end, textStart);
        if (textEnd == std::string::npos) return "a caption without its end";
        if (page.substr(textStart, textEnd - textStart).find_first_of("<>\"'") != std::string::npos)
            return "markup characters in a date caption";
    }
    return {};
}

}  // namespace

std::string CheckResizeInput(const std::uint8_t* data, std::size_t size) {
    // The folder first: statics made after the registration would be gone before it runs.
    static const bool registered = (WorkFolder(), std::atexit(RemoveWorkFolder), true);
    (void)registered;
    const std::string source = WorkFolder() + "source.jpg";
    const std::vector<std::uint8_t> photograph = PhotographWithApp1(data, size);
    WriteWholeFile(source, photograph);
    RemoveOutputs();

    // What the orientation stage will see, read the way it reads it.
    bool turned = false;
    try {
        TExif exif;
        exif.ReadFromFile(source);
        turned = exif.Orientation >= 5 && exif.Orientation <= 8;
    } catch (const EInOutError&) {
    }

    TFuzzSettings settings;
    TFuzzHost host(source);
    TGallery gallery(settings, host);
    bool completed = false;
    try {
        gallery.GenerateOrStop();
        completed = true;
    } catch (const EInOutError&) {
        // The EXIF reader's structural read past the end: the run's documented failure.
    }

    if (ReadWholeFile(source) != photograph) return "the source photograph changed";
    const std::string out = WorkFolder() + "out/";
    for (const std::string& folder : {out, out + "obr/"})
        for (const std::string& name : FileNames(folder))
            if (name.find(kTemporaryFileMarker) != std::string::npos)
                return "temporary file left behind: " + folder + name;
    if (!completed) {
        if (FileExists(out + "index.htm")) return "a failed run wrote the page";
        return {};
    }
    if (host.Message() != kRunCompleteMessage) return "a completed run showed no end message";
    if (std::string fault = CheckImage(out + "obr/001_nahled.jpg", 16, turned); !fault.empty()) return fault;
    if (std::string fault = CheckImage(out + "obr/001.jpg", 48, turned); !fault.empty()) return fault;
    const std::vector<std::uint8_t> page = ReadWholeFile(out + "index.htm");
    return CheckCaptions(std::string(page.begin(), page.end()));
}

}  // namespace galerie::fuzz
