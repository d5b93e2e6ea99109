/*
 * Starts the ostrel-cu binary on three pipes and talks to it line by line for the end-to-end
 * tests. The constructor builds the child's environment from our own minus any OSTREL_SIM_
 * variables, spawns it directly or through a shell that backgrounds it, and keeps the write end of
 * its input and non-blocking read ends of its output and error. Reads go through fill, which
 * buffers output in outBuffer_ and, on every round, drains standard error into errText_ so the
 * helper never stalls on a full error pipe. readLine, readJSON, readReply and call build on that
 * buffer, setting event lines aside in events_. TempDir and the journal and control-file functions
 * give each test its own files.
 */
#include "helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// The parent's environment, which the constructor copies for the helper.
extern char** environ;

namespace testsupport {
namespace {

// Close-on-exec keeps every pipe end out of the spawned process except the copies dup2 places on
// descriptors 0 to 3, since dup2 clears the flag on the copy.
void makePipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// Starts the helper directly, or through a shell that puts it in the background and ends at once
// (no fork here: the test process may run threads).
pid_t spawnHelper(int in, int out, int err, const std::vector<std::string>& env, bool orphan, bool closedInput) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With closedInput the child's descriptor 0 is closed outright; otherwise the input pipe goes
    // to 0, or to 3 when the shell must pass it on to the background job.
    if (closedInput) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, in, orphan ? 3 : 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<char*> envp;
    for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // A background job's standard input would be /dev/null; the explicit redirection from fd 3
    // gives it our pipe.
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    // The shell runs "$0", the binary path given as the next argument, in the background with fd 3
    // as its input and fd 3 closed, then exits 0 at once, so the helper outlives its parent.
    char script[] = "\"$0\" <&3 3<&- & exit 0";
    char* direct[] = {const_cast<char*>(OSTREL_CU_BIN), nullptr};
    char* viaShell[] = {shell, dashC, script, const_cast<char*>(OSTREL_CU_BIN), nullptr};
    pid_t pid = -1;
    // posix_spawn reports failure through its return value rather than errno; any nonzero result
    // becomes pid -1.
    const int failed = orphan ? posix_spawn(&pid, shell, &actions, nullptr, viaShell, envp.data())
                              : posix_spawn(&pid, OSTREL_CU_BIN, &actions, nullptr, direct, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

}  // namespace

HelperProcess::HelperProcess(const Options& options) : orphan_(options.orphan) {
    int in[2], out[2], err[2];
    makePipe(in);
    makePipe(out);
    makePipe(err);
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // rfind with position 0 is a prefix test, so inherited OSTREL_SIM_ settings never reach
        // the helper and only those in options.environment do.
        if (text.rfind("OSTREL_SIM_", 0) != 0) env.push_back(text);
    }
    for (const auto& [key, value] : options.environment) env.push_back(key + "=" + value);

    // The flag belongs to the pipe's write end, which the helper shares.
    if (options.nonBlockingOutput) fcntl(out[1], F_SETFL, O_NONBLOCK);
    pid_ = spawnHelper(in[0], out[1], err[1], env, orphan_, options.closedInput);
    // For an orphan the spawned pid is the shell, reaped here; pid_ becomes 0 on a clean shell
    // exit, so the destructor never waits on or kills a pid for it.
    if (orphan_ && pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
    }
    // The parent must drop its copies of the child's ends, or the output and error pipes would
    // never reach end of file after the helper exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    if (options.closedInput) closeInput();
    out_ = out[0];
    err_ = err[0];
    // Non-blocking reads let fill and drainStandardError take what is there and return instead of
    // hanging.
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
    if (pid_ < 0) throw std::runtime_error("cannot start " OSTREL_CU_BIN);
}

// Closing input first lets the helper see end of input; a non-orphan then gets 3 seconds to exit
// before it is killed and reaped.
HelperProcess::~HelperProcess() {
    closeInput();
    if (!orphan_ && pid_ > 0) {
        if (!waitForExit(3000ms)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

// Loops over short writes and retries after a signal; any other error, or a write of zero bytes,
// throws.
void HelperProcess::sendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(in_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("cannot write to the helper");
        done += static_cast<std::size_t>(written);
    }
}

// Safe to call twice: in_ is -1 after the first close.
void HelperProcess::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

// Reads until the non-blocking descriptor has nothing more or reaches end, keeping all of it so
// standardError can be compared with empty text at teardown.
void HelperProcess::drainStandardError() {
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(err_, chunk, sizeof chunk);
        if (got <= 0) break;
        errText_.append(chunk, static_cast<std::size_t>(got));
    }
}

// Reads what is available (waiting until the deadline for something); false at end of output or
// when the time ran out.
bool HelperProcess::fill(std::chrono::steady_clock::time_point deadline) {
    // poll waits at most 100 ms a round (250 ms left waits 100, 40 ms left waits 40), so stderr is
    // drained and the deadline rechecked often; a read of 0 sets outEnded_ and the next round
    // returns false, while -1 with nothing ready just loops.
    for (;;) {
        drainStandardError();
        if (outEnded_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        poll(fds, 2, static_cast<int>(std::min<long>(left.count(), 100)));
        char chunk[65536];
        const ssize_t got = read(out_, chunk, sizeof chunk);
        if (got > 0) {
            outBuffer_.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0) outEnded_ = true;
    }
}

// Returns the first complete line without its newline, filling until one is buffered; a trailing
// partial line at end of output is never returned.
std::optional<std::string> HelperProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t newline = outBuffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = outBuffer_.substr(0, newline);
            outBuffer_.erase(0, newline + 1);
            return line;
        }
        if (!fill(deadline)) return std::nullopt;
    }
}

std::optional<Json> HelperProcess::readJSON(std::chrono::milliseconds timeout) {
    const auto line = readLine(timeout);
    if (!line) return std::nullopt;
    // A line that is not JSON makes Json::parse throw rather than give nullopt.
    return Json::parse(*line);
}

// One deadline covers all lines, so events arriving before the reply spend the same timeout; each
// line with an event member is kept for eventsSeen.
std::optional<Json> HelperProcess::readReply(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Clamping at zero means that past the deadline an already buffered line is still
        // returned, but nothing more is waited for.
        auto value = readJSON(std::max(left, 0ms));
        if (!value) return std::nullopt;
        if (!value->contains("event")) return value;
        events_.push_back(*value);
    }
}

// Uses the default wait of kMustComeWait; a missing reply throws with the request's text.
Json HelperProcess::call(const Json& request) {
    send(request);
    const auto reply = readReply();
    if (!reply) throw std::runtime_error("no reply to " + request.dump());
    return *reply;
}

// fill returns false both at end of output and on timeout; outEnded_ tells the two apart.
bool HelperProcess::waitForEndOfOutput(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!outEnded_) {
        if (!fill(deadline) && !outEnded_) return false;
    }
    return true;
}

// Polls waitpid every 10 ms, draining stderr meanwhile; a death by signal reports 128 plus its
// number, so SIGKILL (9) gives 137, and pid_ becomes -1 so the destructor does not wait again.
std::optional<int> HelperProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            drainStandardError();
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        drainStandardError();
        std::this_thread::sleep_for(10ms);
    }
}

const std::string& HelperProcess::standardError() {
    drainStandardError();
    return errText_;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-cu-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
    // string.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    const std::string file = path(name);
    // The temporary stream truncates any existing file and is closed at the end of the statement,
    // so the text is on disk when write returns.
    std::ofstream(file) << text;
    return file;
}

// Opens in append mode for each call and closes at once, so every command lands as a whole line
// the reader can pick up.
void appendLine(const std::string& path, const Json& command) {
    std::ofstream(path, std::ios::app) << command.dump() << "\n";
}

std::vector<Json> readJournal(const std::string& path) {
    std::ifstream in(path);
    std::vector<Json> entries;
    std::string line;
    while (std::getline(in, line)) {
        // getline sets eof only for a last line without its newline, so an unterminated tail is
        // skipped rather than parsed half-written.
        if (in.eof()) break;  // a line still being written
        entries.push_back(Json::parse(line));
    }
    return entries;
}

std::string dataPath(const std::string& name) { return std::string(OSTREL_TEST_DATA) + "/" + name; }

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
