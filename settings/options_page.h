#pragma once
// The options pages without a toolkit: each page is a table of controls bound
// to the values of one settings group, with the range checks that apply when
// a value leaves its control. The window layer draws the controls from the
// table and moves their states in and out; everything it needs to decide
// (what a control holds, whether a value is accepted, the message when it is
// not) is answered here, so that it is tested headless.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class ControlKind {
    Check,   // check box: 1 checked, 0 clear
    Number,  // edit field holding a signed decimal integer
    Text,    // edit field holding the text as it is
    Masked,  // edit field showing dots
    Choice,  // option buttons: the position of the checked one, -1 none
    Label,   // static text (the label of the next control)
    Fixed,   // static text standing for itself ("[no limit]")
    Button,  // a command of the page
};

// Allowed values of a number field. isUnsigned: compared as an unsigned
// 32-bit number, so a negative number is far above any such range.
struct NumberRange {
    bool present = false;
    long long min = 0;
    long long max = 0;
    bool isUnsigned = false;
};

struct OptionControl {
    int id = 0;  // control number; its text is the dialog text of that number
    ControlKind kind = ControlKind::Label;
    int column = 0;  // 0 the whole page, 1 its left half, 2 its right half
    int line = 0;    // controls of one line sit side by side, in table order
    int group = 0;   // text number of the group box around it, 0 none
    bool hidden = false;
    NumberRange range;
    std::vector<int> buttons;  // Choice: the option buttons, first is 0
};

// What one control shows: check boxes and choices a number, fields a text.
struct ControlState {
    int number = 0;
    std::string text;
    bool operator==(const ControlState&) const = default;
};

// A refused value: the control to go back to and the framework's message.
struct ExchangeError {
    std::size_t index = 0;  // in Controls()
    int id = 0;
    std::string message;
};

class COptionsPage {
public:
    virtual ~COptionsPage() = default;

    // Dialog number; its caption is the dialog text of control 0.
    virtual int DialogId() const = 0;
    const std::vector<OptionControl>& Controls() const { return controls_; }
    int IndexOf(int id) const;  // -1 when the page has no such control

    // Record to controls: the state of each control (labels, buttons: empty).
    std::vector<ControlState> ToControls() const;
    // Controls to record, with the range checks in table order. The first
    // refused value is answered and nothing is taken; otherwise every value is.
    std::optional<ExchangeError> FromControls(const std::vector<ControlState>& states);

protected:
    std::vector<OptionControl> controls_;
    virtual ControlState Get(std::size_t index) const = 0;
    virtual void Set(std::size_t index, const ControlState& state) = 0;
};

// The value of a number field, or the message that refuses it.
struct NumberCheck {
    bool ok = false;
    int value = 0;
    std::string message;
};
NumberCheck CheckNumber(const std::string& text, const NumberRange& range);
