#pragma once
// Runs the ostrel-cu binary with pipes for the end-to-end tests.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// How long a line or a journal entry that must come is waited for. Only a fault waits it out, so
// it is wide: a loaded machine under sanitizers can take seconds over what is fast alone.
inline constexpr std::chrono::milliseconds kMustComeWait = 30000ms;

class HelperProcess {
public:
    struct Options {
        std::map<std::string, std::string> environment;
        // Start the helper from a short-lived intermediate process, so that its parent ends.
        bool orphan = false;
        // Start the helper with standard input closed (no descriptor 0 at all).
        bool closedInput = false;
        // Hand the helper a non-blocking standard output.
        bool nonBlockingOutput = false;
    };

    explicit HelperProcess(const Options& options);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    void sendRaw(const std::string& bytes);
    void sendLine(const std::string& line) { sendRaw(line + "\n"); }
    void send(const Json& request) { sendLine(request.dump()); }
    void closeInput();

    // The next output line; none at end of output or when the time runs out.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = kMustComeWait);
    std::optional<Json> readJSON(std::chrono::milliseconds timeout = kMustComeWait);
    // The next line that is no event line.
    std::optional<Json> readReply(std::chrono::milliseconds timeout = kMustComeWait);
    // Sends one request and reads its reply.
    Json call(const Json& request);
    // Whether standard output reached its end within the time.
    bool waitForEndOfOutput(std::chrono::milliseconds timeout);
    // The exit status once the process has ended (not for an orphan).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    const std::string& standardError();
    // The helper's process id (not for an orphan).
    pid_t pid() const { return pid_; }
    std::vector<Json> eventsSeen() const { return events_; }

private:
    bool fill(std::chrono::steady_clock::time_point deadline);
    void drainStandardError();

    pid_t pid_ = -1;
    bool orphan_ = false;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool outEnded_ = false;
    std::string outBuffer_;
    std::string errText_;
    std::vector<Json> events_;
};

// A fresh directory for one test's files, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string dir_;
};

// Appends one JSON line to a control channel file.
void appendLine(const std::string& path, const Json& command);

// The journal's entries (one JSON object per line).
std::vector<Json> readJournal(const std::string& path);
// Waits until an entry satisfies the predicate; gives it.
template <typename Predicate>
std::optional<Json> waitForJournal(const std::string& path, Predicate predicate,
                                   std::chrono::milliseconds timeout = kMustComeWait);

std::string dataPath(const std::string& name);
std::string readFile(const std::string& path);

}  // namespace testsupport

#include "helper_process_inl.h"
