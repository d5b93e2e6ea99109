#pragma once
// The job loop's input lines and output bytes, over file descriptors or (in tests) memory.
#include <string>
#include <string_view>

#include "file_read.h"

namespace tarnid {

class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line with its line feed, if any, in `line`. False at end of input; false with a
    // non-empty `error` on a read error.
    virtual bool next_line(std::string& line, std::string& error) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(std::string_view bytes, std::string& error) = 0;
    virtual bool flush(std::string& error) = 0;
};

class FdLineSource final : public LineSource {
public:
    explicit FdLineSource(int fd) : fd_(fd) {}
    bool next_line(std::string& line, std::string& error) override;

private:
    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool eof_ = false;
};

class FdByteSink final : public ByteSink {
public:
    explicit FdByteSink(int fd) : fd_(fd) {}
    bool write(std::string_view bytes, std::string& error) override;
    bool flush(std::string& error) override;

private:
    int fd_;
    std::string pending_;
};

class MemoryLineSource final : public LineSource {
public:
    explicit MemoryLineSource(std::string input) : input_(std::move(input)) {}
    bool next_line(std::string& line, std::string& error) override;

private:
    std::string input_;
    std::size_t at_ = 0;
};

class MemoryByteSink final : public ByteSink {
public:
    bool write(std::string_view bytes, std::string&) override {
        bytes_.append(bytes);
        return true;
    }
    bool flush(std::string&) override { return true; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace tarnid
