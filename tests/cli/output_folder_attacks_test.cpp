// The output folder is often shared (a synced or web folder that others can write), so
// whatever is found there is untrusted: a planted manifest record, pending name or link
// must never make a run read, move, delete or write anything outside the folder, take a
// photograph, or delete a file the user put there.
#include <functional>

#include "cli/update_fixture.h"
#include "gallery/gallery.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/manifest.h"

namespace galerie::test {
namespace {

// Everything an attack may aim at: a private folder beside the gallery (reached through a
// planted link), the photographs, and what the user keeps in the image folder.
class OutputFolderAttack : public UpdateFixture {
public:
    std::string Victim() const { return dir.Slash() + "soukrome/"; }

    void SetUp() override {
        UpdateFixture::SetUp();
        fs::create_directories(Victim() + "hluboko");
        // Named as the program names its images, so only the way to them protects them.
        WriteWholeFile(Victim() + "999.jpg", {'p', 'r', 'i', 'v'});
        WriteWholeFile(Victim() + "hluboko/998.jpg", {'d', 'e', 'e', 'p'});
        ASSERT_EQ(Full().exitCode, 0);
    }

    galerie::TManifest Manifest() const { return galerie::ReadManifest(Out()).value(); }
    void Plant(const galerie::TManifest& m) const { galerie::WriteManifest(Out(), m); }

    // The record of an output, whose source and recipe a planted record copies so that the
    // update wants exactly what the planted file claims to be.
    galerie::TOutputRecord RecordOf(const std::string& name) const {
        for (const auto& rec : Manifest().outputs)
            if (rec.name == name) return rec;
        ADD_FAILURE() << "no record of " << name;
        return {};
    }

    // The display image of photograph 1 goes, so that the update has to find it somewhere.
    void LoseDisplayImageOne() const {
        fs::remove(Out() + "obr/001.jpg");
        galerie::TManifest m = Manifest();
        std::erase_if(m.outputs, [](const galerie::TOutputRecord& r) { return r.name == "obr/001.jpg"; });
        Plant(m);
    }

    // A record claiming that `name` holds photograph 1's display image, with the bytes it has.
    void PlantRecordOfDisplayImageOne(const std::string& name, const std::string& bytesPath) const {
        galerie::TOutputRecord planted = RecordOf("obr/001.jpg");
        LoseDisplayImageOne();
        galerie::TManifest m = Manifest();
        planted.name = name;
        const std::vector<std::uint8_t> bytes = ReadWholeFile(bytesPath);
        planted.hash = galerie::HashBytes(bytes.data(), bytes.size());
        m.outputs.push_back(planted);
        Plant(m);
    }
};

struct TAttack {
    const char* name;
    std::function<void(OutputFolderAttack&)> plant;
    bool update;           // an update, else a full run
    int exitCode;          // what the run ends with
    const char* says;      // on stderr; "" for nothing in particular
    const char* mustKeep;  // a file below the output folder that must keep its bytes; "" for none
};

void PrintTo(const TAttack& attack, std::ostream* out) { *out << attack.name; }

const TAttack kAttacks[] = {
    {"a planted record moves a private file through a link into the gallery",
     [](OutputFolderAttack& t) {
         fs::create_directory_symlink(t.Victim(), t.Out() + "up");
         t.PlantRecordOfDisplayImageOne("up/999.jpg", t.Victim() + "999.jpg");
     },
     true, 0, "", ""},
    {"a planted record moves a photograph stored below the output folder",
     [](OutputFolderAttack& t) {
         // The first photograph lives inside the output folder under an output's name.
         fs::create_directories(t.Out() + "fotky");
         fs::rename(t.list[0], t.Out() + "fotky/100.jpg");
         t.list[0] = t.Out() + "fotky/100.jpg";
         ASSERT_EQ(t.Full().exitCode, 0);
         t.PlantRecordOfDisplayImageOne("fotky/100.jpg", t.list[0]);
         // Its record now says it is photograph 1's display image, by its own hash.
         galerie::TManifest m = t.Manifest();
         for (auto& rec : m.outputs)
             if (rec.name == "fotky/100.jpg") rec.hash = rec.source;
         t.Plant(m);
     },
     true, 0, "", "fotky/100.jpg"},
    {"a pending name through a link deletes a private file",
     [](OutputFolderAttack& t) {
         fs::create_directory_symlink(t.Victim(), t.Out() + "up");
         galerie::TManifest m = t.Manifest();
         m.pending = {"up/999.jpg", "up/hluboko/998.jpg"};
         t.Plant(m);
     },
     true, 0, "", ""},
    {"a pending name deletes the user's own file in the image folder",
     [](OutputFolderAttack& t) {
         WriteWholeFile(t.Out() + "obr/rodina.jpg", {'r', 'o', 'd'});
         WriteWholeFile(t.Out() + "obr/050.jpg", {'m', 'o', 'j', 'e'});
         galerie::TManifest m = t.Manifest();
         m.pending = {"obr/rodina.jpg", "obr/050.jpg"};
         t.Plant(m);
     },
     true, 0, "obr/050.jpg", "obr/050.jpg"},
    {"a record with the bytes of the user's own file in the image folder deletes it",
     [](OutputFolderAttack& t) {
         WriteWholeFile(t.Out() + "obr/rodina.jpg", {'r', 'o', 'd'});
         galerie::TManifest m = t.Manifest();
         galerie::TOutputRecord planted = m.outputs.front();
         planted.name = "obr/rodina.jpg";
         planted.hash = galerie::HashBytes("rod", 3);
         m.outputs.push_back(planted);
         t.Plant(m);
     },
     true, 0, "", "obr/rodina.jpg"},
    {"a linked image folder sends an update's images into its target",
     [](OutputFolderAttack& t) {
         fs::remove_all(t.Out() + "obr");
         fs::create_directory_symlink(t.Victim(), t.Out() + "obr");
     },
     true, 2, "symbolický odkaz", ""},
    {"a linked image folder sends a full run's images into its target",
     [](OutputFolderAttack& t) {
         fs::remove_all(t.Out() + "obr");
         fs::create_directory_symlink(t.Victim(), t.Out() + "obr");
     },
     false, 2, "symbolický odkaz", ""},
    {"an update's move targets a photograph stored below the output folder",
     [](OutputFolderAttack& t) {
         // A new first photograph, kept where the last one's display image is to move: every
         // output moves one place on, the last one onto the photograph. The update is refused
         // before anything moves, so the first output still in place is checked too.
         const std::string photograph = t.Out() + "obr/007.jpg";
         WriteWholeFile(photograph, EncodeBaseline(PatternBitmap(200, 150)));
         t.list.insert(t.list.begin(), photograph);
     },
     true, 1, kSourcePhotographReason, "obr/006.jpg"},
};

class OutputFolderAttacks : public OutputFolderAttack, public ::testing::WithParamInterface<TAttack> {};

TEST_P(OutputFolderAttacks, ChangeNothingOutsideTheFolderAndNoPhotograph) {
    GetParam().plant(*this);
    const auto victim = FilesBelow(Victim());
    std::map<std::string, std::string> photographs;
    for (const auto& path : list) photographs[path] = SlurpText(path);
    const std::string keep = GetParam().mustKeep;
    const std::string kept = keep.empty() ? "" : SlurpText(Out() + keep);

    const TCliResult run = GetParam().update ? Update() : Full();

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(FilesBelow(Victim()), victim);
    for (const auto& [path, bytes] : photographs) {
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(SlurpText(path), bytes) << path;
    }
    if (!keep.empty()) {
        EXPECT_EQ(SlurpText(Out() + keep), kept);
    }
    if (run.exitCode == 0) {
        // The gallery itself is still made right: what the planted file claimed is made anew.
        EXPECT_FALSE(SlurpText(Out() + "obr/001.jpg").empty());
        EXPECT_EQ(SlurpText(Out() + "obr/001.jpg"), FreshTree()["obr/001.jpg"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OutputFolderAttacks, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return "Attack" + std::to_string(info.index); });

TEST_F(OutputFolderAttack, ALinkedImageFolderIsNamedAndNothingIsWritten) {
    fs::remove_all(Out() + "obr");
    fs::create_directory_symlink(Victim(), Out() + "obr");
    const std::string page = SlurpText(Out() + "index.htm");
    const std::string manifest = SlurpText(Out() + galerie::kManifestName);
    const TCliResult run = Full();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(Out() + "obr"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Použití"), std::string::npos) << "one line, not the whole help";
    EXPECT_EQ(SlurpText(Out() + "index.htm"), page);
    EXPECT_EQ(SlurpText(Out() + galerie::kManifestName), manifest);
}

}  // namespace
}  // namespace galerie::test
