#pragma once
// The control channel: a file or FIFO of JSON lines through which a test acts as the user and the
// world while the program runs. Each command is applied to the desktop and journalled as
// {"kind": "control", "command": ...}; a line that cannot be applied is journalled as
// {"kind": "controlError", ...}.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace sim {

class Desktop;

// Applies one command and journals it (unless told not to); throws std::runtime_error when it is
// malformed.
void applyControlCommand(Desktop& desktop, const nlohmann::json& command, bool journalled = true);

class ControlChannel {
public:
    ControlChannel(std::shared_ptr<Desktop> desktop, std::string path);
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    void stop();

private:
    void run();
    void applyLine(const std::string& line);
    void applyBurst(const nlohmann::json& burst);
    // Waits, woken early by stop(); false when stopping.
    bool waitMs(double milliseconds);

    std::shared_ptr<Desktop> desktop_;
    const std::string path_;
    std::atomic<bool> stopping_{false};
    int wakeFds_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace sim
