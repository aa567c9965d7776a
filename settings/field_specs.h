#pragma once
// Shorthands for writing the page tables: one field spec per call.

#include <cstdint>
#include <span>

#include "resources/command_ids.h"
#include "settings/option_page.h"

namespace fieldspec {

// The texts before and after a field, numbered from the field's own number.
constexpr unsigned L(unsigned control) { return LabelOf(control); }
constexpr unsigned U(unsigned control) { return SuffixOf(control); }

inline FieldSpec Spec(FieldKind kind, unsigned control, unsigned label = 0, unsigned suffix = 0,
                      FieldPlace place = FieldPlace::Row) {
    FieldSpec s;
    s.kind = kind;
    s.control = control;
    s.label = label;
    s.suffix = suffix;
    s.place = place;
    return s;
}
inline FieldSpec Check(unsigned control, FieldPlace place = FieldPlace::Row) {
    return Spec(FieldKind::Check, control, 0, 0, place);
}
inline FieldSpec Number(unsigned control, unsigned label, unsigned suffix, FieldPlace place = FieldPlace::Row) {
    return Spec(FieldKind::Number, control, label, suffix, place);
}
inline FieldSpec Text(unsigned control, unsigned label, FieldKind kind = FieldKind::Text,
                      FieldPlace place = FieldPlace::Row) {
    return Spec(kind, control, label, 0, place);
}
inline FieldSpec Ranged(FieldSpec s, std::int64_t min, std::int64_t max, bool isUnsigned = false) {
    s.ranged = true;
    s.min = min;
    s.max = max;
    s.isUnsigned = isUnsigned;
    return s;
}
inline FieldSpec In(FieldSpec s, unsigned group, int column = 0) {
    s.group = group;
    s.column = column;
    return s;
}
inline FieldSpec Hidden(FieldSpec s) {
    s.hidden = true;
    return s;
}
// Option buttons in a group box; the value is the position of the checked one.
inline FieldSpec Options(unsigned group, std::span<const unsigned> options, int column = 0) {
    FieldSpec s = In(Spec(FieldKind::Choice, options.front()), group, column);
    s.options = options;
    return Ranged(s, 0, static_cast<std::int64_t>(options.size()) - 1);
}

}  // namespace fieldspec
