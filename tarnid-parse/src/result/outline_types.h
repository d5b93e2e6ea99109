#pragma once
// What the outline of one file holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnid {

struct OutlineEntry {
    std::string name;
    std::string kind;  // function, class, interface, method, variable, type, enum, namespace, unknown
    std::uint32_t line = 0;
    std::optional<std::uint32_t> end_line;
};

struct Import {
    std::string source;
    std::vector<std::string> specifiers;
    std::optional<std::vector<std::string>> type_only_specifiers;
};

struct ExportEntry {
    std::string name;
    std::string kind;
    std::uint32_t line = 0;
    std::optional<std::uint32_t> end_line;
    std::optional<std::string> local_name;  // the file's own name of a thing exported under `name`
};

struct CallRecord {
    std::string name;
    std::uint32_t line = 0;
    std::optional<std::string> receiver;
};

struct Outline {
    std::vector<OutlineEntry> entries;
    std::vector<Import> imports;
    std::vector<ExportEntry> exports;
    std::optional<std::vector<CallRecord>> calls;
};

}  // namespace tarnid
