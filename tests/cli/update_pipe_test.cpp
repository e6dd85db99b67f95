// galerie-cli whose standard output goes to a reader that has gone away (`| head -1`): the
// run still finishes its files, with the exit status it has without the pipe.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/every_step.h"
#include "cli/update_fixture.h"
#include "common/isolated_environment.h"

namespace galerie::test {
namespace {

struct TPipedRun {
    int exitCode = -1;
    int signal = 0;
};

// Runs galerie-cli with its standard output into a pipe whose reading end is closed
// before the program starts: its first write there fails (or, unignored, kills it).
TPipedRun RunIntoAClosedPipe(const std::vector<std::string>& args, const TempDir& dir) {
    std::vector<std::string> all = {GALERIE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = dir.File("piped-stderr.txt");
    TIsolatedEnvironment environment(dir);
    int ends[2];
    if (::pipe(ends) != 0) return {};
    ::close(ends[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {  // only async-signal-safe calls until exec
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(ends[1], 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        ::signal(SIGPIPE, SIG_DFL);  // as a shell starts the commands of a pipeline
        ::execve(argv[0], argv.data(), environment.Get());
        ::_exit(127);
    }
    ::close(ends[1]);
    TPipedRun result;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

using UpdateIntoAClosedPipe = UpdateFixture;

TEST_F(UpdateIntoAClosedPipe, FinishesWithTheStatusItHasWithoutThePipe) {
    options = {"--dates"};
    ASSERT_EQ(Full().exitCode, 0);
    std::swap(list[0], list[2]);
    list.push_back(NewPhoto("nova.jpg", 200, 150));

    std::vector<std::string> args = {"-o", Out(), "-u"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), list.begin(), list.end());
    const TPipedRun piped = RunIntoAClosedPipe(args, dir);
    EXPECT_EQ(piped.signal, 0);
    EXPECT_EQ(piped.exitCode, 0) << SlurpText(dir.File("piped-stderr.txt"));
    EXPECT_TRUE(TemporaryFilesIn(Out()).empty());
    EXPECT_EQ(Differences(FilesBelow(Out()), FreshTree()), "");
}

}  // namespace
}  // namespace galerie::test
