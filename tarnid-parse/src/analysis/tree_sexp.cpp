#include "analysis/tree_sexp.h"

#include <cctype>
#include <cstdint>
#include <vector>

// The walk goes over the runtime's own subtrees, as its writer does: the public interface shows
// neither hidden nodes (yet a hidden token that the parser inserted as missing is printed) nor the
// character that an unexpected-character node keeps. These headers are the runtime's internal
// ones, visible to this file only (see CMakeLists.txt).
#include "language.h"
#include "subtree.h"
#include "tree.h"

namespace tarnid {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

// Marks the root call by identity, as the runtime does; the children of a root that prints no
// node of its own inherit it.
const char kRootField[] = "__ROOT__";

// Mirrors the runtime's recursive writer (ts_subtree__write_to_string with include_all false)
// call for call: a frame stands for a call that has children left to write.
class SexpWriter {
public:
    SexpWriter(const TSLanguage* language, const std::function<void(std::string_view)>& sink)
        : language_(language), sink_(sink) {
        out_.reserve(kPieceBytes + 256);
    }

    void write(Subtree root) {
        // ts_node_string of the root node: the root has no alias.
        enter(root, 0, ts_language_symbol_metadata(language_, 0).visible, kRootField);
        while (!stack_.empty()) step();
        flush();
    }

private:
    struct Frame {
        Subtree self;
        const TSSymbol* alias_sequence;
        const TSFieldMapEntry* field_map;
        const TSFieldMapEntry* field_map_end;
        const char* inherited_field;  // the field of children that have none of their own
        std::uint32_t next_child;
        std::uint32_t structural_child_index;
        bool is_visible;
    };

    void put(std::string_view text) {
        out_ += text;
        if (out_.size() >= kPieceBytes) flush();
    }
    // As printf's "%s" in the C library: a null name prints "(null)".
    void put_name(const char* name) { put(name ? std::string_view(name) : std::string_view("(null)")); }

    void put_char(std::int32_t chr) {
        if (chr == -1) {
            put("INVALID");
        } else if (chr == '\0') {
            put("'\\0'");
        } else if (chr == '\n') {
            put("'\\n'");
        } else if (chr == '\t') {
            put("'\\t'");
        } else if (chr == '\r') {
            put("'\\r'");
        } else if (0 < chr && chr < 128 && std::isprint(chr)) {
            const char quoted[] = {'\'', static_cast<char>(chr), '\''};
            put(std::string_view(quoted, sizeof quoted));
        } else {
            put(std::to_string(chr));
        }
    }

    void flush() {
        if (out_.empty()) return;
        sink_(out_);
        out_.clear();
    }

    // One call of the runtime's writer up to its loop over the children.
    void enter(Subtree self, TSSymbol alias_symbol, bool alias_is_named, const char* field_name) {
        if (!self.ptr) {
            put("(NULL)");
            return;
        }
        const bool is_root = field_name == kRootField;
        const bool is_visible =
            ts_subtree_missing(self) || (alias_symbol ? alias_is_named : ts_subtree_visible(self) && ts_subtree_named(self));
        const std::uint32_t child_count = ts_subtree_child_count(self);

        if (is_visible) {
            if (!is_root) {
                put(" ");
                if (field_name) {
                    put_name(field_name);
                    put(": ");
                }
            }
            if (ts_subtree_is_error(self) && child_count == 0 && self.ptr->size.bytes > 0) {
                put("(UNEXPECTED ");
                put_char(self.ptr->lookahead_char);
            } else {
                const char* name = ts_language_symbol_name(language_, alias_symbol ? alias_symbol : ts_subtree_symbol(self));
                if (ts_subtree_missing(self)) {
                    put("(MISSING ");
                    if (alias_is_named || ts_subtree_named(self)) {
                        put_name(name);
                    } else {
                        put("\"");
                        put_name(name);
                        put("\"");
                    }
                } else {
                    put("(");
                    put_name(name);
                }
            }
        } else if (is_root) {
            const char* name = ts_language_symbol_name(language_, alias_symbol ? alias_symbol : ts_subtree_symbol(self));
            if (child_count > 0) {
                put("(");
                put_name(name);
            } else if (ts_subtree_named(self)) {
                put("(");
                put_name(name);
                put(")");
            } else {
                put("(\"");
                put_name(name);
                put("\")");
            }
        }

        if (child_count == 0) {
            if (is_visible) put(")");
            return;
        }
        const std::uint16_t production_id = self.ptr->production_id;
        Frame frame{self, ts_language_alias_sequence(language_, production_id), nullptr, nullptr,
                    is_visible ? nullptr : field_name, 0, 0, is_visible};
        ts_language_field_map(language_, production_id, &frame.field_map, &frame.field_map_end);
        stack_.push_back(frame);
    }

    // Writes the next child of the innermost call, or ends that call.
    void step() {
        Frame& frame = stack_.back();
        if (frame.next_child == frame.self.ptr->child_count) {
            const bool is_visible = frame.is_visible;
            stack_.pop_back();
            if (is_visible) put(")");
            return;
        }
        const Subtree child = ts_subtree_children(frame.self)[frame.next_child++];
        if (ts_subtree_extra(child)) {
            enter(child, 0, false, nullptr);
            return;
        }
        const std::uint32_t index = frame.structural_child_index++;
        const TSSymbol alias_symbol = frame.alias_sequence ? frame.alias_sequence[index] : 0;
        const bool alias_is_named = alias_symbol ? ts_language_symbol_metadata(language_, alias_symbol).named : false;
        const char* field_name = frame.inherited_field;
        for (const TSFieldMapEntry* map = frame.field_map; map < frame.field_map_end; ++map) {
            if (!map->inherited && map->child_index == index) {
                field_name = language_->field_names[map->field_id];
                break;
            }
        }
        enter(child, alias_symbol, alias_is_named, field_name);  // may grow the stack: `frame` is done with
    }

    const TSLanguage* language_;
    const std::function<void(std::string_view)>& sink_;
    std::vector<Frame> stack_;
    std::string out_;
};

}  // namespace

void write_tree_sexp(const TSTree* tree, const std::function<void(std::string_view)>& sink) {
    SexpWriter(tree->language, sink).write(tree->root);
}

std::string tree_sexp(const TSTree* tree) {
    std::string text;
    write_tree_sexp(tree, [&text](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace tarnid
