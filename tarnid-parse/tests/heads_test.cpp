// Result heads and the embedded JSON texts, byte for byte.
#include <gtest/gtest.h>

#include "result/encoders.h"
#include "result/frames.h"

namespace tarnid {
namespace {

// Members are written in the order id, ok, declined, error.
TEST(Heads, DeclinedHead) {
    EXPECT_EQ(declined_head(7, "the file could not be read"),
              "{\"id\":7,\"ok\":false,\"declined\":true,\"error\":\"the file could not be read\"}");
    // The id is written as the full unsigned 64-bit value, here 2^64 − 1.
    EXPECT_EQ(declined_head(18446744073709551615ull, "x"),
              "{\"id\":18446744073709551615,\"ok\":false,\"declined\":true,\"error\":\"x\"}");
}

TEST(Heads, AnsweredHeadEscapesAndOrdersEveryMember) {
    AnalysisResult r;
    r.relPath = "a\"b\\c\td\x01/\x7F\xC3\xA9";
    r.language = "typescript";
    r.lineCount = 12;
    r.outlined = true;
    r.symbolCount = 2;
    r.symbolsJson = "[[\"f\"]]";
    // The first import has no type-only list and the second an empty one: the head omits
    // typeOnlySpecifiers for the first and writes [] for the second.
    r.imports.push_back({"./x", {"a", "b"}, std::nullopt});
    r.imports.push_back({"./y", {}, std::vector<std::string>{}});
    r.isBarrel = true;
    // Fields are name, line, endLine and the two minhash values, written as a two-element array.
    r.tokenSignatures.push_back({"f", 3, 9, 0, 512});
    r.tokenSignatures.push_back({"g", 10, 20, 512, 512});
    r.docSummaries.push_back({"f", 3, "Does \"f\"."});
    // The body is carried apart from the head and keeps its size, here 1,024 zero bytes.
    const JobOutcome o = write_answer(1, r, std::string(1024, '\0'));
    ASSERT_EQ(o.kind, JobOutcome::Kind::answered);
    EXPECT_EQ(o.body.size(), 1024u);
    // Members left unset still appear: readFailed as null, callsJson, shapesJson and
    // identifiersJson as "[]", and notes as []. The embedded JSON texts are written as escaped
    // strings.
    EXPECT_EQ(o.head,
              "{\"id\":1,\"ok\":true,\"analysis\":{\"relPath\":\"a\\\"b\\\\c\\td\\u0001/\x7F\xC3\xA9\","
              "\"readFailed\":null,\"language\":\"typescript\",\"lineCount\":12,\"outlined\":true,\"symbolCount\":2,"
              "\"symbolsJson\":\"[[\\\"f\\\"]]\","
              "\"imports\":[{\"source\":\"./x\",\"specifiers\":[\"a\",\"b\"]},"
              "{\"source\":\"./y\",\"specifiers\":[],\"typeOnlySpecifiers\":[]}],"
              "\"callsJson\":\"[]\",\"isBarrel\":true,\"shapesJson\":\"[]\","
              "\"tokenSignatures\":[{\"name\":\"f\",\"line\":3,\"endLine\":9,\"minhash\":[0,512]},"
              "{\"name\":\"g\",\"line\":10,\"endLine\":20,\"minhash\":[512,512]}],"
              "\"identifiersJson\":\"[]\",\"docSummaries\":[{\"name\":\"f\",\"line\":3,\"doc\":\"Does \\\"f\\\".\"}],"
              "\"notes\":[]}}");
}

// A head or body longer than a frame's 32-bit length field would be written with a wrapped length
// and corrupt every later frame; the limit is lowered here to show where the decline starts, for a
// short head and for one long enough to be counted before it is written.
TEST(Heads, APartPastTheFrameLengthFieldIsDeclined) {
    // An 8-byte relPath and a 3 << 20 = 3,145,728-byte one, each run against the same four limit
    // cases.
    for (const std::size_t rel_path_size : {std::size_t{8}, std::size_t{3} << 20}) {
        AnalysisResult r;
        r.relPath = std::string(rel_path_size, 'r');
        // With the default limit this gives the exact head size, which is the boundary the cases
        // sit on.
        const std::size_t head = write_answer(1, r, {}).head.size();
        struct Case {
            std::size_t max_part, body;
            bool answered;
        };
        // The head exactly at the limit, one over it, the body exactly at the limit, and the body
        // one over it.
        for (const Case c : {Case{head, 0, true}, Case{head - 1, 0, false}, Case{head, head, true},
                             Case{head, head + 1, false}}) {
            const JobOutcome o = write_answer(1, r, std::string(c.body, 'b'), c.max_part);
            SCOPED_TRACE(std::to_string(rel_path_size) + " / " + std::to_string(c.max_part) + " / " +
                         std::to_string(c.body));
            if (c.answered) {
                ASSERT_EQ(o.kind, JobOutcome::Kind::answered);
                EXPECT_EQ(o.head.size(), head);
                EXPECT_EQ(o.body.size(), c.body);
            } else {
                ASSERT_EQ(o.kind, JobOutcome::Kind::declined);
                EXPECT_EQ(o.reason, "the result does not serialise");
            }
        }
    }
    // The default limit is the largest value a 32-bit length field holds.
    EXPECT_EQ(kMaxFramePart, 0xFFFFFFFFu);
}

TEST(Heads, TupleTexts) {
    const std::vector<SymbolRecord> symbols = {
        {"m", "namespace", 1, 9, SymbolRecord::kNoContainer, false, std::nullopt},
        {"f", "function", 1, 3, 0, true, "function f()"},
        {"T", "type", 5, 5, SymbolRecord::kNoContainer, false, std::nullopt},
    };
    // A tuple holds name, kind, line, endLine, a number that is 1 for f (container index 0) and 0
    // for the rest, then signature or null, and a dotted name built from the container or null.
    // Last comes an id of the form path#name(kind), using the dotted name when there is one.
    EXPECT_EQ(encode_symbols_json(symbols, "src/m"),
              "[[\"m\",\"namespace\",1,9,0,null,null,\"src/m#m(namespace)\"],"
              "[\"f\",\"function\",1,3,1,\"function f()\",\"m.f\",\"src/m#m.f(function)\"],"
              "[\"T\",\"type\",5,5,0,null,null,\"src/m#T(type)\"]]");
    EXPECT_EQ(encode_symbols_json({}, "src/m"), "[]");

    Outline outline;
    // An outline with no call list at all encodes as an empty array.
    EXPECT_EQ(encode_calls_json(call_views(outline)), "[]");  // no call list at all
    outline.calls = std::vector<CallRecord>{{"log", 4, std::string("console")}, {"run", 7, std::nullopt}};
    // A call tuple holds name, line, and the receiver text or null.
    EXPECT_EQ(encode_calls_json(call_views(outline)), "[[\"log\",4,\"console\"],[\"run\",7,null]]");

    // The tuple reorders fields: name, kind, the two numbers, then the text field, then the last
    // number.
    EXPECT_EQ(encode_shapes_json({{"f", "function", "1f2e", 2, 14, 33}}), "[[\"f\",\"function\",2,14,\"1f2e\",33]]");
}

TEST(Heads, ImportSourcesLoseOnlyCarriageReturnsBeforeLineFeeds) {
    // Only the source is normalised, CRLF becoming LF while a lone CR stays; both specifier lists
    // come back unchanged.
    const std::vector<Import> imports = {{"a\r\nb\rc\r\n", {"x\r\ny"}, std::vector<std::string>{"t\r\n"}}};
    const std::vector<Import> out = normalise_imports(imports);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].source, "a\nb\rc\n");
    EXPECT_EQ(out[0].specifiers, std::vector<std::string>{"x\r\ny"});
    EXPECT_EQ(out[0].type_only_specifiers, std::vector<std::string>{"t\r\n"});
}

}  // namespace
}  // namespace tarnid
