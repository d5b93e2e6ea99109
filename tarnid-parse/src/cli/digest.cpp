/*
 * Runs each job in a tab-separated manifest and writes one line per job, then a total line. Each
 * manifest line gives a language and a path; the path is joined to a root and handed to the
 * runner, which answers or declines. An answered job's head and body are hashed together with
 * wyhash, and the hash is folded into a running digest. Read, encoding and allocation failures
 * produce one diagnostic line and status 1.
 */
#include "cli/digest.h"

#include <cstdio>
#include <new>

#include "file_read.h"
#include "utf8.h"
#include "wyhash.h"

namespace tarnid {

namespace {

void append_hex16(std::string& out, std::uint64_t value) {
    char buffer[17];
    // Prints 16 zero-padded lowercase hex digits; the 17-byte buffer also holds the terminating
    // NUL, which is not appended.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    out.append(buffer, 16);
}

// One "tarnid-parse: " line naming what failed. An allocation that fails ends the run this way
// rather than with an uncaught exception, so the caller always gets a line and status 1.
void report(std::FILE* diagnostics, std::string_view what, std::string_view error) {
    std::string line = "tarnid-parse: ";
    line += what;
    line += ": ";
    line += error;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), diagnostics);
}

constexpr std::string_view kOutOfMemory = "out of memory";

}  // namespace

std::string join_manifest_path(std::string_view root, std::string_view rel_path) {
    std::string path;
    // A leading slash makes the path absolute and ignores the root. Otherwise root "/src" with
    // "a/b.c" gives "/src/a/b.c", root "/src/" adds no second slash, and an empty root gives
    // "a/b.c".
    if (!rel_path.empty() && rel_path.front() == '/') {
        path = rel_path;
    } else {
        path = root;
        if (!root.empty() && root.back() != '/') path += '/';
        path += rel_path;
    }
    return decode_utf8_lossy(std::move(path));
}

int run_digest(AnalysisContext& context, const std::string& root, const std::string& manifest_path,
               ByteSink& out, std::FILE* diagnostics, const JobRunner& runner) {
    std::string error;
    std::optional<std::string> manifest;
    try {
        manifest = read_file_bytes(manifest_path, &error);
    } catch (const std::bad_alloc&) {
        error = kOutOfMemory;
    }
    // The whole manifest must be valid UTF-8 before any job runs.
    if (manifest && !is_valid_utf8(*manifest)) {
        manifest.reset();
        error = "stream did not contain valid UTF-8";
    }
    if (!manifest) {
        report(diagnostics, manifest_path, error);
        return 1;
    }

    std::uint64_t answered = 0, declined = 0, digest = 0;
    std::string_view rest = *manifest;
    std::string line_out;
    // `n` counts every line, including skipped ones, so a job's id is its zero-based line number
    // in the manifest.
    for (std::uint64_t n = 0; !rest.empty(); ++n) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        // A carriage return before the line feed is not part of the line; a last line without a
        // line feed keeps it.
        if (newline != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        // Lines without a tab, empty ones included, produce no output but still use up an id.
        if (tab == std::string_view::npos) continue;

        Job job;
        job.id = n;
        job.language = line.substr(0, tab);
        // The path is everything after the first tab, including any further tabs.
        job.relPath = line.substr(tab + 1);
        job.absPath = join_manifest_path(root, job.relPath);
        job.wantDocSummaries = true;
        JobOutcome outcome;
        try {
            outcome = runner(context, job);
        } catch (const std::bad_alloc&) {
            report(diagnostics, job.relPath, kOutOfMemory);
            return 1;
        }

        line_out.clear();
        if (outcome.kind == JobOutcome::Kind::answered) {
            ++answered;
            std::string bytes;
            bytes.reserve(outcome.head.size() + outcome.body.size());
            bytes += outcome.head;
            bytes += outcome.body;
            const std::uint64_t h = wyhash_bytes(bytes);
            // Rotating left by 5 before the XOR makes the digest depend on job order: swapping two
            // answered jobs changes it. Declined jobs leave it unchanged.
            digest = ((digest << 5) | (digest >> 59)) ^ h;
            append_hex16(line_out, h);
            line_out += ' ';
            line_out += job.relPath;
        } else {
            ++declined;
            line_out += "declined ";
            line_out += job.relPath;
            line_out += ": ";
            line_out += outcome.reason;
        }
        line_out += '\n';
        // Each line is flushed as soon as it is written; a write or flush failure returns 1
        // without a report line.
        if (!out.write(line_out, error) || !out.flush(error)) return 1;
    }
    line_out = "total " + std::to_string(answered) + " answered, " + std::to_string(declined) + " declined, digest ";
    append_hex16(line_out, digest);
    line_out += '\n';
    // The total line goes through the same write and flush, and only its success gives status 0.
    return out.write(line_out, error) && out.flush(error) ? 0 : 1;
}

}  // namespace tarnid
