#pragma once
// Shorthands for writing the page tables: one field per call.

#include <cstdint>
#include <span>

#include "resources/command_ids.h"
#include "settings/option_page.h"

namespace fielddefs {

// The texts before and after a field, numbered from the field's own number.
constexpr unsigned L(unsigned control) { return LabelOf(control); }
constexpr unsigned U(unsigned control) { return SuffixOf(control); }

inline FieldDef Field(FieldKind kind, unsigned control, unsigned label = 0, unsigned suffix = 0,
                      FieldPlace place = FieldPlace::Row) {
    FieldDef s;
    s.kind = kind;
    s.control = control;
    s.label = label;
    s.suffix = suffix;
    s.place = place;
    return s;
}
inline FieldDef Check(unsigned control, FieldPlace place = FieldPlace::Row) {
    return Field(FieldKind::Check, control, 0, 0, place);
}
inline FieldDef Number(unsigned control, unsigned label, unsigned suffix, FieldPlace place = FieldPlace::Row) {
    return Field(FieldKind::Number, control, label, suffix, place);
}
inline FieldDef Text(unsigned control, unsigned label, FieldKind kind = FieldKind::Text,
                      FieldPlace place = FieldPlace::Row) {
    return Field(kind, control, label, 0, place);
}
inline FieldDef Ranged(FieldDef s, std::int64_t min, std::int64_t max, bool isUnsigned = false) {
    s.ranged = true;
    s.min = min;
    s.max = max;
    s.isUnsigned = isUnsigned;
    return s;
}
inline FieldDef In(FieldDef s, unsigned group, int column = 0) {
    s.group = group;
    s.column = column;
    return s;
}
inline FieldDef Hidden(FieldDef s) {
    s.hidden = true;
    return s;
}
// Option buttons in a group box; the value is the position of the checked one.
inline FieldDef Options(unsigned group, std::span<const unsigned> options, int column = 0) {
    FieldDef s = In(Field(FieldKind::Choice, options.front()), group, column);
    s.options = options;
    return Ranged(s, 0, static_cast<std::int64_t>(options.size()) - 1);
}

}  // namespace fielddefs
