// The attribute readers, action names and role names.
#include <gtest/gtest.h>

#include "ax_readers.h"
#include "sim_fixture.h"

namespace {

using namespace testsupport;

// Builds a desktop of one app (pid 40) whose window 400 holds a label and a field. The field's
// title element points at the label.
class AXReaders : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        use(desktopFrom(R"({"apps": [{"pid": 40, "bundleId": "com.example.r", "name": "R", "active": true, "windows": [
            {"number": 400, "title": "W", "frame": [0, 0, 300, 300], "children": [
              {"id": "label", "role": "AXStaticText", "value": "Name", "frame": [0, 0, 50, 20]},
              {"id": "field", "role": "AXTextField", "title": "", "value": 42, "enabled": true,
               "url": "file:///tmp/a%20b", "frame": [60, 0, 100, 20],
               "attributes": {"AXTitleUIElement": {"ref": "label"}, "AXCustom": {"opaque": {"a": 1}},
                              "AXVisibleRange": {"range": [2, 3]}},
               "actions": ["AXPress", "AXScrollToVisible", "Name:Copy link\ntarget:0x0\nselector:copy:",
                           "AXShowMenu", "Name:\u3000Tab\r\nmore", "Name:Plain"]}
            ]}]}]})"));
        field_ = *desktop().elementForKey(40, "field");
    }
    // Starts as the system-wide element and is replaced by the field in SetUp.
    platform::AXUIElement field_ = platform::AXUIElementCreateSystemWide();
};

TEST_F(AXReaders, ReadEachKindOfValueAndNothingElse) {
    using ostrel::axBool;
    using ostrel::axString;
    EXPECT_EQ(axBool(field_, "AXEnabled"), true);
    // The value 42 reads as true, but the text title reads as no boolean.
    EXPECT_EQ(axBool(field_, "AXValue"), true);  // any number reads as a boolean
    EXPECT_EQ(axBool(field_, "AXTitle"), std::nullopt);
    EXPECT_EQ(axBool(field_, "AXMissing"), std::nullopt);
    // An empty title yields "", distinct from the nullopt of a missing attribute. Numbers and
    // booleans convert to text, while element refs, opaque values and ranges do not.
    EXPECT_EQ(axString(field_, "AXTitle"), "");
    EXPECT_EQ(axString(field_, "AXValue"), "42");
    EXPECT_EQ(axString(field_, "AXEnabled"), "1");
    EXPECT_EQ(axString(field_, "AXURL"), "file:///tmp/a%20b");
    EXPECT_EQ(axString(field_, "AXTitleUIElement"), std::nullopt);
    EXPECT_EQ(axString(field_, "AXCustom"), std::nullopt);
    EXPECT_EQ(axString(field_, "AXVisibleRange"), std::nullopt);

    const auto label = ostrel::axElement(field_, "AXTitleUIElement");
    ASSERT_TRUE(label);
    EXPECT_EQ(axString(*label, "AXValue"), "Name");
    EXPECT_EQ(ostrel::axElement(field_, "AXTitle"), std::nullopt);
    // The range [2, 3] reads back with second 3. AXSize reads as a CGSize though the scenario
    // gives only a frame, and a plain number is no typed value.
    EXPECT_EQ(ostrel::axTypedValue(field_, "AXVisibleRange")->second, 3);
    EXPECT_EQ(ostrel::axTypedValue(field_, "AXSize")->type, platform::kAXValueCGSizeType);
    EXPECT_EQ(ostrel::axTypedValue(field_, "AXValue"), std::nullopt);

    const platform::AXUIElement window = *ostrel::axElement(platform::AXUIElementCreateApplication(40), "AXFocusedWindow");
    // The window's two children read as elements. A text attribute or a leaf's children give an
    // empty list.
    EXPECT_EQ(ostrel::axElements(window, "AXChildren").size(), 2u);
    EXPECT_TRUE(ostrel::axElements(window, "AXTitle").empty());
    EXPECT_TRUE(ostrel::axElements(field_, "AXChildren").empty());
}

TEST_F(AXReaders, ReadNothingWithoutPermissionOrFromAGoneElement) {
    // With permission withdrawn, or after the app quits, reads give nothing rather than an error.
    desktop().setPermissions(false, std::nullopt);
    EXPECT_EQ(ostrel::axString(field_, "AXValue"), std::nullopt);
    EXPECT_TRUE(ostrel::axRawActions(field_).empty());
    desktop().setPermissions(true, std::nullopt);
    desktop().quit(40);
    EXPECT_EQ(ostrel::axString(field_, "AXValue"), std::nullopt);
}

TEST_F(AXReaders, ActionNamesShowCustomLabels) {
    // AXScrollToVisible is in the scenario's list but is not among the raw actions read back.
    EXPECT_EQ(ostrel::axRawActions(field_),
              std::vector<std::string>({"AXPress", "Name:Copy link\ntarget:0x0\nselector:copy:", "AXShowMenu",
                                        "Name:\u3000Tab\r\nmore", "Name:Plain"}));
    // "Name:" labels lose the prefix. "Copy link" drops everything from "\ntarget:" on, while
    // "Tab\r\nmore" loses only its leading U+3000 space.
    EXPECT_EQ(ostrel::axActions(field_),
              std::vector<std::string>({"AXPress", "Copy link", "AXShowMenu", "Tab\r\nmore", "Plain"}));
    // rawAction maps a label back to its raw name and matches a raw name as given. Names it cannot
    // match, even AXScrollToVisible, come back unchanged.
    EXPECT_EQ(ostrel::rawAction(field_, "Copy link"), "Name:Copy link\ntarget:0x0\nselector:copy:");
    EXPECT_EQ(ostrel::rawAction(field_, "AXPress"), "AXPress");
    EXPECT_EQ(ostrel::rawAction(field_, "Name:Plain"), "Name:Plain");
    EXPECT_EQ(ostrel::rawAction(field_, "AXRaise"), "AXRaise");
    EXPECT_EQ(ostrel::rawAction(field_, "AXScrollToVisible"), "AXScrollToVisible");
}

TEST(RoleName, DropsThePrefixLowerCasesAndRenamesFour) {
    // Only an uppercase "AX" prefix is dropped, and lowercasing covers É. The four renames apply
    // after the strip, so "TextField" also becomes "textbox".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AXButton", "button"}, {"AXCheckBox", "checkbox"}, {"AXTextArea", "textarea"}, {"AXComboBox", "combobox"},
        {"AXTextField", "textbox"}, {"AXSecureTextField", "textbox"}, {"AXStaticText", "text"},
        {"AXRadioButton", "radio"}, {"AXUnknown", "unknown"}, {"axButton", "axbutton"}, {"Button", "button"},
        {"TextField", "textbox"}, {"AX", ""}, {"", ""}, {"AXÉtiquette", "étiquette"},
    };
    for (const auto& [role, name] : cases) EXPECT_EQ(ostrel::roleName(role), name) << role;
}

}  // namespace
