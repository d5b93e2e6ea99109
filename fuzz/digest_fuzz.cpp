// The digest manifest reader and digest mode over a small fixed tree: any manifest gives one line
// per line with a tab and a totals line whose counts and digest agree with those lines.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "driver/run_job.h"
#include "byte_streams.h"
#include "cli/digest.h"
#include "fuzz_support.h"
#include "utf8.h"

using namespace tarnid;
using fuzzsupport::check;

namespace {

namespace fs = std::filesystem;

// A few sample files, one of them in a folder, one empty, and a folder where a file is expected.
const fs::path& tree() {
    // The tree is built on the first call only. It holds five samples at the root, the TSX sample
    // as src/app.tsx, an empty src/empty.go, and src/deep as an empty folder.
    static const fs::path root = [] {
        const fs::path dir = fuzzsupport::scratchDirectory() / "tree";
        fs::create_directories(dir / "src" / "deep");
        for (const char* name : {"sample.py", "sample.js", "sample.c", "sample.json", "sample.rs"}) {
            fs::copy_file(fs::path(FUZZ_SAMPLES_DIR) / name, dir / name);
        }
        fs::copy_file(fs::path(FUZZ_SAMPLES_DIR) / "sample.tsx", dir / "src" / "app.tsx");
        fuzzsupport::writeFile(dir / "src" / "empty.go", "");
        return dir;
    }();
    return root;
}

// Lines that could leave the tree (absolute paths, "..") are not this harness's business: the
// manifest names files on purpose.
bool staysInTree(std::string_view manifest) {
    std::size_t at = 0;
    // The loop runs while `at <= size`, so a last line without a line feed is checked too;
    // `newline + 1` then passes the end and stops the loop.
    while (at <= manifest.size()) {
        const std::size_t newline = std::min(manifest.find('\n', at), manifest.size());
        const std::string_view line = manifest.substr(at, newline - at);
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
            const std::string_view rel = line.substr(tab + 1);
            // Only the text after the first tab is checked. "py\t/x" is rejected, and so is any
            // path containing "..", even "a..b".
            if ((!rel.empty() && rel.front() == '/') || rel.find("..") != std::string_view::npos) return false;
        }
        at = newline + 1;
    }
    return true;
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        // Every output line, the totals line included, must end with a line feed.
        check(newline != std::string_view::npos, "an output line without its line feed");
        lines.push_back(text.substr(0, newline));
        text.remove_prefix(newline + 1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view manifest(reinterpret_cast<const char*>(data), size);
    // Returning -1 tells libFuzzer not to add this input to its corpus.
    if (!staysInTree(manifest)) return -1;
    // The context is created once and reused for every input.
    static std::unique_ptr<AnalysisContext> context = std::make_unique<AnalysisContext>();
    const fs::path manifestPath = fuzzsupport::scratchDirectory() / "manifest.tsv";
    // Each input overwrites the same manifest file before the digest reads it.
    fuzzsupport::writeFile(manifestPath, manifest);

    MemoryByteSink out;
    fuzzsupport::MemoryFile diagnostics;
    const int status = run_digest(*context, tree().string(), manifestPath.string(), out, diagnostics.get(), run_job);
    const std::string said = diagnostics.take();
    // A manifest that is not valid UTF-8 must give status 1, no output, and exactly this one
    // diagnostic line.
    if (!is_valid_utf8(manifest)) {
        check(status == 1 && out.bytes().empty(), "an invalid manifest was read");
        check(said == "tarnid-parse: " + manifestPath.string() + ": stream did not contain valid UTF-8\n",
              "wrong diagnostic", said);
        return 0;
    }
    check(status == 0 && said.empty(), "the digest failed", said);

    const std::vector<std::string_view> lines = linesOf(out.bytes());
    check(!lines.empty(), "no totals line");
    std::uint64_t answered = 0, declined = 0, digest = 0;
    // Every line but the last is either "declined ..." or 16 hex digits followed by a space; the
    // hex is read in base 16.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.substr(0, 9) == "declined ") {
            ++declined;
            continue;
        }
        check(line.size() >= 17 && line[16] == ' ', "a malformed answered line", line);
        const std::uint64_t hash = std::stoull(std::string(line.substr(0, 16)), nullptr, 16);
        // The 64-bit digest is rotated left by 5 bits, then XORed with each hash in order. For
        // example, a digest of 1 becomes 32 XOR hash.
        digest = ((digest << 5) | (digest >> 59)) ^ hash;
        ++answered;
    }
    // The expected totals line prints the digest as 16 zero-padded hex digits.
    char totals[128];
    std::snprintf(totals, sizeof totals, "total %llu answered, %llu declined, digest %016llx",
                  static_cast<unsigned long long>(answered), static_cast<unsigned long long>(declined),
                  static_cast<unsigned long long>(digest));
    check(lines.back() == totals, "the totals disagree with the lines", lines.back());

    // One output line per manifest line that has a tab.
    std::size_t jobs = 0;
    // The manifest is split on line feeds the same way, counting a final line without a line feed;
    // empty lines and lines without a tab are not jobs.
    std::string_view rest = manifest;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        if (rest.substr(0, newline).find('\t') != std::string_view::npos) ++jobs;
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    }
    // The output must hold one line per job plus the totals line, so an empty manifest gives just
    // the totals.
    check(lines.size() == jobs + 1, "not one line per manifest line with a tab");
    return 0;
}
