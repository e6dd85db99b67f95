/*
 * Turns an update plan into Czech text on a stream. PrintPlan has PrintMoves write the moves, then
 * lists copies, conversions grouped by photograph, and deletions. PrintMoves gathers the moves by
 * photograph, joins neighbours into runs and leaves the rest as single files. The folder is joined
 * to names as it stands, so it must bring its own trailing slash.
 */
#include "gallery/update/plan_report.h"

#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "gallery/update/image_name.h"

namespace galerie {

namespace {

// One photograph's outputs moving together from one list position's names to another's.
struct TPhotographMove {
    // Members compare in this order, so sorted moves stand by patterns and then by position;
    // PrintMoves can then find a run by looking only at neighbours.
    std::string fromPattern, toPattern;
    int from = 0, to = 0;
    auto operator<=>(const TPhotographMove&) const = default;
};

std::string Range(int first, int last) {
    return first == last ? std::to_string(first) : std::to_string(first) + "–" + std::to_string(last);
}

// Photographs whose every output moves alike are told in runs: consecutive positions
// going to consecutive positions under the same names. Any other move is told file by file.
void PrintMoves(std::ostream& out, const std::string& folder, const TUpdatePlan& plan) {
    std::map<TPhotographMove, std::set<std::string>> endingsOf;
    std::vector<const TTransfer*> single;
    for (const TTransfer& m : plan.moves) {
        const auto from = ParseImageName(m.from), to = ParseImageName(m.to);
        // A name that does not parse, or a move to another ending, cannot count towards a whole
        // photograph.
        if (!from || !to || from->ending != to->ending) {
            single.push_back(&m);
            continue;
        }
        endingsOf[{from->pattern, to->pattern, from->position, to->position}].insert(from->ending);
    }
    std::vector<TPhotographMove> whole;
    for (const auto& [move, endings] : endingsOf) {
        // Two different endings moving alike make a whole photograph; the set counts a repeated
        // one once.
        if (endings.size() == 2) {
            whole.push_back(move);
            continue;
        }
        // The map kept only the endings, so the transfers of a partial move are looked up again in
        // the plan.
        for (const TTransfer& m : plan.moves) {
            const auto from = ParseImageName(m.from), to = ParseImageName(m.to);
            if (from && to && from->ending == to->ending &&
                TPhotographMove{from->pattern, to->pattern, from->position, to->position} == move)
                single.push_back(&m);
        }
    }
    // Moves 2 → 12, 3 → 13, 4 → 14 and 6 → 16 under the same names print as 2–4 → 12–14, then 6 →
    // 16, as 6 does not follow 4.
    for (std::size_t i = 0; i < whole.size();) {
        std::size_t j = i + 1;
        while (j < whole.size() && whole[j].fromPattern == whole[i].fromPattern &&
               whole[j].toPattern == whole[i].toPattern && whole[j].from == whole[j - 1].from + 1 &&
               whole[j].to == whole[j - 1].to + 1)
            ++j;
        const TPhotographMove &first = whole[i], &last = whole[j - 1];
        out << "přesunout  fotografie " << Range(first.from, last.from);
        if (first.from != first.to) out << " → " << Range(first.to, last.to);
        if (first.fromPattern != first.toPattern)
            out << " (" << folder + first.fromPattern << "… → " << folder + first.toPattern << "…)";
        out << '\n';
        i = j;
    }
    for (const TTransfer* m : single) out << "přesunout  " << folder + m->from << " -> " << folder + m->to << '\n';
}

}  // namespace

void PrintPlan(std::ostream& out, const std::string& folder, const std::vector<TWantedOutput>& wanted,
               const TUpdatePlan& plan, const std::vector<std::string>& sources) {
    PrintMoves(out, folder, plan);
    for (const auto& c : plan.copies) out << "zkopírovat " << folder + c.from << " -> " << folder + c.to << '\n';
    // One line per photograph: its position and file name, then the outputs made from it.
    std::map<int, std::vector<std::string>> outputsOf;
    // The indexes in convert must lie within wanted: they are not checked here.
    for (std::size_t i : plan.convert) outputsOf[wanted[i].photo].push_back(wanted[i].path);
    for (const auto& [photo, paths] : outputsOf) {
        const auto index = static_cast<std::size_t>(photo);
        // A photo past the list, or a negative one that the cast makes huge, gets an empty name.
        const std::string name =
            index < sources.size() ? std::filesystem::path(sources[index]).filename().string() : std::string();
        out << "převést    fotografie " << photo + 1 << " (" << name << "):";
        for (std::size_t k = 0; k < paths.size(); ++k) out << (k ? ", " : " ") << paths[k];
        out << '\n';
    }
    for (const auto& name : plan.deletions) out << "smazat     " << folder + name << '\n';
}

}  // namespace galerie
