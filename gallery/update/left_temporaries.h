// The temporary files an interrupted run of the program leaves: a write or a rename that
// the power failure or a kill cut off. Each lies beside the name it was meant for, named
// as that name, the marker and exactly kTemporarySuffixDigits lower-case hex digits; a
// file that only looks similar is somebody else's and is never taken.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/folder_beneath.h"

namespace galerie {

// True for the name of a file written beside `target` and not renamed onto it yet.
bool IsTemporaryNameOf(const std::string& name, const std::string& target);

// The regular files below `folder` that are temporaries of one of `targets` (names below
// the folder), each once.
std::vector<std::string> LeftTemporaries(const TFolderBeneath& folder, const std::set<std::string>& targets);

// The names every run writes beside its images: the manifest and the page.
std::set<std::string> RunRecordNames();

// Of LeftTemporaries, those the program itself leaves: temporaries of an image name it
// gives (IsOutputImageName) or of RunRecordNames, never one of the run's photographs.
std::vector<std::string> LeftByTheProgram(const TFolderBeneath& folder, const std::set<std::string>& targets,
                                          const std::function<bool(const std::string&)>& isSourcePhotograph);

}  // namespace galerie
