/*
 * Turns JSON command lines into simulated user and system actions on a Desktop.
 * applyControlCommand decodes one command by its "cmd" field, calls the matching desktop method
 * and then journals it. ControlChannel runs a thread that reads lines from a FIFO or a growing
 * file at a path and applies them in order, with optional delays and repeated bursts. A wake pipe
 * lets stop() interrupt the thread's waits before joining it. A line that fails is journalled as
 * controlError and the channel goes on.
 */
#include "control.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "desktop.h"
#include "text.h"

namespace sim {

using namespace platform;

namespace {

// The button defaults to left; middle and other both map to the centre button, and any other name
// throws, which applyLine journals as an error.
CGMouseButton buttonFrom(const nlohmann::json& command) {
    const std::string name = command.value("button", "left");
    if (name == "right") return kCGMouseButtonRight;
    if (name == "middle" || name == "other") return kCGMouseButtonCenter;
    if (name == "left") return kCGMouseButtonLeft;
    throw std::runtime_error("unknown button: " + name);
}

// Both coordinates are required; a missing one throws from at().
Point pointFrom(const nlohmann::json& command) { return Point{command.at("x").get<double>(), command.at("y").get<double>()}; }

// An absent key gives none rather than false.
std::optional<bool> optionalBool(const nlohmann::json& command, const char* key) {
    if (!command.contains(key)) return std::nullopt;
    return command[key].get<bool>();
}

// A command names an application by "pid" or by "bundleId".
Pid pidFrom(Desktop& desktop, const nlohmann::json& command) {
    // A pid wins when both keys are present. By bundle identifier, the first non-terminated
    // application in the desktop's order is taken; none found throws.
    if (command.contains("pid")) return command["pid"].get<Pid>();
    const std::string bundleId = command.at("bundleId").get<std::string>();
    for (const auto& app : desktop.runningApplications()) {
        if (!app.isTerminated && app.bundleIdentifier == bundleId) return app.processIdentifier;
    }
    throw std::runtime_error("no running application " + bundleId);
}

}  // namespace

void applyControlCommand(Desktop& desktop, const nlohmann::json& command, bool journalled) {
    try {
        // JSON errors from here on (a missing key, a wrong type) are rethrown below as
        // runtime_error, so callers see one error type.
        const std::string name = command.at("cmd").get<std::string>();
        if (name == "permissions") {
            desktop.setPermissions(optionalBool(command, "accessibility"), optionalBool(command, "screenRecording"));
        } else if (name == "click") {
            desktop.userClick(pointFrom(command), buttonFrom(command), command.value("count", 1),
                              command.value("flags", CGEventFlags{0}));
        } else if (name == "mouseDown" || name == "mouseUp") {
            desktop.userMouse(pointFrom(command), buttonFrom(command), name == "mouseDown");
        } else if (name == "move") {
            desktop.userMove(pointFrom(command));
        } else if (name == "key") {
            // Text is converted to UTF-16 only when present; otherwise none is passed.
            std::optional<std::u16string> text;
            if (command.contains("text")) text = toUTF16(command["text"].get<std::string>());
            desktop.userKey(command.at("keyCode").get<std::uint16_t>(), command.value("flags", CGEventFlags{0}), text);
        } else if (name == "type") {
            desktop.userType(command.at("text").get<std::string>());
        } else if (name == "displays") {
            desktop.setDisplays(command.at("displays"));
        } else if (name == "quit") {
            desktop.quit(pidFrom(desktop, command));
        } else if (name == "launch") {
            // A path, when given, is used instead of the bundle identifier; activate defaults to
            // true.
            const std::string bundle = command.contains("path") ? command["path"].get<std::string>()
                                                                : command.at("bundleId").get<std::string>();
            if (!desktop.launch(bundle, command.value("activate", true))) {
                throw std::runtime_error("no installed bundle " + bundle);
            }
        } else if (name == "activate") {
            desktop.setFrontmost(pidFrom(desktop, command));
        } else if (name == "set") {
            if (!desktop.setNodeAttribute(pidFrom(desktop, command), command.at("element").get<std::string>(),
                                          command.at("attribute").get<std::string>(), command.at("value"))) {
                throw std::runtime_error("no such element or value");
            }
        } else if (name == "responsive") {
            if (!desktop.setResponsive(pidFrom(desktop, command), command.at("responsive").get<bool>())) {
                throw std::runtime_error("no such application");
            }
        } else if (name == "copy") {
            desktop.userCopy(command.at("text").get<std::string>());
        } else if (name == "focus") {
            desktop.userFocus(pidFrom(desktop, command), command.at("element").get<std::string>());
        } else if (name == "switch") {
            desktop.userSwitchWindow(command.at("window").get<std::uint32_t>());
        } else if (name == "tapDisabled") {
            // Any reason other than "timeout" counts as disabled by user input.
            desktop.userTapDisabled(command.value("reason", "timeout") == "timeout" ? kCGEventTapDisabledByTimeout
                                                                                   : kCGEventTapDisabledByUserInput);
        } else if (name != "sync") {
            throw std::runtime_error("unknown command: " + name);
        }
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(error.what());
    }
    // Journalling comes only after the command succeeded, since a throw skips it; bursts pass
    // false so each repetition is not journalled on its own.
    if (journalled) desktop.journal().record({{"kind", "control"}, {"command", command}});
}

ControlChannel::ControlChannel(std::shared_ptr<Desktop> desktop, std::string path)
    : desktop_(std::move(desktop)), path_(std::move(path)) {
    // On failure both ends stay -1; poll() ignores a negative descriptor, so waits then run their
    // full time instead of being woken.
    if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
    // The thread starts only after the wake pipe exists, as run() polls it at once.
    thread_ = std::thread([this] { run(); });
}

ControlChannel::~ControlChannel() {
    stop();
    // stop() has joined the thread before the pipe ends are closed, so run() never polls a closed
    // descriptor.
    if (wakeFds_[0] >= 0) close(wakeFds_[0]);
    if (wakeFds_[1] >= 0) close(wakeFds_[1]);
}

void ControlChannel::stop() {
    // exchange lets stop run once: a later call, such as the destructor's, returns at once.
    if (stopping_.exchange(true)) return;
    if (wakeFds_[1] >= 0) {
        const char byte = 1;
        // The byte is never read back, so the read end stays readable and every later poll on it
        // returns at once.
        ssize_t ignored = write(wakeFds_[1], &byte, 1);
        (void)ignored;
    }
    if (thread_.joinable()) thread_.join();
}

bool ControlChannel::waitMs(double milliseconds) {
    // A zero or negative delay does not wait; it only reports whether stopping has begun.
    if (milliseconds <= 0) return !stopping_;
    pollfd wake = {wakeFds_[0], POLLIN, 0};
    // Waits are capped at 600000 ms and truncated to whole milliseconds: 2.7 waits 2 ms.
    const int timeout = static_cast<int>(std::min(milliseconds, 600000.0));
    // After a signal the poll is retried with the full timeout again.
    while (poll(&wake, 1, timeout) < 0 && errno == EINTR) {
    }
    // True only when the time ran out with no wake byte and no stop, telling the caller it may go
    // on with its command.
    return !stopping_ && wake.revents == 0;
}

// A burst repeats its command `count` times, `intervalMs` apart, moving `x` and `y` of the
// command by `dx` and `dy` each time; the burst itself is journalled once, at its end.
void ControlChannel::applyBurst(const nlohmann::json& burst) {
    // A copy, so that shifting its coordinates leaves the journalled burst as it was received.
    nlohmann::json command = burst.at("command");
    const int count = burst.value("count", 1);
    const double interval = burst.value("intervalMs", 0.0);
    const double dx = burst.value("dx", 0.0);
    const double dy = burst.value("dy", 0.0);
    for (int i = 0; i < count; ++i) {
        // There is no wait before the first repetition: count 3 with intervalMs 50 runs at 0, 50
        // and 100 ms. A stop mid-burst returns without journalling the burst.
        if (i > 0 && !waitMs(interval)) return;
        applyControlCommand(*desktop_, command, false);
        // With x 10 and dx 5, the repetitions use x 10, 15 and 20.
        if (command.contains("x")) command["x"] = command["x"].get<double>() + dx;
        if (command.contains("y")) command["y"] = command["y"].get<double>() + dy;
    }
    desktop_->journal().record({{"kind", "control"}, {"command", burst}});
}

void ControlChannel::applyLine(const std::string& line) {
    // Blank or whitespace-only lines are skipped with no journal entry.
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    try {
        const nlohmann::json command = nlohmann::json::parse(line);
        // `delayMs`: the command waits that long after the one before it.
        if (command.contains("delayMs") && !waitMs(command["delayMs"].get<double>())) return;
        // Any delayMs has already been waited out, before a burst's first repetition too.
        if (command.value("cmd", "") == "burst") {
            applyBurst(command);
        } else {
            applyControlCommand(*desktop_, command);
        }
    } catch (const std::exception& error) {
        desktop_->journal().record({{"kind", "controlError"}, {"line", line}, {"error", error.what()}});
    }
}

// A FIFO is opened for reading and writing so that a writer closing it is no end; a regular file is
// followed as it grows. Either way the thread waits in poll() and stop() wakes it.
void ControlChannel::run() {
    // The descriptor, its kind and any partial line persist across passes of the loop.
    int fd = -1;
    bool fifo = false;
    std::string pending;
    while (!stopping_) {
        // Until the path exists it is retried on each pass, so the channel can start before its
        // file is created.
        if (fd < 0) {
            struct stat info {};
            if (stat(path_.c_str(), &info) == 0) {
                fifo = S_ISFIFO(info.st_mode);
                // Non-blocking, so the drain loop below stops at an empty FIFO instead of waiting.
                fd = open(path_.c_str(), (fifo ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
            }
        }
        // Only a FIFO is polled for input, because a regular file always polls ready; a file is
        // read on each 10 ms pass instead.
        pollfd fds[2] = {{wakeFds_[0], POLLIN, 0}, {fifo ? fd : -1, POLLIN, 0}};
        // -1 blocks on a FIFO until data or a wake arrives; otherwise 10 ms bounds the wait for
        // the file to appear or grow.
        const int waitMs = fd >= 0 && fifo ? -1 : 10;
        if (poll(fds, 2, waitMs) < 0 && errno != EINTR) break;
        // A wake byte ends the loop even when input is pending.
        if (stopping_ || fds[0].revents != 0) break;
        if (fd < 0) continue;
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(fd, chunk, sizeof chunk);
            // Drains until empty: 0 at the end of a regular file, or -1 with EAGAIN on an empty
            // FIFO.
            if (got <= 0) break;
            pending.append(chunk, static_cast<std::size_t>(got));
        }
        std::size_t newline;
        // Only complete lines are applied; a partial tail stays in pending until its newline
        // arrives.
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            // Lines run on this thread, so a delayMs or burst interval holds back every later
            // line.
            applyLine(line);
        }
    }
    if (fd >= 0) close(fd);
}

}  // namespace sim
