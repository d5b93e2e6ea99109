// The built-in desktop: what the program sees without a scenario file.
#include "desktop.h"

namespace sim {
namespace {

// A scenario with one main display at scale 2, both permissions granted, and two running
// applications, the second marked active with its text area focused. It also lists three installed
// bundles. The first points at the running application's bundle path and has no app template. The
// other two carry window templates that are used when they are launched. Only running windows have
// window numbers, because launched templates get fresh ones.
constexpr const char* kBuiltIn = R"json({
  "osVersion": "14.5",
  "home": "/Users/user",
  "permissions": {"accessibility": true, "screenRecording": true},
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "scale": 2, "main": true}],
  "apps": [
    {"pid": 301, "bundleId": "com.apple.finder", "name": "Finder",
     "bundlePath": "/System/Library/CoreServices/Finder.app",
     "windows": [
       {"number": 41, "title": "Documents", "frame": [80, 120, 760, 480], "color": "#c8d0dc",
        "children": [
          {"id": "finder-list", "role": "AXList", "frame": [260, 170, 560, 410], "children": [
            {"id": "finder-report", "role": "AXStaticText", "value": "Report.pdf", "frame": [270, 180, 300, 24]},
            {"id": "finder-notes", "role": "AXStaticText", "value": "Notes.txt", "frame": [270, 210, 300, 24]}
          ]}
        ]}
     ]},
    {"pid": 402, "bundleId": "com.apple.TextEdit", "name": "TextEdit", "active": true,
     "bundlePath": "/System/Applications/TextEdit.app",
     "windows": [
       {"number": 57, "title": "Untitled", "frame": [300, 200, 700, 500], "color": "#f4f1ea",
        "children": [
          {"id": "textedit-text", "role": "AXTextArea", "value": "", "frame": [310, 260, 680, 420],
           "actions": ["AXShowMenu"], "focused": true},
          {"id": "textedit-wrap", "role": "AXCheckBox", "title": "Wrap to Page", "value": 0,
           "frame": [320, 225, 120, 22], "actions": ["AXPress"], "settable": ["AXFocused"]},
          {"id": "textedit-save", "role": "AXButton", "title": "Save", "frame": [900, 225, 80, 24],
           "actions": ["AXPress"], "settable": ["AXFocused"]}
        ]}
     ]}
  ],
  "installed": [
    {"path": "/System/Applications/TextEdit.app", "bundleId": "com.apple.TextEdit"},
    {"path": "/System/Applications/Calculator.app", "bundleId": "com.apple.calculator",
     "app": {"windows": [{"title": "Calculator", "frame": [1000, 120, 230, 400], "color": "#2b2b2b",
                          "children": [{"id": "calculator-display", "role": "AXStaticText", "value": "0",
                                        "frame": [1010, 150, 210, 60]}]}]}},
    {"path": "/System/Applications/Utilities/Terminal.app", "bundleId": "com.apple.Terminal",
     "app": {"windows": [{"title": "Terminal", "frame": [120, 300, 640, 400], "color": "#101010"}]}}
  ]
})json";

}  // namespace

// The literal is parsed again on each call, so every built-in desktop starts from its own fresh
// model and shares no state with an earlier one.
std::shared_ptr<Desktop> Desktop::builtIn(const std::string& journalPath) {
    return fromScenario(Json::parse(kBuiltIn), journalPath);
}

}  // namespace sim
