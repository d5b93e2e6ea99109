// Digest mode end to end; each file's hash is checked against the frame job mode gives for the
// same job, so the two modes must agree byte for byte.
#include "cli/digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>

#include "support/frames.h"
#include "support/run_process.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "wyhash.h"

namespace tarnid {
namespace {

using testing::job_line;
using testing::parse_frames;
using testing::run_tarnid;
using testing::special_paths;
using testing::TempDir;

// Formats a hash as the digest lines print it: 16 lowercase hex digits, zero-padded, so 0x1f
// becomes 000000000000001f. The buffer's seventeenth byte holds the terminating NUL.
std::string hex16(std::uint64_t v) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

// Rotates left by 5 bits. The expected digests fold each answered file's hash as digest =
// rotl5(digest) ^ hash, starting from 0. So one file gives its own hash, and two files give
// rotl5(h1) ^ h2.
std::uint64_t rotl5(std::uint64_t v) { return (v << 5) | (v >> 59); }

// The hash job mode's frame gives for the manifest entry (id = line number, doc summaries on).
std::uint64_t frame_hash(std::uint64_t id, const std::string& abs_path, const std::string& rel_path,
                         const std::string& language) {
    const auto r = run_tarnid({}, job_line(id, abs_path, rel_path, language, true));
    const auto frames = parse_frames(r.out);
    EXPECT_EQ(frames.size(), 1u);
    // The frame's hash is wyhash over head and body together. If there is no frame, the
    // expectation above has already failed, and the result is 0.
    return frames.empty() ? 0 : wyhash_bytes(frames[0].head + frames[0].body);
}

TEST(Digest, EmptyManifest) {
    TempDir dir;
    const auto r = run_tarnid({"--digest", dir.path().string(), dir.write("m.txt", "")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // With no lines, both counts are zero and the digest is all zeros.
    EXPECT_EQ(r.out, "total 0 answered, 0 declined, digest 0000000000000000\n");
}

TEST(Digest, HashesFoldIntoTheDigest) {
    TempDir dir;
    dir.write("src/a.py", "def f():\n    return 1\n");
    dir.write("src/b.json", "{\"k\": 1}\n");
    const std::string root = dir.path().string();
    // Line 0 has no tab and is skipped but still consumes id 0.
    const std::string manifest = "no tab here\npython\tsrc/a.py\r\njson\tsrc/b.json\nc\tsrc/missing.c\n";
    const auto r = run_tarnid({"--digest", root, dir.write("m.txt", manifest)});
    EXPECT_EQ(r.status, 0);
    const std::uint64_t h1 = frame_hash(1, root + "/src/a.py", "src/a.py", "python");
    const std::uint64_t h2 = frame_hash(2, root + "/src/b.json", "src/b.json", "json");
    // The CR before the first entry's line feed is dropped. The missing file is declined and stays
    // out of the digest, and the ids run 1 and 2 because the skipped line took 0.
    EXPECT_EQ(r.out, hex16(h1) + " src/a.py\n" + hex16(h2) + " src/b.json\n" +
                         "declined src/missing.c: the file could not be read\n" +
                         "total 2 answered, 1 declined, digest " + hex16(rotl5(h1) ^ h2) + "\n");
}

TEST(Digest, OneFileDigestIsItsHashAndMovingALineChangesIt) {
    TempDir dir;
    dir.write("a.py", "x = 1\n");
    const std::string root = dir.path().string();
    const auto once = run_tarnid({"--digest", root, dir.write("m1.txt", "python\ta.py")});
    const std::uint64_t h0 = frame_hash(0, root + "/a.py", "a.py", "python");
    EXPECT_EQ(once.out, hex16(h0) + " a.py\ntotal 1 answered, 0 declined, digest " + hex16(h0) + "\n");
    const auto twice = run_tarnid({"--digest", root, dir.write("m2.txt", "python\ta.py\npython\ta.py\n")});
    const std::uint64_t h1 = frame_hash(1, root + "/a.py", "a.py", "python");
    EXPECT_NE(h0, h1);  // the id is part of the head
    // The same file listed twice gives two different hashes, because each entry's id goes into its
    // frame.
    EXPECT_EQ(twice.out, hex16(h0) + " a.py\n" + hex16(h1) + " a.py\ntotal 2 answered, 0 declined, digest " +
                             hex16(rotl5(h0) ^ h1) + "\n");
}

TEST(Digest, LastLineKeepsItsCarriageReturnAndAbsolutePathsIgnoreTheRoot) {
    TempDir dir;
    const std::string abs = dir.write("abs.py", "y = 2\n");
    // The first entry is absolute, so the nonexistent root never comes into play. The last line
    // has no line feed, so its CR stays in the path "x.py\r", and that file is declined.
    const auto r = run_tarnid({"--digest", "/nonexistent-root", dir.write("m.txt", "python\t" + abs + "\r\npython\tx.py\r")});
    EXPECT_EQ(r.status, 0);
    const std::uint64_t h0 = frame_hash(0, abs, abs, "python");
    EXPECT_EQ(r.out, hex16(h0) + " " + abs + "\n" + "declined x.py\r: the file could not be read\n" +
                         "total 1 answered, 1 declined, digest " + hex16(h0) + "\n");
}

TEST(Digest, UnreadableManifest) {
    TempDir dir;
    const std::string missing = dir.path().string() + "/nope.txt";
    const auto r = run_tarnid({"--digest", "/", missing});
    // A manifest that cannot be read, or is not valid UTF-8, ends the run with status 1 and an
    // empty stdout. An unreadable listed file, by contrast, is only declined.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarnid-parse: " + missing + ": No such file or directory (os error 2)\n");
    const auto bad = run_tarnid({"--digest", "/", dir.write("bad.txt", "python\t\xFF.py\n")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "tarnid-parse: " + dir.path().string() + "/bad.txt: stream did not contain valid UTF-8\n");
}

TEST(Digest, OnlyOrdinaryFilesAreRead) {
    TempDir dir;
    const std::string plain = dir.write("plain", "x = 1\n");
    std::filesystem::create_symlink(plain, dir.path() / "link.py");
    std::string manifest, expected;
    for (const auto& special : special_paths(dir, plain)) {
        manifest += "python\t" + special.path + "\n";
        expected += "declined " + special.path + ": the file could not be read\n";
    }
    // Each special path takes one manifest line. The number of lines so far is therefore both the
    // symlink's id and the number of declined files.
    const std::uint64_t link_id = std::count(manifest.begin(), manifest.end(), '\n');
    // A symbolic link to a plain file is expected to be read and answered, unlike the special
    // paths.
    manifest += "python\tlink.py\n";
    const auto r = run_tarnid({"--digest", dir.path().string(), dir.write("m.txt", manifest)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::uint64_t h = frame_hash(link_id, dir.path().string() + "/link.py", "link.py", "python");
    EXPECT_EQ(r.out, expected + hex16(h) + " link.py\ntotal 1 answered, " + std::to_string(link_id) +
                         " declined, digest " + hex16(h) + "\n");
}

// Memory that runs out ends the run with one diagnostic line and status 1, not with a signal; the
// lines of the files before stay written.
TEST(Digest, RunningOutOfMemoryEndsTheRunWithOneLine) {
    TempDir dir;
    const std::string manifest = dir.write("m.txt", "python\ta.py\npython\tbig.py\npython\tc.py\n");
    // A runner that throws bad_alloc for big.py and declines every other file, so the test needs
    // no real parsing.
    const JobRunner runner = [](AnalysisContext&, const Job& job) -> JobOutcome {
        if (job.relPath == "big.py") throw std::bad_alloc();
        return JobOutcome::declined("the file could not be read");
    };
    AnalysisContext context;
    MemoryByteSink out;
    // Diagnostics go to a temporary file so that the test can rewind it and read back the single
    // line.
    std::FILE* diagnostics = std::tmpfile();
    ASSERT_NE(diagnostics, nullptr);
    // The run stops at big.py and returns 1. c.py gets no line, while the declined line already
    // written for a.py stays.
    EXPECT_EQ(run_digest(context, dir.path().string(), manifest, out, diagnostics, runner), 1);
    EXPECT_EQ(out.bytes(), "declined a.py: the file could not be read\n");
    std::rewind(diagnostics);
    char buffer[256] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, diagnostics);
    std::fclose(diagnostics);
    EXPECT_EQ(std::string(buffer, got), "tarnid-parse: big.py: out of memory\n");
}

TEST(Digest, PathJoining) {
    struct Case {
        const char* root;
        const char* rel;
        const char* joined;
    };
    // Join rules: a trailing slash on the root is not doubled, an empty root leaves the relative
    // path as it is, and an empty relative path gives the root plus a slash. An absolute path
    // ignores the root.
    for (const Case c : {Case{"/r", "a/b.py", "/r/a/b.py"}, Case{"/r/", "a.py", "/r/a.py"},
                         Case{"", "a.py", "a.py"}, Case{"/r", "", "/r/"}, Case{"/r", "/abs/x.py", "/abs/x.py"},
                         Case{"rel", "x", "rel/x"}}) {
        EXPECT_EQ(join_manifest_path(c.root, c.rel), c.joined) << c.root << " + " << c.rel;
    }
}

}  // namespace
}  // namespace tarnid
