// The digest of a corpus against the floor under it, a bare parse of the same files with the same
// grammars and parser, each in a process of its own so that each has its own peak memory.
//
// usage: tarnid_bench MANIFEST   (lines "language<TAB>absolute path", see make_corpus.py)
//
// Prints both times, their ratio, both peaks, the share of each stage of the digest, the same
// ratio per job language, and the digest value (the last line of the digest output).
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "cli/digest.h"
#include "driver/run_job.h"
#include "file_read.h"
#include "js/text.h"
#include "lang/path_language.h"
#include "tables.h"
#include "utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class LastLineSink final : public tarnid::ByteSink {
public:
    bool write(std::string_view bytes, std::string&) override {
        last_ = bytes;
        return true;
    }
    bool flush(std::string&) override { return true; }
    const std::string& last() const { return last_; }

private:
    std::string last_;
};

struct Entry {
    std::string language;  // the job language of the manifest
    std::string path;
};

std::vector<Entry> read_manifest(const std::string& manifest_path) {
    std::vector<Entry> entries;
    const auto manifest = tarnid::read_file_bytes(manifest_path);
    if (!manifest) return entries;
    std::string_view rest = *manifest;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos)
            entries.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    }
    return entries;
}

// What one measured phase reports to the parent, and the seconds per job language.
struct Report {
    double seconds = 0;
    std::size_t parsed = 0;
    std::array<double, static_cast<std::size_t>(tarnid::Stage::count)> stages{};
    std::map<std::string, double> per_language;
    std::string totals;
    long peak_kib = 0;
    double cpu_seconds = 0;  // processor time of the timed part
};

void send(int fd, const Report& r) {
    std::string out = std::to_string(r.seconds) + ' ' + std::to_string(r.cpu_seconds) + '\n' + std::to_string(r.parsed) + '\n';
    for (const double s : r.stages) out += std::to_string(s) + ' ';
    out += '\n' + r.totals;
    if (r.totals.empty() || r.totals.back() != '\n') out += '\n';
    for (const auto& [language, s] : r.per_language) out += language + '\t' + std::to_string(s) + '\n';
    for (std::size_t at = 0; at < out.size();) {
        const ssize_t n = ::write(fd, out.data() + at, out.size() - at);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

Report receive(int fd) {
    std::string in;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) in.append(buffer, static_cast<std::size_t>(n));
    Report r;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < in.size();) {
        std::size_t end = in.find('\n', at);
        if (end == std::string::npos) end = in.size();
        lines.push_back(in.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 4) return r;
    r.seconds = std::stod(lines[0]);
    r.cpu_seconds = std::stod(lines[0].substr(lines[0].find(' ') + 1));
    r.parsed = std::stoul(lines[1]);
    const char* p = lines[2].c_str();
    for (double& s : r.stages) s = std::strtod(p, const_cast<char**>(&p));
    r.totals = lines[3];
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const std::size_t tab = lines[i].find('\t');
        if (tab != std::string::npos) r.per_language[lines[i].substr(0, tab)] = std::stod(lines[i].substr(tab + 1));
    }
    return r;
}

// Runs `phase` in a child process; its report comes back through a pipe, its peak from wait4.
template <typename Phase>
Report measured(Phase phase) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        send(fds[1], phase());
        ::close(fds[1]);
        std::_Exit(0);
    }
    ::close(fds[1]);
    Report r = receive(fds[0]);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    r.peak_kib = usage.ru_maxrss;
    return r;
}

// The full digest, as `tarnid-parse --digest` runs it (paths are absolute, so the root is "/").
Report digest_phase(const std::string& manifest_path) {
    Report r;
    tarnid::tables();
    tarnid::StageTimes stages;
    tarnid::AnalysisContext context;
    context.stage_times = &stages;
    LastLineSink sink;
    const tarnid::JobRunner timed = [&](tarnid::AnalysisContext& c, const tarnid::Job& job) {
        const auto start = Clock::now();
        tarnid::JobOutcome outcome = tarnid::run_job(c, job);
        r.per_language[job.language] += seconds(Clock::now() - start);
        return outcome;
    };
    const auto start = Clock::now();
    const double cpu_start = cpu_now();
    tarnid::run_digest(context, "/", manifest_path, sink, stderr, timed);
    r.cpu_seconds = cpu_now() - cpu_start;
    r.seconds = seconds(Clock::now() - start);
    for (std::size_t i = 0; i < r.stages.size(); ++i) r.stages[i] = seconds(stages.total[i]);
    r.totals = sink.last();
    return r;
}

// UTF-16 code units of valid UTF-8, and nothing else: all the parser reads.
std::vector<std::uint16_t> utf16_units(std::string_view text) {
    std::vector<std::uint16_t> units;
    units.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0, n = text.size(); i < n;) {
        const unsigned char b = p[i];
        std::uint32_t cp;
        if (b < 0x80) {
            cp = b;
            i += 1;
        } else if (b < 0xE0) {
            cp = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
            i += 2;
        } else if (b < 0xF0) {
            cp = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            i += 3;
        } else {
            cp = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
            i += 4;
        }
        if (cp >= 0x10000) {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return units;
}

// The floor: read, UTF-16, parse, free, for the files the digest parses. Which files and with
// which grammar is settled before the clock starts, exactly as the digest's driver settles it.
// Bytes that are not UTF-8 are replaced first, as the parser must never see them.
Report parse_phase(const std::vector<Entry>& entries) {
    Report r;
    const auto& keys = tarnid::tables().grammarKeys;
    struct Work {
        std::string language;  // of the grammar
        const Entry* entry;
    };
    std::vector<Work> work;
    // Grammars load before the clock starts: loading one compiles its queries, no part of a parse.
    tarnid::AnalysisContext context;
    for (const Entry& e : entries) {
        auto raw = tarnid::read_file_bytes(e.path);
        if (!raw) continue;
        const std::string text = tarnid::decode_utf8_lossy(std::move(*raw));
        if (text.empty() || tarnid::utf16_len(text) >= tarnid::kFirstRefusedLength) continue;
        std::string language = tarnid::path_language(e.path, text);
        if (std::find(keys.begin(), keys.end(), tarnid::grammar_key_of(language)) == keys.end()) continue;
        tarnid::grammar_entry(context.grammars, language);
        work.push_back({std::move(language), &e});
    }

    const auto start = Clock::now();
    const double cpu_start = cpu_now();
    for (const Work& w : work) {
        const auto file_start = Clock::now();
        auto raw = tarnid::read_file_bytes(w.entry->path);
        if (!raw) continue;
        const std::string text = tarnid::decode_utf8_lossy(std::move(*raw));
        tarnid::TextIndex index;
        index.text = text;
        index.utf16 = utf16_units(text);
        if (tarnid::parse_text(context, w.language, index).tree) ++r.parsed;
        r.per_language[w.entry->language] += seconds(Clock::now() - file_start);  // keyed like the digest
    }
    r.cpu_seconds = cpu_now() - cpu_start;
    r.seconds = seconds(Clock::now() - start);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MANIFEST\n", argv[0]);
        return 2;
    }
    const std::string manifest_path = argv[1];
    const std::vector<Entry> entries = read_manifest(manifest_path);
    if (entries.empty()) {
        std::fprintf(stderr, "%s: no entries\n", manifest_path.c_str());
        return 1;
    }
    std::uint64_t bytes = 0;
    for (const Entry& e : entries) {
        if (const auto b = tarnid::read_file_bytes(e.path)) bytes += b->size();  // also warms the page cache
    }

    const Report digest = measured([&] { return digest_phase(manifest_path); });
    const Report parse = measured([&] { return parse_phase(entries); });

    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("corpus: %zu files, %.1f MB\n", entries.size(), mb);
    std::printf("digest:     %7.2f s, %6.2f MB/s, peak memory %6.1f MiB\n", digest.seconds, mb / digest.seconds,
                static_cast<double>(digest.peak_kib) / 1024.0);
    std::printf("parse only: %7.2f s, %6.2f MB/s, peak memory %6.1f MiB (%zu files parsed)\n", parse.seconds,
                mb / parse.seconds, static_cast<double>(parse.peak_kib) / 1024.0, parse.parsed);
    std::printf("ratio digest / parse only: time %.2f, peak memory %.2f\n", digest.seconds / parse.seconds,
                static_cast<double>(digest.peak_kib) / static_cast<double>(parse.peak_kib));
    std::printf("processor time (less disturbed by other load): digest %.2f s, parse only "
                "%.2f s, ratio %.2f\n",
                digest.cpu_seconds, parse.cpu_seconds, digest.cpu_seconds / parse.cpu_seconds);
    std::printf("digest value: %s\n", digest.totals.c_str());
    std::printf("time per stage (inside the digest run):\n");
    double staged = 0;
    for (std::size_t i = 0; i < digest.stages.size(); ++i) {
        staged += digest.stages[i];
        std::printf("  %-14s %8.2f s  %5.1f%%\n", std::string(tarnid::kStageNames[i]).c_str(), digest.stages[i],
                    100.0 * digest.stages[i] / digest.seconds);
    }
    std::printf("  %-14s %8.2f s  %5.1f%%\n", "other", digest.seconds - staged,
                100.0 * (digest.seconds - staged) / digest.seconds);
    std::printf("per job language: digest s, parse only s, ratio\n");
    for (const auto& [language, d] : digest.per_language) {
        const auto p = parse.per_language.find(language);
        if (p == parse.per_language.end() || p->second <= 0) {
            std::printf("  %-12s %8.2f\n", language.c_str(), d);
        } else {
            std::printf("  %-12s %8.2f %8.2f %6.2f\n", language.c_str(), d, p->second, d / p->second);
        }
    }
    return 0;
}
