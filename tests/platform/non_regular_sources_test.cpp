// A photograph's path may name something else by the time it is read: a FIFO (whose open
// would wait for a writer forever), a socket, a device or a folder. Every reader of a
// photograph refuses such a file at once, naming it with the system's reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/non_regular_files.h"
#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"

namespace galerie {
namespace {

// What a reader made of a path: what it read, or the message it threw.
template <typename Read>
std::string Outcome(Read read) {
    try {
        return read();
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string Refusal(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + path + "\". " + reason;
}

struct TReader {
    const char* name;
    std::string (*read)(const std::string& path);
    // What the reader says of a file that is no regular file, refused for `reason`.
    std::string (*refused)(const std::string& path, const std::string& reason, bool folder);
};

std::string Thrown(const std::string& path, const std::string& reason, bool) { return Refusal(path, reason); }

const TReader kReaders[] = {
    {"ReadWholeFile",
     [](const std::string& p) { return Outcome([&] { return std::to_string(ReadWholeFile(p).size()) + " bytes"; }); },
     Thrown},
    {"TBinaryFile",
     [](const std::string& p) { return Outcome([&] { return std::to_string(TBinaryFile(p).Size()) + " bytes"; }); },
     Thrown},
    {"TBinaryFile::OpenIfExists",
     [](const std::string& p) {
         return Outcome([&] { return std::string(TBinaryFile::OpenIfExists(p) ? "a file" : "no file"); });
     },
     // A folder is no file of that name, as FileExists says.
     [](const std::string& p, const std::string& reason, bool folder) {
         return folder ? std::string("no file") : Refusal(p, reason);
     }},
    {"FileHoldsBytes",
     [](const std::string& p) { return std::string(FileHoldsBytes(p, {}) ? "holds" : "does not hold"); },
     [](const std::string&, const std::string&, bool) { return std::string("does not hold"); }},
    {"TJPEGImage::LoadFromFile",
     [](const std::string& p) {
         return Outcome([&] {
             TJPEGImage jpeg;
             jpeg.LoadFromFile(p);
             return std::string("decoded");
         });
     },
     Thrown},
};

class NonRegularSources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkfifo(Fifo().c_str(), 0600), 0);
        ASSERT_TRUE(socket_.Bound());
        std::filesystem::create_directory(Folder());
    }
    std::string Fifo() const { return dir_.File("pipe.jpg"); }
    std::string Socket() const { return dir_.File("socket.jpg"); }
    std::string Folder() const { return dir_.File("folder.jpg"); }

    void ExpectEveryReaderRefuses(const std::string& path, const std::string& reason, bool folder = false) const {
        for (const TReader& reader : kReaders) {
            SCOPED_TRACE(reader.name);
            const test::TCallOutcome outcome = test::CallWithoutHanging(path, reader.read);
            if (outcome.blocked) {
                ADD_FAILURE() << "the reader waited on " << path;
            } else {
                EXPECT_EQ(outcome.result, reader.refused(path, reason, folder));
            }
        }
    }

private:
    test::TempDir dir_;
    test::TSocketFile socket_{dir_.File("socket.jpg")};
};

TEST_F(NonRegularSources, AFifoWithoutAWriterIsRefusedAtOnce) {
    ExpectEveryReaderRefuses(Fifo(), "Operation not supported");
}

TEST_F(NonRegularSources, ADeviceIsRefusedUnread) { ExpectEveryReaderRefuses("/dev/null", "Operation not supported"); }

TEST_F(NonRegularSources, ASocketIsRefusedWithWhatOpeningItSaid) {
    ExpectEveryReaderRefuses(Socket(), "No such device or address");
}

TEST_F(NonRegularSources, AFolderKeepsItsMessage) { ExpectEveryReaderRefuses(Folder(), "Is a directory", true); }

// A FIFO that a writer keeps open is refused just the same, not read as a photograph.
TEST_F(NonRegularSources, AFifoWithAWriterIsNotRead) {
    const TFileDescriptor writer(::open(Fifo().c_str(), O_RDWR | O_CLOEXEC));  // both ends: no wait
    ASSERT_GE(writer.Get(), 0);
    ASSERT_EQ(::write(writer.Get(), "\xFF\xD8", 2), 2);
    ExpectEveryReaderRefuses(Fifo(), "Operation not supported");
}

}  // namespace
}  // namespace galerie
