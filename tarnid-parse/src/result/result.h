#pragma once
// The members of an answer's "analysis" object, in output order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "result/outline_types.h"

namespace tarnid {

struct TokenSignature {
    std::string name;
    std::uint32_t line = 0;
    std::uint32_t end_line = 0;
    std::uint64_t offset = 0;  // of its minhash block in the frame body
    std::uint64_t length = 512;
};

struct DocSummary {
    std::string name;
    std::uint32_t line = 0;
    std::string doc;
};

struct Note {
    std::string kind;
    std::string message;
};

struct AnalysisResult {
    std::string relPath;
    std::optional<std::string> readFailed;  // never set
    std::string language;
    std::uint64_t lineCount = 0;
    bool outlined = false;
    std::uint64_t symbolCount = 0;
    std::string symbolsJson = "[]";
    std::vector<Import> imports;
    std::string callsJson = "[]";
    bool isBarrel = false;
    std::string shapesJson = "[]";
    std::vector<TokenSignature> tokenSignatures;
    std::string identifiersJson = "[]";
    std::vector<DocSummary> docSummaries;
    std::vector<Note> notes;  // never filled
};

}  // namespace tarnid
