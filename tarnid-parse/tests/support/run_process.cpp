/*
 * Runs a program as a child with a pipe on each of its standard streams, feeds it the input and
 * collects its output and error until both pipes close. It then reaps the child for its exit
 * status and peak memory. run_tarnid puts the binary under test first in argv. A single poll loop
 * serves all three pipes, so a child blocked writing output cannot deadlock against a parent
 * blocked writing its input.
 */
#include "support/run_process.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnid::testing {

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the exec'd program; the dup2 copies on 0,
    // 1 and 2 do not carry the flag.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
    // With SIGPIPE ignored, a write to a child that has exited fails with EPIPE, and the write
    // handling below treats that as the end of input.
    signal(SIGPIPE, SIG_IGN);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // This is reached only when execv fails, and 127 is the exit status then.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ProcessResult result;
    std::size_t written = 0;
    int in_fd = in[1];
    // With no input, the child's stdin is closed at once, so it sees end of file.
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    // Nonblocking ends make a read or write with nothing ready return EAGAIN rather than stall the
    // loop.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    if (in_fd >= 0) fcntl(in_fd, F_SETFL, O_NONBLOCK);
    bool out_open = true, err_open = true;
    char buffer[65536];
    while (out_open || err_open) {
        pollfd fds[3];
        int n = 0;
        if (out_open) fds[n++] = {out[0], POLLIN, 0};
        if (err_open) fds[n++] = {err[0], POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        if (poll(fds, n, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == in_fd) {
                const ssize_t w = write(in_fd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN) written = input.size();
                if (written == input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            // A read of zero bytes means the child closed that stream; EAGAIN and EINTR leave it
            // open for the next poll.
            const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0) {
                (fds[i].fd == out[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (fds[i].fd == out[0]) out_open = false;
                else err_open = false;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // ru_maxrss is counted in kibibytes on Linux.
    result.peak_kib = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProcessResult run_tarnid(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{TARNID_PARSE_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, input);
}

}  // namespace tarnid::testing
