#pragma once
// The program's sound events in the store: each event's label and its
// registered default sound, in the order of the event table.

#include "platform/settings_store.h"

// Writes label and default sound of every event that has no label yet; an
// event with a label is left as it is, so the user's choices survive.
void RegisterSoundEvents(platform::SettingsStore& store);
// Removes every event's label and sounds, then the program's scheme key.
void RemoveSoundEvents(platform::SettingsStore& store);
