// An output is recorded as made from the very bytes that were converted: a photograph
// changed after it was hashed and before it was decoded (and perhaps changed back later)
// never leaves an output that the next update takes for the photograph's.
#include <sstream>

#include "cli/cli_host.h"
#include "cli/cli_settings.h"
#include "cli/options.h"
#include "cli/update_fixture.h"
#include "gallery/gallery.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/manifest.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/update_run.h"

namespace galerie::test {
namespace {

// Puts other bytes into a photograph when the update writes its journal: after the
// sources were hashed, before anything is converted.
class TChangeSourceAtJournal : public galerie::TUpdateFiles {
public:
    TChangeSourceAtJournal(std::string path, std::vector<std::uint8_t> bytes)
        : path_(std::move(path)), bytes_(std::move(bytes)) {}
    void WriteManifest(const std::string& folder, const galerie::TManifest& manifest) override {
        if (!done_) WriteWholeFile(path_, bytes_);
        done_ = true;
        TUpdateFiles::WriteManifest(folder, manifest);
    }

private:
    std::string path_;
    std::vector<std::uint8_t> bytes_;
    bool done_ = false;
};

class ConvertedSource : public UpdateFixture {
public:
    cli::TCliOptions Options() const {
        std::vector<std::string> args = {"-o", Out()};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), list.begin(), list.end());
        return cli::ParseOptions(args);
    }
    // The source hashes that the manifest records for the outputs of photograph `n` (1-based).
    std::set<std::string> RecordedSources(int n) const {
        std::set<std::string> sources;
        const std::string stem = "obr/" + ImageStem("", n);
        const galerie::TManifest manifest = galerie::ReadManifest(Out()).value();
        for (const auto& rec : manifest.outputs)
            if (rec.name == stem + ".jpg" || rec.name == stem + "_nahled.jpg") sources.insert(rec.source);
        return sources;
    }
    static std::string HashOf(const std::vector<std::uint8_t>& bytes) {
        return galerie::HashBytes(bytes.data(), bytes.size());
    }
};

TEST_F(ConvertedSource, AnUpdateRecordsTheBytesItDecoded) {
    ASSERT_EQ(Full().exitCode, 0);
    const std::vector<std::uint8_t> before = ReadWholeFile(list[0]);
    const std::vector<std::uint8_t> during = EncodeBaseline(PatternBitmap(200, 120));
    options = {"--width", "500"};  // every display image is converted again
    const cli::TCliOptions parsed = Options();
    {
        cli::TCliSettings settings(parsed);
        cli::TProgressReporter progress(stderr, true, false);
        std::ostringstream messages, report;
        cli::TCliHost host(parsed.photos, progress, messages, true);
        TChangeSourceAtJournal files(list[0], during);
        galerie::RunUpdate(settings, host, {false, galerie::DefaultCacheFolder(), &report, &files});
    }
    EXPECT_TRUE(RecordedSources(1).count(HashOf(during))) << "the display image was made from the new bytes";

    // Changed back: the next update converts what was made from the other bytes again.
    WriteWholeFile(list[0], before);
    const TCliResult again = Update();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_GE(SummaryOf(again.out).converted, 1);
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(ConvertedSource, AFullRunRecordsTheBytesItDecoded) {
    const std::vector<std::uint8_t> before = ReadWholeFile(list[0]);
    const std::vector<std::uint8_t> during = EncodeBaseline(PatternBitmap(200, 120));
    const cli::TCliOptions parsed = Options();
    {
        cli::TCliSettings settings(parsed);
        cli::TProgressReporter progress(stderr, true, false);
        std::ostringstream messages, warnings;
        cli::TCliHost host(parsed.photos, progress, messages, true);
        galerie::RunFullAndRecord(settings, host, galerie::DefaultCacheFolder(), warnings, [&] {
            WriteWholeFile(list[0], during);  // after the sources were hashed
            TGallery gallery(settings, host);
            gallery.GenerateOrStop();
        });
    }
    EXPECT_EQ(RecordedSources(1), (std::set<std::string>{HashOf(during)}));

    WriteWholeFile(list[0], before);
    const TCliResult again = Update();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.out).converted, 1);
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(ConvertedSource, AStoppedFullRunRecordsWhatItWrote) {
    const cli::TCliOptions parsed = Options();
    {
        cli::TCliSettings settings(parsed);
        cli::TProgressReporter progress(stderr, true, false);
        std::ostringstream messages, warnings;
        cli::TCliHost host(parsed.photos, progress, messages, true);
        EXPECT_THROW(galerie::RunFullAndRecord(settings, host, galerie::DefaultCacheFolder(), warnings,
                                               [&] {
                                                   TGallery gallery(settings, host);
                                                   gallery.BeginRun();
                                                   gallery.ConvertPhotographInRun(0);
                                                   throw EAbort();
                                               }),
                     EAbort);
    }
    EXPECT_EQ(RecordedSources(1), (std::set<std::string>{HashOf(ReadWholeFile(list[0]))}));
    // The next update takes them and converts only the rest.
    const TCliResult again = Update();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.out).converted, static_cast<int>(list.size()) - 1);
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

}  // namespace
}  // namespace galerie::test
