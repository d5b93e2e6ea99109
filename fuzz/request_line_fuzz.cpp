// Any bytes as one ostrel-cu request line, through reading, dispatch and the writer against the
// built-in simulated desktop: exactly one whole JSON line comes back, never a crash or a hang.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "globals.h"
#include "platform/dispatch.h"
#include "platform/run_loop.h"
#include "platform/shutdown.h"
#include "request_loop.h"

using fuzzsupport::check;

namespace {

// Standard output goes to a memory file that each run reads back and empties.
int captureStandardOutput() {
    const int fd = memfd_create("fuzz-stdout", 0);
    check(fd >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO, "cannot capture standard output");
    close(fd);
    return STDOUT_FILENO;
}

std::string takeStandardOutput() {
    std::string text;
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(STDOUT_FILENO, chunk, sizeof chunk, at);
        if (got <= 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    check(ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0, "cannot empty the capture");
    return text;
}

platform::SerialQueue* queue = nullptr;
std::thread* mainThread = nullptr;

// Ends as the program does, so that every thread is joined when libFuzzer exits.
void stopProgram() {
    platform::RunLoop::main().stop();
    mainThread->join();
    platform::requestShutdown();
    platform::RunLoop::main().close();
    platform::globalQueue().stop();
    queue->stop();
    ostrel::requestQueue = nullptr;
}

// The program's setting: globals at their start values, a request queue, and a main run loop for
// the ops that work on the main thread.
void startProgram() {
    captureStandardOutput();
    ostrel::resetGlobals();
    // Made before the exit handler is registered, so that they are destroyed after it ran.
    platform::RunLoop& mainLoop = platform::RunLoop::main();
    (void)platform::globalQueue();
    queue = new platform::SerialQueue("fuzz.requests");
    ostrel::requestQueue = queue;
    mainThread = new std::thread([&mainLoop] { mainLoop.run(); });
    std::atexit(stopProgram);
}

// An act may ask for waits of its own (a pause, a held key, many clicks 40 ms apart): the program
// honours them as asked, so such lines are left out rather than taken for hangs.
bool asksForALongWait(const std::string& line) {
    const nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
    if (!request.is_object() || request.value("op", nlohmann::json()) != "act") return false;
    const auto action = request.find("action");
    if (action == request.end() || !action->is_object()) return false;
    const auto over = [&](const char* key, double limit) {
        const auto value = action->find(key);
        return value != action->end() && value->is_number() && value->get<double>() > limit;
    };
    return over("duration_ms", 1000) || over("hold_ms", 1000) || over("count", 50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (startProgram(), true);
    (void)started;
    // One line as the reader gives it: up to a line feed, without a carriage return before it.
    std::string line(reinterpret_cast<const char*>(data), size);
    line.erase(std::min(line.find('\n'), line.size()));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (asksForALongWait(line)) return -1;

    check(ostrel::requestQueue->sync([&] { ostrel::handleRequestLine(line); }), "the request queue stopped");
    const std::string out = takeStandardOutput();
    check(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1, "not exactly one line", out);
    const nlohmann::json reply = nlohmann::json::parse(out, nullptr, false);
    check(reply.is_object() && reply.contains("id") && reply.contains("ok"), "not a reply object", out);
    check(reply["ok"].is_boolean() && (reply["ok"] ? reply["result"].is_object() : reply["error"].is_string()),
          "a reply without its result or error", out);
    return 0;
}
