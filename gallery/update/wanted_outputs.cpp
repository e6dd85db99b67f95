#include "gallery/update/wanted_outputs.h"

#include <map>

#include "gallery/gallery.h"
#include "gallery/photograph_colour.h"
#include "gallery/update/photograph_recipe.h"
#include "platform/errors.h"

namespace galerie {

std::vector<TWantedOutput> WantedOutputs(TGallerySettings& settings, TWorkflowHost& host,
                                         const std::vector<std::string>& sources, TSourceHashCache& hashes) {
    auto hashOf = [&hashes](const std::string& path) { return hashes.HashOf(path); };
    const std::string previewRecipe = OutputRecipe(settings, host, TOutputKind::Preview, hashOf);
    const std::string displayRecipe = OutputRecipe(settings, host, TOutputKind::Display, hashOf);
    const std::span<const TOutputImage> images = OutputImagesFor(settings.HiDpi());
    std::map<TOutputKind, std::string> recipeOf{{TOutputKind::Preview, previewRecipe},
                                                {TOutputKind::Display, displayRecipe}};
    for (const TOutputImage& output : images.subspan(2))
        recipeOf[output.kind] = OutputRecipe(settings, host, output.kind, hashOf);
    const std::string outputFolder = settings.OutputFolder();
    const std::string imageFolder = settings.ImageFolder();
    const std::string prefix = settings.NamePrefix();
    const TColourMode colourMode = settings.ColourMode();

    std::vector<TWantedOutput> wanted;
    wanted.reserve(images.size() * sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Hashing every photograph of a large gallery takes a while and pumps nothing:
        // a stop is looked at here, before each photograph, as the run's pumps look at it.
        if (host.StopWanted()) throw EAbort();
        std::string source;
        try {
            source = hashes.HashOf(sources[i]);
        } catch (const std::exception&) {
            // the conversion meets the same fault and reports it
        }
        // Under a mode other than ignore only a photograph with a profile the mode uses
        // changes; that takes reading the head of every photograph, never under ignore.
        std::string colourWord;
        if (colourMode != TColourMode::Ignore) {
            try {
                colourWord = ColourRecipe(colourMode, ReadIccProfileOfFile(sources[i]));
            } catch (const std::exception&) {
                // as above: the conversion reports it
            }
        }
        // Read from the bytes just hashed (or kept beside their hash): which settings reach them.
        const std::optional<TSourceHeader> header = source.empty() ? std::nullopt : hashes.HeaderOf(sources[i]);
        const int photo = static_cast<int>(i);
        const std::string stem = imageFolder + ImageStem(prefix, photo + 1);
        for (const TOutputImage& output : images) {
            const std::string& settingsRecipe = recipeOf.at(output.kind);
            const std::string name = stem + output.nameSuffix;
            wanted.push_back({NormalOutputName(name), outputFolder + name, source,
                              WithColour(PhotographRecipe(settingsRecipe, header), colourWord), photo, output.kind,
                              settingsRecipe, WithColour(settingsRecipe, colourWord)});
        }
    }
    return wanted;
}

}  // namespace galerie
