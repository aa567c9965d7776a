#pragma once
// The program's sound events as the Sounds dialog edits them: for each event
// the sound it plays now (the user's choice, else the registered default),
// changed in memory and written back as the user's choices on OK.

#include <string>
#include <vector>

struct SoundChoice {
    std::string event;         // "HalvoDlEnd"
    std::string label;         // "Download End", from the current resource module
    std::string sound;         // what plays: a file name or path, "" none
    std::string defaultSound;  // the registered default
};

// Every event of kSoundEvents, in its order.
std::vector<SoundChoice> LoadSoundChoices();
// Writes the sound of every choice as the user's choice; false when the store
// could not be written.
bool SaveSoundChoices(const std::vector<SoundChoice>& choices);
// Plays the sound of one choice now (test play); false when nothing started.
bool PlaySoundChoice(const SoundChoice& choice);
