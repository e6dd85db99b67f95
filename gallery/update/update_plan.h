// What an update does, decided before it touches anything: which outputs are in place,
// which are moved from another name or copied from a twin, which are converted, and which
// files of earlier runs no longer belong and are deleted.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gallery/update/manifest.h"
#include "gallery/update/output_recipe.h"
#include "platform/folder_beneath.h"

namespace galerie {

// The temporary files of a write (TReplaceFile) and of a rename are named as the target
// and the marker, then this many lower-case hex digits.
inline constexpr std::size_t kTemporarySuffixDigits = 12;

// One output file that a full run with the same arguments makes.
struct TWantedOutput {
    std::string name;    // NormalOutputName; empty when it lies outside the output folder
    std::string path;    // OutputFolder + ImageFolder + stem + ending, as the run forms it
    std::string source;  // the source's content hash; empty when it could not be read
    std::string recipe;  // PhotographRecipe, with the colour mode's word
    int photo = 0;       // list index
    TOutputKind kind = TOutputKind::Preview;
    // Every setting that can change the output, as OutputRecipe reads it (no colour word):
    // what the window's run compares with the settings as each output is written.
    std::string settingsRecipe = {};
    // The recipe of an output written from bytes other than those the plan hashed (the
    // photograph changed meanwhile): every setting counts, since this photograph's header
    // was not read.
    std::string fallbackRecipe = {};

    std::string Key() const { return source + ' ' + recipe; }
    bool Reusable() const { return !name.empty() && !source.empty(); }
};

// The files of the output folder that the manifest rightly calls the program's own.
struct TOwnedFiles {
    std::vector<TOutputRecord> verified;  // records whose file holds the recorded bytes
    std::set<std::string> owned;          // names of existing files that are the program's
    // Pending names whose file holds bytes no record knows (a run was killed while it wrote
    // them, or someone else put them there): left as they are, and reported.
    std::vector<std::string> unknown;
    // Temporary files an interrupted run left beside the names it wrote, holding nothing
    // any record knows: removed before the update starts its work.
    std::vector<std::string> leftovers;
};

// True for a name the program gives its images: anything, at least three digits, then
// an ending of kOutputImages ("_nahled.jpg", ".jpg", "@2x_nahled.jpg", "@2x.jpg").
// Nothing else in the folder is ever taken as an output.
bool IsOutputImageName(const std::string& name);
// The same, or the temporary name of such a file on its way (see kTemporarySuffixDigits).
bool IsOutputFileName(const std::string& name);

// Reads every recorded file once, through the folder (never through a symbolic link), and
// keeps the records that still hold: a file that was changed or replaced is nobody's and
// is never reused, moved or deleted; so is a file that is one of the photographs
// (`isSourcePhotograph` asks the run's source set by path), and any name the program
// would not give an image. The temporary files left beside the manifest's names and
// `writtenNames` (what this run writes) are leftovers.
TOwnedFiles FindOwnedFiles(const TFolderBeneath& folder, const TManifest& manifest,
                           const std::function<bool(const std::string&)>& isSourcePhotograph,
                           const std::set<std::string>& writtenNames = {});

struct TTransfer {
    std::string from, to;  // names
    std::string hash;      // the file's content hash
    std::size_t wanted;    // index of the output it becomes
};

struct TUpdatePlan {
    std::vector<std::size_t> inPlace;  // wanted outputs already there
    std::vector<TTransfer> moves;      // renames; chains and cycles are fine (done through temporaries)
    std::vector<TTransfer> copies;     // from an output in its final place (the same photograph twice)
    std::vector<std::size_t> convert;  // wanted outputs to convert
    std::vector<std::string> deletions;
};

TUpdatePlan PlanUpdate(const std::vector<TWantedOutput>& wanted, const TOwnedFiles& owned);

}  // namespace galerie
