#include "cli/profile_lines.h"

#include "platform/icc_description.h"

namespace galerie::cli {

namespace {

const char* StateWord(TIccProfileState state) {
    switch (state) {
        case TIccProfileState::Present: return "present";
        case TIccProfileState::Damaged: return "damaged";
        case TIccProfileState::Absent:
        case TIccProfileState::Described: break;  // an nclx description is no ICC profile
    }
    return "none";
}

}  // namespace

void PrintIccProfile(const TIccProfileRead& profile, std::ostream& out) {
    out << "IccProfile: " << StateWord(profile.state) << '\n';
    const bool present = profile.state == TIccProfileState::Present;
    out << "IccProfileDescription: " << (present ? IccProfileDescription(profile.bytes) : "") << '\n';
}

}  // namespace galerie::cli
