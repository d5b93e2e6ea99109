/*
 * Reads symbol-query matches into declarations. Each match's captures are sorted into a name, a
 * source and a single kind capture. Matches whose kind capture is "import" or "export" go to their
 * own handlers, and every other match that has a name becomes a Declaration. A Declaration stores
 * the name as a byte offset and size into the text, not as a string. expand_declarations later
 * turns these records into OutlineEntry values against that same text and then frees the list.
 */
#include <cstdint>
#include <string_view>
#include <utility>

#include "outline/outline_stages.h"

namespace tarnid {
namespace {

// Capture names missing from the table give "unknown". Several captures share one kind: struct and
// impl read as "class", and trait reads as "interface".
std::string_view kind_of_capture(std::string_view capture) {
    static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
        {"func", "function"}, {"method", "method"}, {"class", "class"},   {"struct", "class"},
        {"impl", "class"},    {"iface", "interface"}, {"trait", "interface"}, {"type", "type"},
        {"enum", "enum"},     {"var", "variable"},  {"namespace", "namespace"},
    };
    for (const auto& [name, kind] : kKinds) {
        if (name == capture) return kind;
    }
    return "unknown";
}

// Decorators and attributes written above a declaration belong to its span.
TSNode span_start(NodeLinks& links, TSNode declaration) {
    TSNode start = declaration;
    const TSNode parent = links.parent(declaration);
    // A decorated_definition parent replaces the declaration, so the span starts at that wrapper
    // and the sibling walk begins from it.
    if (!ts_node_is_null(parent) && std::string_view(ts_node_type(parent)) == "decorated_definition") start = parent;
    // Walks back one named sibling at a time while each is a decorator or attribute_item, so the
    // reported line is that of the topmost one in an unbroken run.
    for (;;) {
        const TSNode prev = links.prev_named_sibling(start);
        if (ts_node_is_null(prev)) break;
        const std::string_view kind = ts_node_type(prev);
        if (kind != "decorator" && kind != "attribute_item") break;
        start = prev;
    }
    return start;
}

// The first capture named "name" and the first named "source" are kept. The first capture with any
// other name becomes the kind node, and any later such captures are ignored.
SymbolMatch assign_roles(const TSQuery* query, const TSQueryMatch& match) {
    SymbolMatch roles;
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
        const TSQueryCapture& capture = match.captures[i];
        std::uint32_t length = 0;
        const char* name_ptr = ts_query_capture_name_for_id(query, capture.index, &length);
        const std::string_view name(name_ptr, length);
        if (name == "name") {
            if (!roles.name) roles.name = capture.node;
        } else if (name == "source") {
            if (!roles.source) roles.source = capture.node;
        } else if (!roles.kind_node) {
            roles.kind_node = capture.node;
            roles.kind_capture = name;
        }
    }
    return roles;
}

}  // namespace

void read_symbol_match(const OutlineInput& in, const TSQueryMatch& match, OutlineParts& parts) {
    const SymbolMatch roles = assign_roles(in.entry.outlineQuery.query.get(), match);
    if (roles.kind_node) {
        // Import and export matches produce no Declaration, even when they also capture a name.
        if (roles.kind_capture == "import") {
            add_import_statement(in, roles, parts);
            return;
        }
        if (roles.kind_capture == "export") {
            add_export_statement(in, roles, parts);
            return;
        }
    }
    if (!roles.name) return;

    Declaration entry;
    // Without a kind capture, the entry starts on the name's own line and ends where the name's
    // parent ends. For a name at the root, it ends where the name ends.
    if (!roles.kind_node) {
        const TSNode parent = in.links.parent(*roles.name);
        const TSNode declaration = ts_node_is_null(parent) ? *roles.name : parent;
        entry.kind = "unknown";
        entry.line = node_line(*roles.name);
        entry.end_line = node_end_line(declaration);
    } else {
        entry.kind = kind_of_capture(roles.kind_capture);
        // The start line comes from span_start, so decorators and attributes are included, but the
        // end line is the kind node's own.
        entry.line = node_line(span_start(in.links, *roles.kind_node));
        entry.end_line = node_end_line(*roles.kind_node);
    }
    const std::string_view name = node_text(in.index, *roles.name);
    // The name is a view into index.text, so this subtraction gives its byte offset.
    // finish_outline must therefore be handed that same text.
    entry.name_start = static_cast<std::uint32_t>(name.data() - in.index.text.data());
    entry.name_size = static_cast<std::uint32_t>(name.size());
    parts.declarations.push_back(entry);
}

void expand_declarations(std::string_view text, OutlineParts& parts) {
    parts.raw_entries.reserve(parts.raw_entries.size() + parts.declarations.size());
    for (const Declaration& d : parts.declarations) {
        OutlineEntry& entry = parts.raw_entries.emplace_back();
        entry.name = text.substr(d.name_start, d.name_size);
        entry.kind = d.kind;
        entry.line = d.line;
        entry.end_line = d.end_line;
    }
    // Assigning a new vector releases the storage, which clear() would keep.
    parts.declarations = std::vector<Declaration>();
}

}  // namespace tarnid
