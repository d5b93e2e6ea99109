#pragma once
// The rescript grammar, run from its WebAssembly build translated to C: one instance of the
// module (linear memory, function table, scanner state) per object, and a native TSLanguage
// copied out of it whose lexing and scanner entry points run the translated functions.
#include <memory>
#include <string>

#include <tree_sitter/api.h>

namespace tarnid::wasm {

class RescriptGrammar {
public:
    // A fresh instance, or null when the module cannot be instantiated or its language read.
    static std::unique_ptr<RescriptGrammar> load();
    ~RescriptGrammar();
    RescriptGrammar(const RescriptGrammar&) = delete;
    RescriptGrammar& operator=(const RescriptGrammar&) = delete;

    // Valid while this object lives; parsers bound to it must be reset or deleted first.
    const TSLanguage* language() const;

    // Empty while the instance is sound; otherwise what stopped it (a trap or a broken contract).
    // From then on every entry point answers "no token" without running the module.
    const std::string& fault() const;

    struct Impl;

private:
    explicit RescriptGrammar(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarnid::wasm
