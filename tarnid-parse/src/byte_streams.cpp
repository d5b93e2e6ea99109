/*
 * Reads input lines from a file descriptor through a growing buffer, holds output bytes until a
 * flush writes them, and splits an in-memory string into lines. FdLineSource hands out lines from
 * `start_` and reads another 64 KiB only when no line feed is left. FdByteSink writes nothing
 * until flush, which retries partial writes and empties its buffer whether or not it succeeds.
 */
#include "byte_streams.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarnid {

bool FdLineSource::next_line(std::string& line, std::string& error) {
    line.clear();
    std::size_t scanned = start_;  // bytes before this hold no line feed
    for (;;) {
        const std::size_t newline = buffer_.find('\n', scanned);
        if (newline != std::string::npos) {
            line.assign(buffer_, start_, newline + 1 - start_);
            start_ = newline + 1;
            return true;
        }
        if (eof_) {
            // At end of input, a final line without a line feed is returned once; the next call
            // finds nothing left and returns false.
            if (start_ == buffer_.size()) return false;
            line.assign(buffer_, start_, std::string::npos);
            start_ = buffer_.size();
            return true;
        }
        // Keep the unread tail and read more after it; a long line is scanned only once.
        buffer_.erase(0, start_);
        start_ = 0;
        // The next search starts at the new bytes; a 200 KiB line is scanned in 64 KiB pieces,
        // never from its start again.
        scanned = buffer_.size();
        const std::size_t old = buffer_.size();
        buffer_.resize(old + 65536);
        ssize_t got;
        do {
            got = ::read(fd_, buffer_.data() + old, 65536);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            // The buffer shrinks back on error, so it holds only bytes that were actually read.
            buffer_.resize(old);
            error = os_error_text(errno);
            return false;
        }
        buffer_.resize(old + static_cast<std::size_t>(got));
        // A zero-byte read marks end of input; the next pass returns any tail as the last line.
        if (got == 0) eof_ = true;
    }
}

bool FdByteSink::write(std::string_view bytes, std::string&) {
    pending_.append(bytes);
    return true;
}

bool FdByteSink::flush(std::string& error) {
    std::size_t done = 0;
    while (done < pending_.size()) {
        // A partial write moves `done` forward, and the loop writes the rest from there.
        const ssize_t w = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = os_error_text(errno);
            // The buffer is cleared on failure too, so a later flush does not write these bytes
            // again.
            pending_.clear();
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    pending_.clear();
    return true;
}

bool MemoryLineSource::next_line(std::string& line, std::string&) {
    if (at_ >= input_.size()) return false;
    const std::size_t newline = input_.find('\n', at_);
    // A last line without a line feed runs to the end of the input.
    const std::size_t end = newline == std::string::npos ? input_.size() : newline + 1;
    line.assign(input_, at_, end - at_);
    at_ = end;
    return true;
}

}  // namespace tarnid
