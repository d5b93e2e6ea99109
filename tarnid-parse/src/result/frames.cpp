/*
 * Serialises job results into length-prefixed frames on a ByteSink. The templated writers emit the
 * answered head's JSON object member by member, and write_answer runs them through
 * json::write_within so that a head over the limit turns into a declined outcome. declined_head
 * builds the small refusal object directly. Both frame writers go through write_frame, which
 * checks each part against the 32-bit length field and then writes the two lengths, the head, the
 * body and a flush, in that order.
 */
#include "result/frames.h"

#include "json/json_writer.h"

namespace tarnid {

namespace {

// Writes the low 32 bits least significant byte first, so 300 (0x12C) becomes 2C 01 00 00. The
// cast silently drops any higher bits, so callers must check that the value fits first.
void append_u32_le(std::string& out, std::size_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

bool write_frame(ByteSink& out, std::string_view head, std::string_view body, std::string& error) {
    // A wrapped length would corrupt every later frame of the stream; `write_answer` declines
    // such a result, so this only guards the stream.
    if (head.size() > kMaxFramePart || body.size() > kMaxFramePart) {
        error = "a frame part does not fit its length field";
        return false;
    }
    // Both lengths go out in one write before either part, so a reader learns the head and body
    // sizes before reading them.
    std::string lengths;
    append_u32_le(lengths, head.size());
    append_u32_le(lengths, body.size());
    // An empty body skips its write call. The chain stops at the first failing call, with `error`
    // set by that sink call, and the flush runs only after every part has been written.
    return out.write(lengths, error) && out.write(head, error) && (body.empty() || out.write(body, error)) &&
           out.flush(error);
}

template <typename W>
void write_string_array(W& w, const std::vector<std::string>& items) {
    w.begin_array();
    for (const std::string& item : items) w.string(item);
    w.end_array();
}

template <typename W>
void write_imports(W& w, const std::vector<Import>& imports) {
    w.begin_array();
    for (const Import& import : imports) {
        w.begin_object();
        w.key("source");
        w.string(import.source);
        w.key("specifiers");
        write_string_array(w, import.specifiers);
        if (import.type_only_specifiers) {
            w.key("typeOnlySpecifiers");
            write_string_array(w, *import.type_only_specifiers);
        }
        w.end_object();
    }
    w.end_array();
}

template <typename W>
void write_token_signatures(W& w, const std::vector<TokenSignature>& signatures) {
    w.begin_array();
    for (const TokenSignature& s : signatures) {
        w.begin_object();
        w.key("name");
        w.string(s.name);
        w.key("line");
        w.u64(s.line);
        w.key("endLine");
        w.u64(s.end_line);
        // The minhash is written as an [offset, length] pair that locates its block in the frame
        // body, not as the hash values themselves.
        w.key("minhash");
        w.begin_array();
        w.u64(s.offset);
        w.u64(s.length);
        w.end_array();
        w.end_object();
    }
    w.end_array();
}

template <typename W>
void write_doc_summaries(W& w, const std::vector<DocSummary>& summaries) {
    w.begin_array();
    for (const DocSummary& d : summaries) {
        w.begin_object();
        w.key("name");
        w.string(d.name);
        w.key("line");
        w.u64(d.line);
        w.key("doc");
        w.string(d.doc);
        w.end_object();
    }
    w.end_array();
}

template <typename W>
void write_notes(W& w, const std::vector<Note>& notes) {
    w.begin_array();
    for (const Note& n : notes) {
        w.begin_object();
        w.key("kind");
        w.string(n.kind);
        w.key("message");
        w.string(n.message);
        w.end_object();
    }
    w.end_array();
}

template <typename W>
void write_answer_head(W& w, std::uint64_t id, const AnalysisResult& r) {
    w.begin_object();
    w.key("id");
    w.u64(id);
    w.key("ok");
    w.boolean(true);
    w.key("analysis");
    w.begin_object();
    w.key("relPath");
    w.string(r.relPath);
    w.key("readFailed");
    // An unset readFailed is written as JSON null rather than being left out.
    w.string_or_null(r.readFailed ? std::optional<std::string_view>(*r.readFailed) : std::nullopt);
    w.key("language");
    w.string(r.language);
    w.key("lineCount");
    w.u64(r.lineCount);
    w.key("outlined");
    w.boolean(r.outlined);
    w.key("symbolCount");
    w.u64(r.symbolCount);
    w.key("symbolsJson");
    w.string(r.symbolsJson);
    w.key("imports");
    write_imports(w, r.imports);
    w.key("callsJson");
    w.string(r.callsJson);
    w.key("isBarrel");
    w.boolean(r.isBarrel);
    w.key("shapesJson");
    w.string(r.shapesJson);
    w.key("tokenSignatures");
    write_token_signatures(w, r.tokenSignatures);
    w.key("identifiersJson");
    w.string(r.identifiersJson);
    w.key("docSummaries");
    write_doc_summaries(w, r.docSummaries);
    w.key("notes");
    write_notes(w, r.notes);
    w.end_object();
    w.end_object();
}

}  // namespace

std::string declined_head(std::uint64_t id, std::string_view reason) {
    json::Writer w;
    w.begin_object();
    w.key("id");
    w.u64(id);
    w.key("ok");
    w.boolean(false);
    w.key("declined");
    w.boolean(true);
    w.key("error");
    w.string(reason);
    w.end_object();
    return w.take();
}

bool write_declined(ByteSink& out, std::uint64_t id, std::string_view reason, std::string& error) {
    // The empty body gives a zero body length, and write_frame makes no body write.
    return write_frame(out, declined_head(id, reason), {}, error);
}

bool write_answer_frame(ByteSink& out, std::string_view head, std::string_view body, std::string& error) {
    return write_frame(out, head, body, error);
}

// The answered head; the head of a file of many names runs to megabytes, so it is written at its
// exact size.
JobOutcome write_answer(std::uint64_t id, const AnalysisResult& r, std::string body, std::uint64_t max_part) {
    // Both limit cases share this one reason text. JobOutcome keeps the reason only as a
    // string_view, so it must point to static storage like this literal.
    constexpr std::string_view kUnserialisable = "the result does not serialise";
    // The body is checked first, so an oversized body is declined without any work on the head.
    if (body.size() > max_part) return JobOutcome::declined(kUnserialisable);
    std::optional<std::string> head = json::write_within(static_cast<std::size_t>(max_part),
                                                         [&](auto& w) { write_answer_head(w, id, r); });
    // write_within yields nothing when the head would exceed max_part, and the job is then
    // declined with the same reason.
    if (!head) return JobOutcome::declined(kUnserialisable);
    return JobOutcome::answered(std::move(*head), std::move(body));
}

}  // namespace tarnid
