/*
 * Loads and saves the limits through one table of names and members; unlike the download groups,
 * they have no functions for queue text.
 */
#include "settings/limit_settings.h"

#include "settings/value_table.h"

namespace {

using G = LimitSettings;

constexpr GroupValue<G> kValues[] = {
    NumberValue("MaxActive", &G::MaxActive),
    NumberValue("LimitSuspend", &G::LimitSuspend),
    NumberValue("LimitCooperative", &G::LimitCooperative),
};

}  // namespace

void LimitSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool LimitSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }
