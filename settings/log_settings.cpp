/*
 * Loads and saves the log group by binding the stored MaxLogLines to its member through the shared
 * table helpers.
 */
#include "settings/log_settings.h"

#include "settings/value_table.h"

namespace {

using G = LogSettings;

constexpr GroupValue<G> kValues[] = {
    NumberValue("MaxLogLines", &G::MaxLogLines),
};

}  // namespace

void LogSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool LogSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
