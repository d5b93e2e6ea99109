#pragma once
// Small helpers shared by the harnesses: a memory stream for diagnostics, a scratch directory, and
// the one way a harness reports a broken invariant (an abort, which libFuzzer records as a crash).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace fuzzsupport {

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz invariant broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) fail(what, detail);
}

// A FILE* whose bytes can be taken after it is closed.
class MemoryFile {
public:
    MemoryFile() : file_(open_memstream(&buffer_, &size_)) {}
    ~MemoryFile() {
        if (file_) std::fclose(file_);
        std::free(buffer_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::FILE* get() const { return file_; }
    std::string take() {
        std::fclose(file_);
        file_ = nullptr;
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// A directory for the process's scratch files, removed at exit.
inline const std::filesystem::path& scratchDirectory() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) fail("cannot make a scratch directory");
        std::atexit([] { std::filesystem::remove_all(scratchDirectory()); });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out), "cannot write a scratch file", path.string());
}

// Harnesses whose seeds are made from the test data write them into the directory named by
// FUZZ_WRITE_SEEDS and end, instead of fuzzing (scripts/fuzz does this for an empty corpus).
inline const char* seedDirectoryRequested() { return std::getenv("FUZZ_WRITE_SEEDS"); }

// One seed: the selector byte, then the text.
inline void writeSeed(const std::filesystem::path& dir, const std::string& name, unsigned char selector,
                      std::string_view text) {
    std::filesystem::create_directories(dir);
    std::string bytes(1, static_cast<char>(selector));
    bytes += text;
    writeFile(dir / name, bytes);
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzzsupport
