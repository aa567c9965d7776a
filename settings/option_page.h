#pragma once
// The settings pages as data: each page is a dialog number (its texts come
// from the current resource module) and a table of fields, each bound to one
// value of a settings group, with its kind, range and place. The window layer
// builds its controls from the table; the exchange and the range checks live
// here, so they run and are tested without a window.

#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class FieldKind {
    Check,   // check box: 1 checked, 0 clear
    Number,  // edit field holding a signed decimal integer
    Text,    // edit field, the text as it is
    Masked,  // edit field showing dots
    Choice,  // option buttons: the position of the checked one, -1 for none
    Static,  // no control: its label and suffix texts only ("[no limit]")
    Button,  // a command of the page: a button with the control's text, no value
};

// A field's place on its page.
enum class FieldPlace : unsigned char {
    Row,      // a row of its own
    SameRow,  // after the previous field, on its row
    Indented, // a row of its own, under the previous field
};

struct FieldDef {
    FieldKind kind = FieldKind::Check;
    unsigned control = 0;  // control number; a check box's or option's text
    unsigned label = 0;    // text before the field (0: none)
    unsigned suffix = 0;   // text after the field (0: none)
    unsigned group = 0;    // group box around consecutive fields (0: none)
    int column = 0;        // 0 full width, 1 left half, 2 right half
    FieldPlace place = FieldPlace::Row;
    std::span<const unsigned> options;  // Choice: option controls in value order
    bool ranged = false;
    std::int64_t min = 0, max = 0;
    bool isUnsigned = false;  // compared as an unsigned 32-bit value
    bool hidden = false;      // left out of this page (a variant may show it)
};

// Outcome of taking one field's text.
struct FieldCheck {
    bool ok = true;
    std::string message;  // the range message when refused
};

// Parses a number field the way the page does: a signed decimal integer that
// fits 32 bits (an unsigned field up to 4294967295, stored as its 32-bit
// pattern); checks the range. out is set only when ok.
FieldCheck CheckNumberField(const FieldDef& def, const std::string& text, int& out);

// One page: its dialog and fields, and its own copy of the values as texts
// (check and choice as their numbers).
class COptionsPage {
public:
    virtual ~COptionsPage() = default;
    virtual unsigned DialogId() const = 0;
    std::string Caption() const;
    virtual std::span<const FieldDef> Fields() const = 0;

    // The page's copy of a field's value, as the control shows it.
    virtual std::string GetFieldText(std::size_t field) const = 0;
    // Takes a control's text into the page's copy; refused (copy unchanged)
    // when out of range or not a number.
    virtual FieldCheck SetFieldText(std::size_t field, const std::string& text) = 0;
};

// A page bound to a group G: field i is bound to bindings[i].
template <class G>
struct FieldBinding {
    FieldDef def;
    int G::*number = nullptr;
    std::string G::*text = nullptr;
};

template <class G>
class CGroupPage : public COptionsPage {
public:
    CGroupPage(unsigned dialog, std::span<const FieldBinding<G>> bindings)
        : dialog_(dialog), bindings_(bindings) {
        for (const auto& b : bindings_) defs_.push_back(b.def);
    }
    unsigned DialogId() const override { return dialog_; }
    std::span<const FieldDef> Fields() const override { return defs_; }
    void Fill(const G& record) { values_ = record; }
    void Store(G& record) const { record = values_; }
    const G& Values() const { return values_; }
    G& Values() { return values_; }

    std::string GetFieldText(std::size_t i) const override {
        const auto& b = bindings_[i];
        if (b.number) return std::to_string(values_.*b.number);
        return b.text ? values_.*b.text : std::string();
    }
    FieldCheck SetFieldText(std::size_t i, const std::string& text) override {
        const auto& b = bindings_[i];
        if (!b.number && !b.text) return {};  // static texts and buttons hold nothing
        if (b.text) {
            values_.*b.text = text;
            return {};
        }
        int value = 0;
        FieldCheck check = CheckNumberField(b.def, text, value);
        if (check.ok) values_.*b.number = value;
        return check;
    }

protected:
    G values_{};

private:
    unsigned dialog_;
    std::span<const FieldBinding<G>> bindings_;
    std::vector<FieldDef> defs_;
};
