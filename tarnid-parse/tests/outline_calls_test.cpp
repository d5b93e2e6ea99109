// Calls of the outline: real fixtures parsed with the real grammars and run through build_outline.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "outline/build_outline.h"
#include "support/no_budget.h"

namespace tarnid {
namespace {

// One analysis context shared by all cases in this file through a function-local static, built on
// the first call. Every parse therefore uses the same context and its grammar table.
AnalysisContext& shared_context() {
    static AnalysisContext context;
    return context;
}

// Each call as "name@line" or "name@line receiver"; nullopt when `calls` is absent.
std::optional<std::vector<std::string>> calls_of(const std::string& language, const std::string& source) {
    // Parses the source with the shared context, builds the outline, and flattens its calls into
    // "name@line" strings, adding " receiver" when one was resolved.
    AnalysisContext& context = shared_context();
    const TextIndex index = build_text_index(source);
    ParseOutcome parsed = parse_text(context, language, index, testing::kUnreachableBudget);
    // EXPECT rather than ASSERT, because this helper returns a value. The failure is recorded, and
    // the nullopt returned next makes the caller's ASSERT_TRUE stop the case.
    EXPECT_TRUE(parsed.tree) << language << ": " << parsed.reason;
    if (!parsed.tree) return std::nullopt;
    const GrammarEntry* entry = grammar_entry(context.grammars, language);
    // Every call case uses the same fixed path, so nothing here depends on where the file would
    // live.
    const Outline outline = build_outline(*entry, index, parsed.tree.get(), language, "/src/file");
    // An absent calls list maps to nullopt, not an empty vector. The OutlineCallsAbsent cases
    // expect exactly that.
    if (!outline.calls) return std::nullopt;
    std::vector<std::string> out;
    for (const CallRecord& call : *outline.calls) {
        std::string line = call.name + "@" + std::to_string(call.line);
        if (call.receiver) line += " " + *call.receiver;
        out.push_back(std::move(line));
    }
    return out;
}

// label names a failing case, and expected lists the records in the order build_outline produced
// them.
struct Case {
    const char* label;
    const char* language;
    const char* source;
    std::vector<std::string> expected;
};

// ASSERT_TRUE leaves check at the first case without calls, so the cases after it in the same list
// are not run.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const auto got = calls_of(c.language, c.source);
        ASSERT_TRUE(got.has_value()) << c.label;
        EXPECT_EQ(*got, c.expected) << c.label << "\n" << c.source;
    }
}

// Receivers are written as ":Type" when a new-expression or an annotation gives the type, and
// "=name" for a call result. "=.name" is the result of a method on this, and "{a,b}" is the set of
// spread sources. When nothing is bound, the bare text is kept.
TEST(OutlineCallsScript, ReceiversResolveThroughBindings) {
    // Bindings resolve from the innermost scope outward, and a sibling function's scope is never
    // searched. If one scope binds a name to different values, the receiver falls back to the bare
    // name, even when the first value returns later ("go@4 s"). Repeating the same value keeps it
    // (":A"). An annotation that disagrees with a factory also leaves "r".
    check({
        {"new-expression type", "typescript",
         "function f() {\n  const s = new Service();\n  s.run();\n}\n",
         {"Service@2", "run@3 :Service"}},
        {"factory call", "typescript",
         "function f() {\n  const s = makeService();\n  s.run();\n}\n",
         {"makeService@2", "run@3 =makeService"}},
        {"awaited factory", "javascript",
         "async function f() {\n  const db = await connect();\n  db.query();\n}\n",
         {"connect@2", "query@3 =connect"}},
        {"own method result", "typescript",
         "class A {\n  go() {\n    const s = this.build();\n    s.run();\n  }\n}\n",
         {"build@3 this", "run@4 =.build"}},
        {"spread sources, distinct, in first-seen order", "javascript",
         "const o = {...a, ...b, ...a};\no.go();\n",
         {"go@2 {a,b}"}},
        {"file-level binding reached by the outward walk", "javascript",
         "const api = createApi();\nfunction f() {\n  return () => api.get();\n}\n",
         {"createApi@1", "get@3 =createApi"}},
        {"the innermost scope wins", "javascript",
         "const c = new Outer();\nfunction f() {\n  const c = new Inner();\n  c.a();\n}\nc.b();\n",
         {"Outer@1", "Inner@3", "a@4 :Inner", "b@6 :Outer"}},
        {"a binding in a sibling function is not seen", "javascript",
         "function f() { const c = new C(); }\nfunction g() { c.run(); }\n",
         {"C@1", "run@2 c"}},
        {"a conflict stays even when the first value comes back", "javascript",
         "const s = new A();\nconst s = new B();\nconst s = new A();\ns.go();\n",
         {"A@1", "B@2", "A@3", "go@4 s"}},
        {"bound twice alike in one scope", "javascript",
         "const s = new A();\nconst s = new A();\ns.go();\n",
         {"A@1", "A@2", "go@3 :A"}},
        {"annotation and factory disagree", "typescript",
         "const r: Repo = makeRepo();\nr.find();\n",
         {"makeRepo@1", "find@2 r"}},
        {"unbound identifier stays itself", "javascript", "x.go();\n", {"go@1 x"}},
        // Later walks from nested and sibling scopes end where earlier ones from outer scopes
        // did, unless a scope on the way binds the name itself.
        {"walks from nested scopes", "javascript",
         "const api = createApi();\n"
         "function a() {\n"
         "  api.one();\n"
         "  function b() {\n"
         "    api.two();\n"
         "    function c() {\n"
         "      const api = other();\n"
         "      api.three();\n"
         "      function e() { api.six(); }\n"
         "    }\n"
         "  }\n"
         "  function d() { api.four(); }\n"
         "}\n"
         "api.five();\n",
         {"createApi@1", "one@3 =createApi", "two@5 =createApi", "other@7", "three@8 =other", "six@9 =other",
          "four@12 =createApi", "five@14 =createApi"}},
    });
}

// Each function form opens its own scope, so the inner "c = Inner" never replaces the file-level
// binding. In Python, Outer() is a plain call, so the binding reads "=Outer" rather than ":Outer".
TEST(OutlineCallsScript, EveryFunctionKindIsAScope) {
    // The inner binding must not clash with the file-level one.
    check({
        {"function declaration", "javascript",
         "const c = new Outer();\nfunction g() { const c = new Inner(); }\nc.run();\n",
         {"Outer@1", "Inner@2", "run@3 :Outer"}},
        {"generator declaration", "javascript",
         "const c = new Outer();\nfunction* g() { const c = new Inner(); }\nc.run();\n",
         {"Outer@1", "Inner@2", "run@3 :Outer"}},
        {"function expression", "javascript",
         "const c = new Outer();\nconst g = function () { const c = new Inner(); };\nc.run();\n",
         {"Outer@1", "Inner@2", "run@3 :Outer"}},
        {"arrow function", "typescript",
         "const c = new Outer();\nconst g = () => { const c = new Inner(); };\nc.run();\n",
         {"Outer@1", "Inner@2", "run@3 :Outer"}},
        {"method", "typescript",
         "const c = new Outer();\nclass K { m() { const c = new Inner(); } }\nc.run();\n",
         {"Outer@1", "Inner@2", "run@3 :Outer"}},
        {"python function", "python", "c = Outer()\ndef g():\n    c = Inner()\nc.run()\n",
         {"Outer@1", "Inner@3", "run@4 =Outer"}},
    });
}

// A field assigned through this in one method resolves in every method of the class. Two different
// types leave the text "this.repo". Assigning a parameter copies its type only when the parameter
// is bound in that same method's scope, so a file-level repo copies nothing.
TEST(OutlineCallsScript, FieldsAssignedThroughThis) {
    check({
        {"this.field = new X in one method, used in another", "typescript",
         "class S {\n  init() { this.repo = new Repo(); }\n  save() { this.repo.save(); }\n}\n",
         {"Repo@2", "save@3 :Repo"}},
        {"two different types leave the field text", "javascript",
         "class S {\n  a() { this.repo = new Repo(); }\n  b() { this.repo = new Cache(); }\n  c() { this.repo.get(); }\n}\n",
         {"Repo@2", "Cache@3", "get@4 this.repo"}},
        {"alias of a name bound in the same scope", "typescript",
         "class S {\n  constructor(repo: Repo) {\n    this.repo = repo;\n  }\n  go() { this.repo.find(); }\n}\n",
         {"find@5 :Repo"}},
        {"alias of a name bound only in an outer scope copies nothing", "javascript",
         "const repo = new Repo();\nclass S {\n  constructor() { this.repo = repo; }\n  go() { this.repo.find(); }\n}\n",
         {"Repo@1", "find@4 this.repo"}},
        {"typed field declaration", "typescript",
         "class S {\n  private db: Db<Row>;\n  go() { this.db.query(); }\n}\n",
         {"query@3 :Db"}},
        {"field initialised with new", "typescript",
         "class S {\n  cache = new Cache();\n  go() { this.cache.get(); }\n}\n",
         {"Cache@2", "get@3 :Cache"}},
        {"a member call on this itself", "javascript",
         "class S { go() { this.run(); } }\n", {"run@1 this"}},
        {"deeper field paths look up the rest", "javascript",
         "class S { go() { this.a.b.c(); } }\n", {"c@1 this.a.b"}},
    });
}

// An annotation binds its named type: a generic such as Map<string, number> contributes just
// "Map", and optional parameters bind like required ones. A primitive such as string binds
// nothing, so "trim@1 s" keeps the name.
TEST(OutlineCallsScript, TypeAnnotationsBindVariablesAndParameters) {
    check({
        {"variable", "typescript", "let c: Client;\nc.send();\n", {"send@2 :Client"}},
        {"generic type uses its name", "typescript", "let m: Map<string, number>;\nm.get(1);\n",
         {"get@2 :Map"}},
        {"required parameter", "typescript", "function f(c: Client) {\n  c.send();\n}\n",
         {"send@2 :Client"}},
        {"optional parameter", "typescript", "const f = (c?: Client) => c.send();\n",
         {"send@1 :Client"}},
        {"method parameter", "typescript",
         "class A {\n  m(log: Logger) {\n    log.info();\n  }\n}\n", {"info@3 :Logger"}},
        {"primitive annotations bind nothing", "typescript", "function f(s: string) { s.trim(); }\n",
         {"trim@1 s"}},
    });
}

TEST(OutlineCallsScript, ReceiverShapes) {
    check({
        {"string literal", "javascript", "'text'.trim();\n", {"trim@1 #literal"}},
        {"template, array, object, number, regex", "javascript",
         "`a`.x();\n[1].y();\n({}).z;\n(1).w;\n/r/.test(s);\n",
         {"x@1 #literal", "y@2 #literal", "test@5 #literal"}},
        {"call result", "javascript", "foo().bar();\n", {"foo@1", "bar@1 ?"}},
        {"dotted name with nothing bound", "javascript", "a.b.c();\n", {"c@1 a.b"}},
        {"dollar names are dotted names", "javascript", "$.fn.x();\n", {"x@1 $.fn"}},
        {"optional chain is no dotted name", "javascript", "a?.b.c();\n", {"c@1 ?"}},
        {"computed member", "javascript", "a[0].c();\n", {"c@1 ?"}},
        {"plain call has no receiver", "javascript", "run();\n", {"run@1"}},
    });
}

// The require and import calls produce no record, yet the require result still binds fs, giving
// "=require". A name is recorded once per line, keeping the receiver of its first match. So
// "x.go(); go();" leaves only "go@1 x", while the same call on two lines gives two records.
TEST(OutlineCallsScript, FilteringAndDeduplication) {
    check({
        {"require and import are no calls", "javascript",
         "const fs = require('fs');\nimport('x');\nfs.read();\n", {"read@3 =require"}},
        {"same name on one line: first match wins with its receiver", "javascript",
         "const a = new A();\nconst b = new B();\na.push(1); b.push(2);\n",
         {"A@1", "B@2", "push@3 :A"}},
        {"same name on other lines is recorded again", "javascript", "go();\ngo();\n", {"go@1", "go@2"}},
        {"member and plain call of one name on one line", "javascript", "x.go(); go();\n", {"go@1 x"}},
    });
}

// Component elements such as Button and Panel are recorded on their own lines, while intrinsic
// elements such as div are not. The save call inside an attribute is recorded on Button's line, 3.
TEST(OutlineCallsScript, JsxElementNames) {
    check({
        {"components are recorded, intrinsic elements are not", "typescript",
         "const v = (\n  <div>\n    <Button onClick={() => save()} />\n    <Panel>x</Panel>\n  </div>\n);\n",
         {"Button@3", "save@3", "Panel@4"}},
        {"javascript has the jsx part too", "javascript", "const v = <Item />;\n", {"Item@1"}},
    });
}

TEST(OutlineCallsScript, NameLengthCountsUtf16Units) {
    // The cap is counted in UTF-16 code units, not bytes. At 64 units a name is kept, and at 65
    // units, with the extra "b", it is dropped and gives no record.
    const std::string units63(63, 'a');
    // "é" is one code unit but two bytes: 64 units are kept although the name has 65 bytes.
    const std::string kept = units63 + "\xC3\xA9";
    const std::string dropped = units63 + "\xC3\xA9" + "b";
    const auto got = calls_of("javascript", kept + "();\n" + dropped + "();\n");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, std::vector<std::string>{kept + "@1"});
}

TEST(OutlineCallsScript, AtMostTwelveThousandRecords) {
    std::string source;
    // Each of the 12005 lines holds one "f();". Since de-duplication is per line, every line would
    // be a record without the cap.
    for (int i = 0; i < 12005; ++i) source += "f();\n";
    const auto got = calls_of("javascript", source);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 12000u);
    EXPECT_EQ(got->back(), "f@12000");
}

// Python's self is written as "this" in receivers. self.db = Database() binds "=Database" across
// methods. Assigning to other.db binds nothing for self.db, so it stays "this.db". x =
// other.make() binds nothing, because only plain calls and calls on self bind.
TEST(OutlineCallsPython, ReceiversResolveThroughBindings) {
    check({
        {"self field from a constructor call", "python",
         "class S:\n    def __init__(self):\n        self.db = Database()\n\n    def run(self):\n        self.db.query()\n",
         {"Database@3", "query@6 =Database"}},
        {"call on another object binds nothing", "python",
         "def f():\n    x = other.make()\n    x.go()\n", {"make@2 other", "go@3 x"}},
        {"a field of another object is no self field", "python",
         "def f(self):\n    other.db = Database()\n    self.db.query()\n",
         {"Database@2", "query@3 this.db"}},
        {"own method result", "python",
         "class A:\n    def f(self):\n        x = self.build()\n        x.go()\n",
         {"build@3 this", "go@4 =.build"}},
        {"factory at module level used in a function", "python",
         "client = make_client()\n\ndef f():\n    client.get()\n",
         {"make_client@1", "get@4 =make_client"}},
        {"alias of a typed parameter", "python",
         "class S:\n    def __init__(self, repo: Repo):\n        self.repo = repo\n\n    def go(self):\n        self.repo.find()\n",
         {"find@6 :Repo"}},
        {"annotated self field", "python",
         "class S:\n    def __init__(self):\n        self.log: Logger = None\n\n    def go(self):\n        self.log.info()\n",
         {"info@6 :Logger"}},
        {"dotted names", "python", "os.path.join(a, b)\n", {"join@1 os.path"}},
        {"literals", "python", "'-'.join(x)\n[1].count(1)\n{}.get(1)\nf'x'.upper()\n",
         {"join@1 #literal", "count@2 #literal", "get@3 #literal", "upper@4 #literal"}},
        {"call result", "python", "foo().bar()\n", {"foo@1", "bar@1 ?"}},
    });
}

// Annotations look through quotes and Optional, with or without the typing prefix, to reach
// "Client". Other generics keep their outer name, such as "List". A "Final[Config]" annotation
// whose value is a call leaves the bare "c", as a disagreement does. An annotation with a None
// value binds ":Config".
TEST(OutlineCallsPython, AnnotationsLookThroughQuotesAndTypingWrappers) {
    check({
        {"Optional with a quoted name", "python", "def f(x: Optional['Client']):\n    x.send()\n",
         {"send@2 :Client"}},
        {"typing prefix, default value", "python", "def f(x: typing.Optional[\"Client\"] = None):\n    x.send()\n",
         {"send@2 :Client"}},
        {"quoted forward reference", "python", "def f(x: 'Api'):\n    x.get()\n", {"get@2 :Api"}},
        {"other generics keep their own name", "python", "def f(x: List[Item]):\n    x.append(1)\n",
         {"append@2 :List"}},
        {"annotated variable", "python", "c: Final[Config] = load()\nc.read()\n",
         {"load@1", "read@2 c"}},
        {"annotated variable without a call", "python", "c: Config = None\nc.read()\n", {"read@2 :Config"}},
    });
}

TEST(OutlineCallsOtherLanguages, OneCallPerFamily) {
    check({
        {"c", "c", "int main(void) {\n  printf(\"x\");\n  return run(1);\n}\n", {"printf@2", "run@3"}},
        {"cpp", "cpp", "void f() {\n  obj.run();\n  ns::go();\n  helper();\n}\n", {"run@2", "go@3", "helper@4"}},
        {"go", "go", "package main\nfunc main() {\n\tfmt.Println(\"x\")\n\trun()\n}\n", {"Println@3", "run@4"}},
        {"rust", "rust", "fn main() {\n    let v = Vec::new();\n    v.push(1);\n    go(v);\n}\n",
         {"new@2", "push@3", "go@4"}},
        {"java", "java", "class A {\n  void f() {\n    list.add(new Item());\n  }\n}\n", {"add@3", "Item@3"}},
        {"ruby", "ruby", "require 'json'\nputs greet(name)\n", {"puts@2", "greet@2", "name@2"}},
        {"php", "php", "<?php\nfoo();\n$o->bar();\n", {"foo@2", "bar@3"}},
        {"kotlin", "kotlin", "fun main() {\n    println(\"x\")\n}\n", {"println@2"}},
        {"swift", "swift", "print(\"x\")\n", {"print@1"}},
        {"lua", "lua", "print(\"x\")\nobj.method()\n", {"print@1", "method@2"}},
        {"julia", "julia", "f(x)\n@time g()\n", {"f@1", "time@2", "g@2"}},
        {"elm", "elm", "module M exposing (..)\n\nmain =\n    text (String.fromInt 1)\n", {"text@4", "String.fromInt@4"}},
        {"csharp", "csharp", "class A {\n  void F() {\n    Console.WriteLine(new Foo());\n  }\n}\n",
         {"WriteLine@3", "Foo@3"}},
    });
}

// Each source here must yield an absent calls list, not an empty one. That happens when a language
// has no call query, when the query matches nothing, or when every match is filtered out, as with
// require, intrinsic JSX and a Python import.
TEST(OutlineCallsAbsent, NoCallQueryOrNoCallFound) {
    const struct {
        const char* language;
        const char* source;
    } cases[] = {
        {"bash", "echo hi\nrun_it\n"},        // no call query
        {"zig", "pub fn main() void { f(); }\n"},
        {"javascript", "const x = 1;\n"},      // call query that finds nothing
        {"javascript", "require('x');\n"},     // only filtered names
        {"typescript", "const v = <div />;\n"},
        {"python", "import os\n"},
    };
    // Compared straight against std::nullopt, so an empty but present list also fails the
    // expectation.
    for (const auto& c : cases) {
        EXPECT_EQ(calls_of(c.language, c.source), std::nullopt) << c.language << ": " << c.source;
    }
}

}  // namespace
}  // namespace tarnid
