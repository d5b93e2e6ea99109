// Load: 100,000 jobs through one tarnid-parse process over a small set of files, one line in ten
// unreadable, and one file of the set named each time with a job language never seen before.
// Every readable job gets one whole frame, in order; the process's memory stays flat.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "process_memory.h"
#include "support/frames.h"
#include "support/temp_dir.h"

extern char** environ;

namespace tarnid {
namespace {

constexpr int kLines = 100'000;
constexpr int kWarmUp = 1'000;


struct Source {
    const char* name;
    const char* language;
    const char* text;
};

const Source kSources[] = {
    {"a.py", "python", "import os\n\n\ndef main(path):\n    \"\"\"Lists a folder.\"\"\"\n    return os.listdir(path)\n"},
    {"b.ts", "typescript", "import { x } from './x';\nexport class A extends B { m(): number { return x(1); } }\n"},
    {"c.c", "c", "#include <stdio.h>\nstatic int add(int a, int b) { return a + b; }\nint main(void) { return add(1, 2); }\n"},
    {"d.rs", "rust", "use std::fmt;\npub struct P { x: i32 }\nimpl P { pub fn new() -> Self { P { x: 0 } } }\n"},
    {"e.go", "go", "package main\n\nimport \"fmt\"\n\nfunc main() { fmt.Println(\"hi\") }\n"},
    {"f.json", "json", "{\"name\": \"x\", \"version\": \"1.0.0\"}\n"},
    {"g.md", "markdown", "# Title\n\nText.\n"},
    // No fixed language: whatever the caller names must not leave anything behind per name.
    {"h.py", nullptr, "def f(a):\n    # note\n    b = a\n    c = b\n    d = c\n    return d\n"},
};

// Line i: every tenth is unreadable in one of several ways; the others name a file of the set.
std::string lineFor(int i, const testing::TempDir& dir) {
    if (i % 10 == 9) {
        static const char* broken[] = {"j{\"id\":1}", "j[1,2]", "j{\"id\":", "j5", "j{\"id\":-1,\"absPath\":\"\"}"};
        return std::string(broken[(i / 10) % 5]) + "\n";
    }
    const Source& s = kSources[static_cast<std::size_t>(i) % std::size(kSources)];
    const std::string language = s.language ? s.language : "lang" + std::to_string(i);
    return testing::job_line(static_cast<std::uint64_t>(i), (dir.path() / s.name).string(), s.name, language, i % 3 == 0);
}

std::uint32_t lengthAt(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(JobLoad, EveryReadableJobGetsOneWholeFrameInOrderWithFlatMemory) {
    testing::TempDir dir;
    for (const Source& s : kSources) dir.write(s.name, s.text);
    const std::string errPath = (dir.path() / "stderr.txt").string();

    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(TARNID_PARSE_BIN), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, TARNID_PARSE_BIN, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);

    // The writer blocks on the pipe whenever the program is behind, so nothing piles up.
    std::thread writer([&] {
        std::string batch;
        for (int i = 0; i < kLines; ++i) {
            batch += lineFor(i, dir);
            if (batch.size() < 16384 && i + 1 < kLines) continue;
            for (std::size_t done = 0; done < batch.size();) {
                const ssize_t w = write(in[1], batch.data() + done, batch.size() - done);
                if (w <= 0) return;
                done += static_cast<std::size_t>(w);
            }
            batch.clear();
        }
    });

    std::string buffer;
    std::size_t at = 0;
    int frames = 0;
    int declined = 0;
    long warmMemory = 0;
    int next = 0;  // the line whose frame comes next
    const auto advance = [&] {
        while (next < kLines && next % 10 == 9) ++next;
    };
    advance();
    char chunk[65536];
    while (next < kLines) {
        while (buffer.size() - at >= 8) {
            const std::size_t head = lengthAt(buffer, at), body = lengthAt(buffer, at + 4);
            if (buffer.size() - at < 8 + head + body) break;
            const std::string_view headText(buffer.data() + at + 8, head);
            const std::string idPrefix = "{\"id\":" + std::to_string(next) + ",";
            ASSERT_EQ(headText.substr(0, idPrefix.size()), idPrefix) << "frame " << frames;
            ASSERT_EQ(body % 512, 0u);
            if (headText.find("\"declined\":true") != std::string_view::npos) ++declined;
            at += 8 + head + body;
            ++frames;
            ++next;
            advance();
            if (frames == kWarmUp) warmMemory = loadtest::residentKiB(pid);
        }
        if (at > (1u << 20)) {
            buffer.erase(0, at);
            at = 0;
        }
        if (next >= kLines) break;
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        ASSERT_GT(got, 0) << "output ended after " << frames << " frames";
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    const long endMemory = loadtest::residentKiB(pid);
    writer.join();
    close(in[1]);
    EXPECT_EQ(read(out[0], chunk, sizeof chunk), 0) << "bytes after the last frame";
    close(out[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(frames, kLines - kLines / 10);
    // Every file of the set is analysed, the markdown one as text.
    EXPECT_EQ(declined, 0);
    std::ifstream err(errPath);
    int unreadable = 0;
    for (std::string line; std::getline(err, line);) {
        ASSERT_EQ(line.rfind("tarnid-parse: unreadable job line: ", 0), 0u) << line;
        ++unreadable;
    }
    EXPECT_EQ(unreadable, kLines / 10);

    loadtest::expectFlatMemory("tarnid-parse (frames)", kWarmUp, warmMemory, frames, endMemory);
}

}  // namespace
}  // namespace tarnid
