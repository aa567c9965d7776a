#pragma once
// Event sounds. Each event's sound file is looked up in two levels of the
// settings store: the user's choice
//   AppEvents\Schemes\Apps\Halvo\<event>\.current   (the key's default value)
// and, only when that value is missing, the registered default
//   AppEvents\Schemes\Apps\Halvo\<event>\.default   (the key's default value)
// An empty value means no sound. The file is played by the current player,
// asynchronously.
//
// A bare file name (no "/", as the registered defaults "ding.wav" ...) names
// a file of the program's sounds folder (SoundsFolder()): share/halvo/sounds
// of the installed program (beside bin/ of the program file), else the source
// tree's resources/sounds when the program runs from a build. A value with a
// "/" is a path and is used as it stands.

#include <mutex>
#include <string>
#include <vector>

class CEngineContext;
struct ProgramSettings;

// Plays sound files. Implementations must be safe to call from any thread.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing path and returns at once; a sound still playing is
    // replaced. Never falls back to another sound. Answers whether it started.
    virtual bool PlayFile(const std::string& path) = 0;
};

// The player in force (none at first: then nothing plays). Not owned; it must
// outlive its use.
void SetSoundPlayer(ISoundPlayer* player);
// The player of another engine's runs.
void SetSoundPlayer(CEngineContext& engine, ISoundPlayer* player);

struct SoundEventInfo {
    const char* name;          // the key in the store, never translated
    const char* label;         // registered for the desktop's sound settings
    const char* defaultSound;  // registered default; "" none
    unsigned text;             // the name the Sounds dialog shows (string table)
};
inline constexpr SoundEventInfo kSoundEvents[] = {
    {"HalvoStart", "Halvo Startup", "", 2300},
    {"HalvoExit", "Halvo Exit", "", 2301},
    {"HalvoCompleted", "Queue Completed", "tada.wav", 2302},
    {"HalvoDlStart", "Download Start", "", 2303},
    {"HalvoDlEnd", "Download End", "ding.wav", 2304},
    {"HalvoDlPause", "Download Pause", "", 2305},
    {"HalvoDlError", "Download Error", "chord.wav", 2306},
    {"HalvoDlFatalError", "Download Fatal Error", "ringin.wav", 2307},
    {"HalvoDlClipAdd", "Download Added From Clipboard", "", 2308},
};

// Folder of the program's own sound files; empty when none is found.
std::string SoundsFolder();
// The file that a stored sound value names (see above).
std::string ResolveSoundFile(const std::string& value);

// Starts a stored sound value (a file name or a path) now; false when
// nothing started (empty value, no player, no such file).
bool PlaySoundValue(const std::string& value);
bool PlaySoundValue(CEngineContext& engine, const std::string& value);

// Looks the sound of event up and starts it; answers whether a sound was
// started. Does not look at DisableSounds: callers do (or use the function below).
bool PlaySoundEvent(const std::string& event);
bool PlaySoundEvent(CEngineContext& engine, const std::string& event);
// PlaySoundEvent unless program.DisableSounds is on.
bool PlaySoundEventIfEnabled(const ProgramSettings& program, const std::string& event);
// Through the sound player of that engine (the others: the program's).
bool PlaySoundEventIfEnabled(CEngineContext& engine, const ProgramSettings& program, const std::string& event);
