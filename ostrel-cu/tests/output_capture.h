#pragma once
// Captures the program's standard output in-process: lines written while it lives are collected
// by a reader thread (so writers never block on a full pipe).
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

class OutputCapture {
public:
    OutputCapture() {
        int fds[2];
        if (pipe(fds) != 0) return;
        saved_ = dup(STDOUT_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        readFd_ = fds[0];
        reader_ = std::thread([this] {
            char chunk[4096];
            for (;;) {
                const ssize_t got = read(readFd_, chunk, sizeof chunk);
                if (got <= 0) return;
                text_.append(chunk, static_cast<std::size_t>(got));
            }
        });
    }
    ~OutputCapture() { finish(); }

    // Restores standard output and gives the lines written meanwhile.
    std::vector<nlohmann::json> finish() {
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);  // closes the pipe's last write end: the reader sees its end
            close(saved_);
            saved_ = -1;
            reader_.join();
            close(readFd_);
        }
        std::vector<nlohmann::json> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(nlohmann::json::parse(text_.substr(start, end - start)));
        }
        return lines;
    }

private:
    int saved_ = -1;
    int readFd_ = -1;
    std::thread reader_;
    std::string text_;
};

}  // namespace testsupport
