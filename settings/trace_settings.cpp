/*
 * Ties each TraceSettings field to its value name in the store through one table, which Load and
 * Save hand to the shared loops of value_table.h.
 */
#include "settings/trace_settings.h"

#include "settings/value_table.h"

namespace {

using G = TraceSettings;

constexpr GroupValue<G> kValues[] = {
    NumberValue("Level  1", &G::Level1),
    NumberValue("Level  2", &G::Level2),
    NumberValue("Level  8", &G::Level8),
    NumberValue("Level  9", &G::Level9),
    TextValue("LogFileName", &G::LogFileName),
    NumberValue("MarkInterval", &G::MarkInterval),
};

}  // namespace

void TraceSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool TraceSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
