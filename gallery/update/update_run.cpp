#include "gallery/update/update_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "exif/exif.h"
#include "gallery/gallery.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/converted_sources.h"
#include "gallery/update/left_outputs.h"
#include "gallery/update/left_temporaries.h"
#include "gallery/update/linked_image_folder.h"
#include "gallery/update/output_recipe.h"
#include "gallery/update/plan_report.h"
#include "gallery/update/publication.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/update_plan.h"
#include "gallery/update/wanted_outputs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folder_beneath.h"
#include "platform/replace_file.h"

namespace galerie {

namespace {

// What the published page shows when an update ends before its work is done.
constexpr const char* kOldGalleryShown =
    "aktualizace nedoběhla; stránka galerie ukazuje dál původní fotografie, práci dokončí příští --update";
constexpr const char* kNewGalleryShown =
    "galerie je aktualizovaná, jen v ní zbyly staré soubory; smaže je příští --update";
constexpr const char* kPageMayBeWrong =
    "aktualizace nedoběhla a stránka galerie může odkazovat na nesprávné soubory; opraví ji příští --update";

// Why an update refuses to touch a path that the run's output folder does not hold.
constexpr const char* kOutsideOutputFolderReason = "The file is not below the output folder";

// The name below the run's output folder of a path, when a territory holds it.
std::optional<std::string> NameInTerritory(const std::string& path) {
    const TFolderBeneath* territory = WriteTerritory();
    return territory ? territory->NameOf(path) : std::nullopt;
}

}  // namespace

void TUpdateFiles::Rename(const std::string& from, const std::string& to) {
    const auto fromName = NameInTerritory(from), toName = NameInTerritory(to);
    if (!fromName || !toName) throw CannotCreateFile(to, kOutsideOutputFolderReason);
    WriteTerritory()->Rename(*fromName, *toName);
}

void TUpdateFiles::Remove(const std::string& path) {
    if (const auto name = NameInTerritory(path)) return WriteTerritory()->Remove(*name);
    // An output the run itself writes outside the output folder (an image folder given as
    // "../x/"): removed where the run writes it, as a full run's keep-going does.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw CannotCreateFile(path, SystemReason(errno));
}

void TUpdateFiles::WriteManifest(const std::string& outputFolder, const TManifest& manifest) {
    galerie::WriteManifest(outputFolder, manifest);
}

namespace {

// The manifest as the work goes on: what each name holds, or that it is being written.
class TLedger {
public:
    TLedger() = default;
    explicit TLedger(const TManifest& start) {
        for (const auto& rec : start.outputs) Add(rec);
        pending_ = start.pending;
    }
    void Add(const TOutputRecord& rec) {
        auto [first, last] = records_.equal_range(rec.name);
        for (auto it = first; it != last; ++it)
            if (it->second == rec) return;
        records_.emplace(rec.name, rec);
    }
    // The name no longer holds anything the program knows of.
    void Forget(const std::string& name) {
        records_.erase(name);
        pending_.erase(name);
    }
    // The name now holds exactly this output.
    void Settle(const TOutputRecord& rec) {
        Forget(rec.name);
        Add(rec);
    }
    void MarkPending(const std::string& name) { pending_.insert(name); }
    // The name holds what its records say: no longer one being written.
    void Unpend(const std::string& name) { pending_.erase(name); }
    std::vector<TOutputRecord> RecordsOf(const std::string& name) const {
        std::vector<TOutputRecord> found;
        auto [first, last] = records_.equal_range(name);
        for (auto it = first; it != last; ++it) found.push_back(it->second);
        return found;
    }
    TManifest Manifest() const {
        TManifest m;
        for (const auto& [name, rec] : records_) m.outputs.push_back(rec);
        m.pending = pending_;
        return m;
    }

private:
    std::multimap<std::string, TOutputRecord> records_;
    std::set<std::string> pending_;
};

TOutputRecord RecordOf(const TWantedOutput& w, const std::string& hash) { return {w.name, hash, w.source, w.recipe}; }

// The window lets its user change settings while a run goes on. An output written after
// such a change is not made by the recipe it was planned with, so it is not recorded as
// made by it: it stays pending, and the next update makes it again.
void RecordOnlyWhatThePlannedRecipesMade(TConvertedSources& converted, TGallerySettings& settings, TWorkflowHost& host,
                                         TSourceHashCache& hashes, const std::vector<TWantedOutput>& wanted) {
    if (settings.FixedDuringRun() || wanted.empty()) return;
    // The settings' part of each kind's recipe and the colour mode, read now.
    auto recipesNow = [&settings, &host, &hashes]() {
        std::string now;
        for (const TOutputImage& output : OutputImagesFor(settings.HiDpi())) {
            try {
                now += OutputRecipe(settings, host, output.kind,
                                    [&hashes](const std::string& p) { return hashes.HashOf(p); });
            } catch (const std::exception&) {
                now += "?";  // a setting that cannot be read now matches no plan
            }
            now += '\n';
        }
        return now + std::to_string(static_cast<int>(settings.ColourMode()));
    };
    // Without a colour mode the planned recipes carry no photograph's colour word: they are
    // the settings as the plan read them. With one, the settings are read again here.
    std::string planned;
    if (settings.ColourMode() == TColourMode::Ignore) {
        std::map<TOutputKind, std::string> byKind;
        for (const auto& w : wanted) byKind.emplace(w.kind, w.settingsRecipe);
        for (const TOutputImage& output : OutputImagesFor(settings.HiDpi())) planned += byKind[output.kind] + '\n';
        planned += std::to_string(static_cast<int>(TColourMode::Ignore));
    } else {
        planned = recipesNow();
    }
    converted.CountOnlyWrittenWith(std::move(planned), std::move(recipesNow));
}

// The record of an output written in this run: its bytes as they are now (at `at`, where
// it waits for its name, or at its name), made from the source bytes the engine decoded
// for it. Nothing when it was not written or is gone.
std::optional<TOutputRecord> RecordOfWritten(const TFolderBeneath& folder, const TWantedOutput& w,
                                             const TConvertedSources& converted, const std::string& at = {}) {
    const auto source = converted.SourceOf(w.path);
    if (w.name.empty() || !source) return std::nullopt;
    const TFileDescriptor file = folder.OpenRegularForReading(at.empty() ? w.name : at);
    if (file.Get() < 0) return std::nullopt;
    // The recipe names this photograph's header; other bytes are recorded under every setting.
    const std::string& recipe = *source == w.source ? w.recipe : w.fallbackRecipe;
    return TOutputRecord{w.name, HashOpenFile(file.Get(), w.path), *source, recipe};
}

// Files named by device and inode, so that an alias of a name (another spelling, a linked
// folder) is recognised without comparing every pair of paths.
class TFileIdentities {
public:
    void Add(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) ids_.insert({st.st_dev, st.st_ino});
    }
    bool Contains(const std::string& path) const {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && ids_.count({st.st_dev, st.st_ino}) > 0;
    }

private:
    std::set<std::pair<dev_t, ino_t>> ids_;
};

// A free name beside `name` for a file on its way to another name.
std::string TemporaryNameBeside(const TFolderBeneath& folder, const std::string& name) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    for (;;) {
        std::uint64_t value = generator();
        std::string candidate = name + kTemporaryFileMarker;
        for (std::size_t i = 0; i < kTemporarySuffixDigits; ++i, value >>= 4) candidate += kDigits[value & 15];
        struct stat st {};
        if (!folder.StatOf(candidate, st)) return candidate;
    }
}

// Whether the exception being handled is memory running out: its one line is then all
// that is printed, since anything more takes memory that is not there.
bool MemoryRanOut() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::exception& e) {
        return std::string(e.what()).find(kOutOfMemory) != std::string::npos;
    } catch (...) {
        return false;
    }
}

// Every name a run writes: its outputs below the folder, the manifest and the page.
std::set<std::string> NamesWrittenBy(const std::vector<TWantedOutput>& wanted) {
    std::set<std::string> names = RunRecordNames();
    for (const auto& w : wanted)
        if (!w.name.empty()) names.insert(w.name);
    return names;
}

TUpdateCounts CountPhotographs(const std::vector<TWantedOutput>& wanted, const TUpdatePlan& plan) {
    std::set<int> converted, all;
    for (const auto& w : wanted) all.insert(w.photo);
    for (std::size_t i : plan.convert) converted.insert(wanted[i].photo);
    return {static_cast<int>(converted.size()), static_cast<int>(all.size() - converted.size()),
            static_cast<int>(plan.deletions.size())};
}

// The work of an update once it is planned, in the order that keeps the published page
// true: everything new is converted first, under names no current link uses or under
// temporary names; then the renames and copies; then the page; then the deletions. Until
// the page is written every rename can be taken back. `ledger` is what the manifest says
// meanwhile: until the page is written it only grows, so whatever a crash leaves is
// recorded (a record whose file does not hold its bytes is never trusted).
class TUpdateWork {
public:
    TUpdateWork(TGallerySettings& settings, TWorkflowHost& host, TUpdateFiles& files, const TFolderBeneath& folder,
                const std::vector<TWantedOutput>& wanted, const TUpdatePlan& plan, TLedger& ledger,
                TConversionFailures* failures)
        : settings_(settings),
          host_(host),
          files_(files),
          folder_(folder),
          wanted_(wanted),
          plan_(plan),
          ledger_(ledger),
          failures_(failures),
          publication_(files, folder.Path()) {
        host_.RecordConversionsIn(&converted_);
    }
    ~TUpdateWork() { host_.RecordConversionsIn(nullptr); }
    TUpdateWork(const TUpdateWork&) = delete;
    TUpdateWork& operator=(const TUpdateWork&) = delete;

    TConvertedSources& Converted() { return converted_; }

    // What an interrupted run left behind goes before anything else is written.
    void RemoveLeftovers(const std::vector<std::string>& leftovers) {
        for (const auto& name : leftovers) files_.Remove(Path(name));
    }

    // Writes down, before anything moves, every name the work may leave a file under.
    void Journal() {
        std::set<std::string> moved, targets;
        for (const auto& m : plan_.moves) moved.insert(m.from);
        for (const auto& m : plan_.moves) targets.insert(m.to);
        for (const auto& c : plan_.copies) targets.insert(c.to);
        for (std::size_t i : plan_.convert) targets.insert(wanted_[i].name);
        targets.erase("");
        // A file at a name that gets new content steps aside first, so that it can come back.
        for (const auto& name : targets) {
            // A photograph kept under an output's name is never touched: its conversion fails.
            if (moved.count(name) || !folder_.IsRegularFile(name) || host_.SourceFiles().Contains(Path(name))) continue;
            backups_.push_back({name, TemporaryNameBeside(folder_, name)});
            for (TOutputRecord rec : ledger_.RecordsOf(name)) {
                rec.name = backups_.back().second;
                ledger_.Add(rec);
            }
        }
        for (const auto& m : plan_.moves) {
            const TWantedOutput& w = wanted_[m.wanted];
            temporaries_.push_back(TemporaryNameBeside(folder_, m.from));
            ledger_.Add({temporaries_.back(), m.hash, w.source, w.recipe});
            ledger_.Add(RecordOf(w, m.hash));
        }
        for (const auto& c : plan_.copies) ledger_.Add(RecordOf(wanted_[c.wanted], c.hash));
        for (std::size_t i : plan_.convert)
            if (!wanted_[i].name.empty()) ledger_.MarkPending(wanted_[i].name);
        files_.WriteManifest(folder_.Path(), ledger_.Manifest());
    }

    // Converts what the plan says, photograph by photograph, with the run's stop points;
    // returns how many photographs were converted. Photographs whose outputs all go to
    // names that hold nothing yet come first: their work is kept when the update stops.
    int Convert(TGallery& gallery) {
        CheckCopiesStillHold();
        std::map<int, std::vector<std::size_t>> byPhoto;
        for (std::size_t i : plan_.convert) byPhoto[wanted_[i].photo].push_back(i);
        for (std::size_t i : convertToo_) byPhoto[wanted_[i].photo].push_back(i);
        std::vector<int> order;
        for (bool taken : {false, true})
            for (const auto& [photo, outputs] : byPhoto)
                if (AnyNameTaken(outputs) == taken) order.push_back(photo);
        host_.SetProgressMax(static_cast<int>(byPhoto.size()) - 1);
        int done = 0;
        int leftOut = 0;
        for (int photo : order) {
            gallery.Pump();
            gallery.CheckStop();
            const std::string& source = host_.Sources()[static_cast<std::size_t>(photo)];
            host_.PhotographBegins(done + 1, source);
            if (!ConvertOrLeaveOut(gallery, photo, source, byPhoto[photo])) ++leftOut;
            host_.SetProgressPosition(done++);
        }
        return done - leftOut;
    }

    // Puts every new file under its name. Every move goes through a temporary name first,
    // so that chains and cycles of renames (001 to 002 while 002 goes to 001) never
    // overwrite a file that still has to move. Neither end of any move may be a photograph,
    // checked before the first rename.
    void Publish() {
        for (const TTransfer& m : plan_.moves) {
            RefuseSourcePhotograph(Path(m.from));
            RefuseSourcePhotograph(wanted_[m.wanted].path);
        }
        for (const auto& [name, backup] : backups_) {
            RefuseSourcePhotograph(Path(name));
            publication_.Rename(name, backup);
        }
        for (std::size_t k = 0; k < plan_.moves.size(); ++k) publication_.Rename(plan_.moves[k].from, temporaries_[k]);
        for (std::size_t k = 0; k < plan_.moves.size(); ++k) {
            const TWantedOutput& w = wanted_[plan_.moves[k].wanted];
            RefuseSourcePhotograph(w.path);
            EnsureFolderOf(w.path);
            publication_.Rename(temporaries_[k], w.name);
        }
        for (const auto& c : plan_.copies) {
            if (std::find(convertToo_.begin(), convertToo_.end(), c.wanted) != convertToo_.end()) continue;
            const TWantedOutput& w = wanted_[c.wanted];
            RefuseSourcePhotograph(Path(c.from));
            RefuseSourcePhotograph(w.path);
            const std::optional<std::vector<std::uint8_t>> bytes = RecordedBytes(c.from, c.hash);
            if (!bytes) throw CannotCreateFile(w.path, kChangedMeanwhileReason);
            EnsureFolderOf(w.path);
            TReplaceFile copy(w.path);
            copy.Write(bytes->data(), bytes->size());
            copy.Commit();
            publication_.Made(w.name);
        }
        for (const TWaiting& waiting : waiting_) {
            RefuseSourcePhotograph(Path(waiting.target));
            publication_.Rename(waiting.temporary, waiting.target);
        }
    }

    // The page is written: the new names stay, and the ledger says what each holds.
    void Published() {
        publication_.Keep();
        for (const auto& m : plan_.moves) ledger_.Forget(m.from);
        for (std::size_t k = 0; k < plan_.moves.size(); ++k) {
            ledger_.Forget(temporaries_[k]);
            ledger_.Settle(RecordOf(wanted_[plan_.moves[k].wanted], plan_.moves[k].hash));
        }
        for (const auto& c : plan_.copies)
            if (std::find(convertToo_.begin(), convertToo_.end(), c.wanted) == convertToo_.end())
                ledger_.Settle(RecordOf(wanted_[c.wanted], c.hash));
        for (const TWaiting& waiting : waiting_) {
            ledger_.Forget(waiting.temporary);
            if (waiting.record)
                ledger_.Settle(*waiting.record);
            else
                ledger_.MarkPending(waiting.target);  // the program's own, not to be reused
        }
        waiting_.clear();
        for (std::size_t i : plan_.inPlace) ledger_.Unpend(wanted_[i].name);
    }

    // An update that does not get to its page: every name back as the published page
    // links it, and the converted files that waited for their names removed. False when
    // something could not be put back.
    bool TakeBack() noexcept {
        const bool all = publication_.TakeBack();
        Discard();
        return all;
    }

    // Removes the converted files still waiting for their names; never throws.
    void Discard() noexcept {
        for (const TWaiting& waiting : waiting_) {
            try {
                files_.Remove(Path(waiting.temporary));
            } catch (...) {
                // left for the next run, which removes what it finds beside its names
            }
        }
        waiting_.clear();
    }

    // Deletes what no output keeps (never a file that is also a wanted output under another
    // spelling, nor one of the photographs), the files that stepped aside, and the outputs
    // of photographs left out; returns how many files of earlier runs went.
    int Delete() {
        for (const auto& [name, backup] : backups_) {
            files_.Remove(Path(backup));
            ledger_.Forget(backup);
        }
        backups_.clear();
        TFileIdentities wantedFiles;
        for (const auto& w : wanted_) wantedFiles.Add(w.path);
        int deleted = 0;
        for (const auto& name : plan_.deletions) {
            const std::string path = Path(name);
            if (!wantedFiles.Contains(path) && !host_.SourceFiles().Contains(path)) {
                files_.Remove(path);
                ++deleted;
            }
            ledger_.Forget(name);
        }
        for (int photo : leftOut_) RemoveOutputsOf(photo);
        RemoveEmptiedFolders();
        return deleted;
    }

private:
    // Why a copy is not made: its original no longer holds the recorded bytes.
    static constexpr const char* kChangedMeanwhileReason = "The file copied was changed meanwhile";

    // A converted file under its temporary name, waiting for its own.
    struct TWaiting {
        std::string target, temporary;
        std::optional<TOutputRecord> record;
        int photo = 0;
    };

    std::string Path(const std::string& name) const { return folder_.Path() + name; }

    bool AnyNameTaken(const std::vector<std::size_t>& outputs) const {
        struct stat st {};
        for (std::size_t i : outputs)
            if (!wanted_[i].name.empty() && folder_.StatOf(wanted_[i].name, st)) return true;
        return false;
    }

    // The folder is made again right before a file goes into it, whatever removed it.
    static void EnsureFolderOf(const std::string& path) {
        const auto slash = path.rfind('/');
        if (slash == std::string::npos) return;
        const std::string folder = path.substr(0, slash + 1);
        if (!DirectoryExists(folder)) ForceDirectories(folder);
    }

    // A copy whose original no longer holds its recorded bytes (where they lie before the
    // renames) is converted instead.
    void CheckCopiesStillHold() {
        std::map<std::string, std::string> movedFrom;  // where a move's target's bytes lie now
        for (const auto& m : plan_.moves) movedFrom[m.to] = m.from;
        for (const auto& c : plan_.copies) {
            const auto moved = movedFrom.find(c.from);
            if (!RecordedBytes(moved == movedFrom.end() ? c.from : moved->second, c.hash)) {
                ledger_.MarkPending(wanted_[c.wanted].name);
                convertToo_.push_back(c.wanted);
            }
        }
    }

    // The bytes of a recorded file, read through the folder, when they are still the
    // recorded ones: what is copied is exactly what was checked.
    std::optional<std::vector<std::uint8_t>> RecordedBytes(const std::string& name, const std::string& hash) const {
        const TFileDescriptor file = folder_.OpenRegularForReading(name);
        if (file.Get() < 0) return std::nullopt;
        std::vector<std::uint8_t> bytes;
        try {
            bytes = ReadWholeFile(file, Path(name));
        } catch (const Exception&) {
            return std::nullopt;
        }
        if (HashBytes(bytes.data(), bytes.size()) != hash) return std::nullopt;
        return bytes;
    }

    // The outputs written, each recorded as made from the bytes the engine decoded for it.
    // An output whose name holds a file now (one the published page may link) waits under
    // its temporary name until the page is written; any other takes its name at once.
    void ConvertOutputs(TGallery& gallery, int photo, const std::string& source,
                        const std::vector<std::size_t>& outputs) {
        for (std::size_t i : outputs) {
            const TWantedOutput& w = wanted_[i];
            const TOutputImage& image = OutputImageOf(w.kind);
            const double height = static_cast<double>(image.HeightLimit(settings_));
            const double width = static_cast<double>(image.WidthLimit(settings_));
            struct stat st {};
            if (w.name.empty() || !folder_.StatOf(w.name, st)) {
                EnsureFolderOf(w.path);
                gallery.Resize(source, w.path, height, width, w.kind);
                if (const auto record = RecordOfWritten(folder_, w, converted_)) ledger_.Settle(*record);
                continue;
            }
            std::vector<TDeferredCommit> written;
            {
                const TDeferredCommitScope deferred(written);
                gallery.Resize(source, w.path, height, width, w.kind);
            }
            for (const TDeferredCommit& commit : written)
                waiting_.push_back({commit.target, commit.temporary,
                                    RecordOfWritten(folder_, w, converted_, commit.temporary), photo});
        }
    }

    // The photograph's conversion as a full run makes it: a failure goes to the failures,
    // and when they keep going the photograph is left out with every file of its own.
    // False when it was left out.
    bool ConvertOrLeaveOut(TGallery& gallery, int photo, const std::string& source,
                           const std::vector<std::size_t>& outputs) {
        if (failures_ == nullptr) {
            ConvertOutputs(gallery, photo, source, outputs);
            return true;
        }
        try {
            ConvertOutputs(gallery, photo, source, outputs);
            if (failures_->KeepGoing() && settings_.DateCaptions()) TExif().ReadFromFile(source);
            return true;
        } catch (const EAbort&) {
            throw;
        } catch (const EConvertError&) {
            throw;  // a size setting that is no number: the settings' fault, not the photograph's
        } catch (const std::exception& error) {
            if (!failures_->KeepGoing()) {
                failures_->Failed(photo, error);
                throw;
            }
            DiscardWaitingOf(photo);
            leftOut_.push_back(photo);
            failures_->Failed(photo, error);
            return false;
        }
    }

    void DiscardWaitingOf(int photo) {
        std::vector<TWaiting> kept;
        for (TWaiting& waiting : waiting_) {
            if (waiting.photo == photo)
                files_.Remove(Path(waiting.temporary));
            else
                kept.push_back(std::move(waiting));
        }
        waiting_ = std::move(kept);
    }

    // Every output of a photograph left out goes, those kept from earlier runs too: a full
    // run that leaves the photograph out has none. The names stay the program's own
    // (pending), as a full run's record keeps them. A source photograph is never removed.
    void RemoveOutputsOf(int photo) {
        for (const TWantedOutput& w : wanted_) {
            if (w.photo != photo) continue;
            if (!host_.SourceFiles().Contains(w.path)) files_.Remove(w.path);
            if (w.name.empty()) continue;
            ledger_.Forget(w.name);
            ledger_.MarkPending(w.name);
        }
    }

    // A folder left empty by the moves and deletions (the image folder was renamed) goes
    // too, once everything is written; a folder with anything else in it stays, and so
    // does one that a wanted output lies in, as a full run makes it.
    void RemoveEmptiedFolders() {
        std::set<std::filesystem::path> folders, needed;
        for (const auto& w : wanted_)
            for (auto folder = std::filesystem::path(w.name).parent_path(); !folder.empty();
                 folder = folder.parent_path())
                needed.insert(folder);
        for (const auto& m : plan_.moves) folders.insert(std::filesystem::path(m.from).parent_path());
        for (const auto& name : plan_.deletions) folders.insert(std::filesystem::path(name).parent_path());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            for (auto folder = *it; !folder.empty() && !needed.count(folder); folder = folder.parent_path())
                if (!folder_.RemoveEmptyFolder(folder.string())) break;
    }

    // The engine's check, against the run's set of photographs, which sees them change: a
    // photograph is neither overwritten nor the file a move or copy takes.
    void RefuseSourcePhotograph(const std::string& path) {
        if (host_.SourceFiles().Contains(path)) throw CannotCreateFile(path, kSourcePhotographReason);
    }

    TGallerySettings& settings_;
    TWorkflowHost& host_;
    TUpdateFiles& files_;
    const TFolderBeneath& folder_;
    const std::vector<TWantedOutput>& wanted_;
    const TUpdatePlan& plan_;
    TLedger& ledger_;
    std::vector<std::string> temporaries_;                      // of each move, by index
    std::vector<std::pair<std::string, std::string>> backups_;  // a name and where it stepped aside
    std::vector<TWaiting> waiting_;                             // converted, waiting for their names
    std::vector<std::size_t> convertToo_;                       // copies whose original changed meanwhile
    std::vector<int> leftOut_;                                  // photographs left out (keep-going)
    TConversionFailures* failures_;                             // null: the first error ends the update
    TPublication publication_;
    TConvertedSources converted_;
};

// Pending names whose file holds bytes no record knows stay where they are: a run that was
// killed wrote them, or someone else did. Those that no output takes over are reported.
void ReportUnknownFiles(std::ostream* warnings, const std::string& folder, const TOwnedFiles& owned,
                        const std::vector<TWantedOutput>& wanted, const std::vector<std::string>& namedAsLeft) {
    if (!warnings) return;
    std::set<std::string> wantedNames(namedAsLeft.begin(), namedAsLeft.end());  // said already
    for (const auto& w : wanted) wantedNames.insert(w.name);
    for (const auto& name : owned.unknown)
        if (!wantedNames.count(name))
            *warnings << "galerie-cli: soubor \"" << folder + name
                      << "\" zůstává: jeho obsah není zapsaný v záznamu galerie; smažte ho, pokud tam nemá být\n";
}

// Files that look like the program's images but that no record vouches for stay unless
// the user adopts them; each is named, so that the user can look before asking.
void ReportLeftFiles(std::ostream* warnings, const std::string& folder, const std::vector<std::string>& left) {
    if (!warnings || left.empty()) return;
    for (const auto& name : left)
        *warnings << "galerie-cli: soubor \"" << folder + name
                  << "\" vypadá jako obrázek galerie, ale záznam galerie ho nezná; zůstává\n";
    *warnings << "galerie-cli: zůstává souborů, které vypadají jako obrázky galerie: " << left.size()
              << "; smaže je galerie-cli --update --adopt (co smaže, vypíše předem s --dry-run)\n";
}

}  // namespace

std::string UpdateSummary(const TUpdateCounts& c, bool dryRun) {
    if (dryRun)
        return "Převedlo by se fotografií: " + std::to_string(c.converted) +
               ", znovu použilo: " + std::to_string(c.reused) + ", smazalo souborů: " + std::to_string(c.deleted) + ".";
    return "Převedeno fotografií: " + std::to_string(c.converted) + ", znovu použito: " + std::to_string(c.reused) +
           ", smazáno souborů: " + std::to_string(c.deleted) + ".";
}

TUpdateCounts RunUpdate(TGallerySettings& settings, TWorkflowHost& host, const TUpdateSettings& options) {
    TUpdateFiles realFiles;
    TUpdateFiles& files = options.files ? *options.files : realFiles;
    const std::string folder = settings.OutputFolder();
    if (folder.empty()) throw EInOutError(kUnableToCreateDirectory);  // as the run's folder preparation
    RefuseLinkedImageFolder(folder, settings.ImageFolder());
    const TManifest recorded = ReadManifest(folder).value_or(TManifest{});

    TSourceHashCache hashes(options.cacheFolder);
    const std::vector<TWantedOutput> wanted = WantedOutputs(settings, host, host.Sources(), hashes);
    // An output folder that is not there yet holds nothing of the program's.
    std::optional<TFolderBeneath> territory;
    if (DirectoryExists(folder)) territory.emplace(folder);
    auto isSource = [&host](const std::string& path) { return host.SourceFiles().Contains(path); };
    const TOwnedFiles owned =
        territory ? FindOwnedFiles(*territory, recorded, isSource, NamesWrittenBy(wanted)) : TOwnedFiles{};
    TUpdatePlan plan = PlanUpdate(wanted, owned);
    const std::vector<std::string> left =
        territory ? LeftOutputFiles(*territory, settings.ImageFolder(), settings.NamePrefix(), recorded, owned, wanted,
                                    isSource)
                  : std::vector<std::string>{};
    if (options.adopt)
        plan.deletions.insert(plan.deletions.end(), left.begin(), left.end());
    else
        ReportLeftFiles(options.warnings, folder, left);
    TUpdateCounts counts = CountPhotographs(wanted, plan);
    if (options.dryRun) {
        if (options.report) PrintPlan(*options.report, folder, wanted, plan, host.Sources());
        return counts;
    }

    TGallery gallery(settings, host);
    gallery.SetConversionFailures(options.failures);
    gallery.BeginRun();
    if (!territory) territory.emplace(folder);
    const TWriteTerritoryScope writes(*territory);
    ReportUnknownFiles(options.warnings, folder, owned, wanted, left);
    // Only records that still hold are carried on; the rest are not the program's files.
    TManifest start;
    start.outputs = owned.verified;
    for (const auto& name : recorded.pending)
        if (owned.owned.count(name)) start.pending.insert(name);
    TLedger ledger(start);
    // Named and kept: recorded as the program's, so that the next update (--adopt) knows
    // them under a prefix or folder no record holds any more.
    if (!options.adopt)
        for (const auto& name : left) ledger.MarkPending(name);
    TUpdateWork work(settings, host, files, *territory, wanted, plan, ledger, options.failures);
    RecordOnlyWhatThePlannedRecipesMade(work.Converted(), settings, host, hashes, wanted);
    // Whatever ends the work, what has been done is written down, so that the next update
    // goes on from there, and the user learns which gallery the page shows.
    auto endEarly = [&](const char* whatThePageShows) {
        try {
            files.WriteManifest(folder, ledger.Manifest());
        } catch (...) {
        }
        hashes.Save();
        if (options.warnings && !MemoryRanOut()) *options.warnings << "galerie-cli: " << whatThePageShows << '\n';
    };
    try {
        work.RemoveLeftovers(owned.leftovers);
        work.Journal();
        counts.converted = work.Convert(gallery);
    } catch (...) {
        work.Discard();
        endEarly(kOldGalleryShown);
        throw;
    }
    try {
        work.Publish();
        gallery.FinishRun();
    } catch (...) {
        endEarly(work.TakeBack() ? kOldGalleryShown : kPageMayBeWrong);
        throw;
    }
    work.Published();
    try {
        counts.deleted = work.Delete();
        hashes.Save();
        files.WriteManifest(folder, ledger.Manifest());
    } catch (...) {
        endEarly(kNewGalleryShown);
        throw;
    }
    return counts;
}

void RunFullAndRecord(TGallerySettings& settings, TWorkflowHost& host, const std::string& cacheFolder,
                      std::ostream& warnings, const std::function<void()>& run) {
    const std::string folder = settings.OutputFolder();
    if (folder.empty()) return run();  // the run fails at its folder preparation
    RefuseLinkedImageFolder(folder, settings.ImageFolder());
    std::optional<TLedger> ledger;
    std::vector<TWantedOutput> wanted;
    TSourceHashCache hashes(cacheFolder);
    // Every write of the run goes through the output folder as it is once it exists.
    std::optional<TFolderBeneath> territory;
    std::optional<TWriteTerritoryScope> writes;
    auto enterFolder = [&] {
        if (territory || !DirectoryExists(folder)) return;
        territory.emplace(folder);
        writes.emplace(*territory);
    };
    // What an interrupted run left beside the names this one writes or the record names.
    const auto removeLeftTemporaries = [&](const TManifest& recorded, const std::vector<TWantedOutput>& written) {
        if (!territory) return;
        std::set<std::string> targets = NamesWrittenBy(written);
        targets.insert(recorded.pending.begin(), recorded.pending.end());
        for (const auto& rec : recorded.outputs) targets.insert(rec.name);
        auto isSource = [&host](const std::string& path) { return host.SourceFiles().Contains(path); };
        for (const auto& name : LeftByTheProgram(*territory, targets, isSource)) territory->Remove(name);
    };
    int notWritten = 0;  // recorded files this run leaves for an update to delete
    const auto recordFrom = [&](const TManifest& recorded) {
        TLedger start(recorded);
        wanted = WantedOutputs(settings, host, host.Sources(), hashes);
        for (const auto& w : wanted)
            if (!w.name.empty()) start.MarkPending(w.name);
        if (!DirectoryExists(folder)) ForceDirectories(folder);
        enterFolder();
        removeLeftTemporaries(recorded, wanted);
        if (territory) notWritten = RecordedFilesNotWritten(*territory, recorded, wanted);
        TUpdateFiles().WriteManifest(folder, start.Manifest());
        ledger = std::move(start);
    };
    try {
        recordFrom(ReadManifest(folder).value_or(TManifest{}));
    } catch (const ENewerManifest& e) {
        warnings << "galerie-cli: " << e.what() << "; záznam zůstává, jak je\n";
    } catch (const EManifestError& e) {
        // A damaged record is of no use to anyone: this run's own takes its place, so that
        // the next update works again. Its files stay; none of them is deleted unrecorded.
        try {
            recordFrom(TManifest{});
            warnings << "galerie-cli: " << e.what() << "; poškozený záznam je nahrazen novým\n";
        } catch (const std::exception&) {
            warnings << "galerie-cli: " << e.what() << "; záznam zůstává, jak je\n";
        }
    } catch (const std::exception&) {
        // The run meets the same fault and reports it; there is nothing to record.
    }
    enterFolder();
    TConvertedSources converted;
    RecordOnlyWhatThePlannedRecipesMade(converted, settings, host, hashes, wanted);
    host.RecordConversionsIn(&converted);
    // What was written is recorded however the run ends, so that a stopped or failed run
    // leaves a record the next update can trust.
    auto record = [&] {
        host.RecordConversionsIn(nullptr);
        hashes.Save();
        if (!ledger || !territory) return;
        for (const auto& w : wanted) {
            try {
                if (const auto rec = RecordOfWritten(*territory, w, converted)) ledger->Settle(*rec);
            } catch (const std::exception&) {
                // stays pending: the program's own file, not reused
            }
        }
        try {
            TUpdateFiles().WriteManifest(folder, ledger->Manifest());
        } catch (const std::exception& e) {
            warnings << "galerie-cli: " << ErrorMessageOf(e) << '\n';
        }
    };
    try {
        run();
    } catch (...) {
        record();
        throw;
    }
    record();
    if (notWritten > 0)
        warnings << "galerie-cli: ve složce zůstává souborů z dřívějších běhů, které tento běh už nepíše: "
                 << notWritten << "; smaže je galerie-cli --update\n";
}

}  // namespace galerie
