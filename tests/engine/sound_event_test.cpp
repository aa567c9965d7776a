// Event sounds: the two-level lookup in the store, the default sound files,
// and DisableSounds.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound_event.h"
#include "engine/sound_scheme.h"
#include "tests/engine/recording_sound_player.h"
#include "platform/registry.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "resources/string_table.h"
#include "settings/program_settings.h"
#include "tests/platform/temp_env.h"

namespace {

// The path ends at the level key, ".current" for the user's choice or ".default" for the fallback,
// without a closing backslash; callers add one or name a value themselves.
std::string EventKey(const std::string& event, const char* level) {
    return "AppEvents\\Schemes\\Apps\\Halvo\\" + event + "\\" + level;
}

class SoundEventTest : public TempEnvTest {
protected:
    void SetUp() override {
        // The base goes first, since the sound file is placed under root_.
        TempEnvTest::SetUp();
        SetSoundPlayer(&player_);
        sound_ = root_ + "/mine.wav";
        // Four bytes are enough, as the recording player only checks that the file can be read.
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test uses it.
        std::ofstream(sound_) << "RIFF";
    }
    void TearDown() override {
        // The engine was given the address of a fixture member, so it has to be taken back before
        // the fixture is destroyed.
        SetSoundPlayer(nullptr);
        TempEnvTest::TearDown();
    }
    // nullopt leaves the value out.
    static void Set(const std::string& event, const char* level, std::optional<std::string> value) {
        // A missing value and an empty one differ: without a choice the default is used, while an
        // empty choice means silence.
        if (value) {
            // The closing backslash addresses the key's own value instead of a named one. A failed
            // ASSERT here leaves only this helper, and the test goes on.
            ASSERT_EQ(RegWriteString(HkeyCurrentUser(), EventKey(event, level) + "\\", *value), 1);
        }
    }

    RecordingSoundPlayer player_;
    std::string sound_;
};

TEST_F(SoundEventTest, UserChoiceFirstAndTheDefaultOnlyWhenTheChoiceIsMissing) {
    const std::string ding = SoundsFolder() + "/ding.wav";
    struct Case {
        const char* what;
        std::optional<std::string> current, byDefault;
        // What the player was asked for, kept apart from whether it started: a missing file is
        // still requested, but the result is false and the default is not tried.
        std::vector<std::string> played;
        bool started;
    } cases[] = {
        {"no choice, default ding", std::nullopt, "ding.wav", {ding}, true},
        {"empty choice silences", "", "ding.wav", {}, false},
        {"choice of a missing file, no fallback", "/no/such/file.wav", "ding.wav",
         {"/no/such/file.wav"}, false},
        {"neither", std::nullopt, std::nullopt, {}, false},
        {"no choice, empty default", std::nullopt, "", {}, false},
        {"own choice", sound_, "ding.wav", {sound_}, true},
        {"bare name of no file", "nothing.wav", std::nullopt, {SoundsFolder() + "/nothing.wav"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh event name for each case keeps the values stored by earlier cases out of the
        // lookup.
        const std::string event = "Event" + std::to_string(n++);
        Set(event, ".current", c.current);
        Set(event, ".default", c.byDefault);
        player_.Clear();
        EXPECT_EQ(PlaySoundEvent(event), c.started) << c.what;
        EXPECT_EQ(player_.Played(), c.played) << c.what;
    }
}

TEST_F(SoundEventTest, ChoiceKeyWithoutItsValueFallsBack) {
    platform::SettingsStore& store = HkeyCurrentUser();
    // Writing a value called "Other" creates the ".current" key but leaves its own value unset, so
    // the lookup must test the value and not just the key.
    ASSERT_TRUE(store.WriteString(EventKey("HalvoDlEnd", ".current"), "Other", sound_));
    Set("HalvoDlEnd", ".default", sound_);
    EXPECT_TRUE(PlaySoundEvent("HalvoDlEnd"));
    EXPECT_EQ(player_.Played(), std::vector<std::string>{sound_});
}

TEST_F(SoundEventTest, ExpandableChoiceIsExpanded) {
    setenv("HALVO_TEST_SOUND_DIR", root_.c_str(), 1);
    // The text is stored with the variable's name in it and expanded when the sound is looked up,
    // so the player receives the full path.
    ASSERT_EQ(RegWriteExpandString(HkeyCurrentUser(), EventKey("HalvoDlError", ".current") + "\\",
                                   "$HALVO_TEST_SOUND_DIR/mine.wav"),
              1);
    EXPECT_TRUE(PlaySoundEvent("HalvoDlError"));
    EXPECT_EQ(player_.Played(), std::vector<std::string>{sound_});
    unsetenv("HALVO_TEST_SOUND_DIR");
}

TEST_F(SoundEventTest, RegisteredDefaultsPlayOurFilesUnlessSoundsAreDisabled) {
    // The fallback is looked up in the store, so the built-in defaults have to be registered there
    // before an event can play.
    for (const SoundEventInfo& e : kSoundEvents) Set(e.name, ".default", e.defaultSound);

    ProgramSettings program;
    program.DisableSounds = 1;
    for (const SoundEventInfo& e : kSoundEvents) EXPECT_FALSE(PlaySoundEventIfEnabled(program, e.name));
    EXPECT_TRUE(player_.Played().empty());

    program.DisableSounds = 0;
    int withSound = 0;
    for (const SoundEventInfo& e : kSoundEvents) {
        // An event with an empty default sound stays silent and returns false even when sounds are
        // enabled.
        const bool has = *e.defaultSound != '\0';
        withSound += has;
        EXPECT_EQ(PlaySoundEventIfEnabled(program, e.name), has) << e.name;
    }
    EXPECT_EQ(withSound, 4);
    for (const std::string& file : player_.Played()) {
        std::ifstream in(file, std::ios::binary);
        // A WAVE file begins with "RIFF", a four-byte size and "WAVE", hence the checks at offsets
        // 0 and 8.
        char head[12] = {};
        in.read(head, sizeof head);
        EXPECT_EQ(std::string(head, 4), "RIFF") << file;
        EXPECT_EQ(std::string(head + 8, 4), "WAVE") << file;
    }
}

TEST_F(SoundEventTest, WithoutAPlayerNothingStarts) {
    Set("HalvoDlEnd", ".current", sound_);
    SetSoundPlayer(nullptr);
    EXPECT_FALSE(PlaySoundEvent("HalvoDlEnd"));
}

TEST_F(SoundEventTest, CallableFromManyThreads) {
    Set("HalvoDlEnd", ".current", sound_);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) PlaySoundEvent("HalvoDlEnd");
        });
    // The recorder is read only after the join, when 4 threads with 50 calls each must have left
    // 200 entries; its mutex keeps concurrent additions from being lost.
    for (auto& t : threads) t.join();
    EXPECT_EQ(player_.Played().size(), 200u);
}

TEST_F(SoundEventTest, TheSoundsDialogsChoicesAreWhatPlaysAndAreStoredAsTheUsersChoice) {
    Set("HalvoDlEnd", ".default", "ding.wav");
    Set("HalvoDlError", ".default", "chord.wav");
    Set("HalvoDlError", ".current", "");  // the user chose silence
    std::vector<SoundChoice> choices = LoadSoundChoices();
    ASSERT_EQ(choices.size(), std::size(kSoundEvents));
    // Returns a reference into choices, so that assigning to its sound changes the list that is
    // saved later. An unknown event is recorded as a failure and yields the first entry, because a
    // reference must refer to something.
    auto find = [&](const std::string& event) -> SoundChoice& {
        for (SoundChoice& c : choices)
            if (c.event == event) return c;
        ADD_FAILURE() << event;
        return choices.front();
    };
    EXPECT_EQ(find("HalvoDlEnd").sound, "ding.wav");
    EXPECT_EQ(find("HalvoDlError").sound, "");
    EXPECT_EQ(find("HalvoDlError").defaultSound, "chord.wav");
    EXPECT_EQ(find("HalvoCompleted").sound, "") << "nothing registered: nothing plays";
    EXPECT_EQ(find("HalvoCompleted").defaultSound, "tada.wav") << "the Default button's sound";
    EXPECT_EQ(find("HalvoDlEnd").label, "Download End");

    find("HalvoStart").sound = sound_;
    // A choice can be heard before it is saved: this plays the edited entry, while the store still
    // has nothing for HalvoStart.
    EXPECT_TRUE(PlaySoundChoice(find("HalvoStart")));
    EXPECT_FALSE(PlaySoundChoice(find("HalvoDlError")));
    ASSERT_TRUE(SaveSoundChoices(choices));
    // Forgets the sound just tried, so that the list below holds only what plays from the saved
    // choices.
    player_.Clear();
    EXPECT_TRUE(PlaySoundEvent("HalvoStart"));
    // The saved silence must win over the registered chord.wav, which shows that saving keeps an
    // empty choice as a choice.
    EXPECT_FALSE(PlaySoundEvent("HalvoDlError"));
    EXPECT_EQ(player_.Played(), std::vector<std::string>{sound_});
    EXPECT_EQ(LoadSoundChoices().front().sound, sound_);
}

TEST_F(SoundEventTest, TheDialogNamesTheEventsInTheirOrderInTheCurrentLanguage) {
    const std::vector<std::string> order = {"HalvoStart",   "HalvoExit",    "HalvoCompleted",
                                            "HalvoDlStart", "HalvoDlEnd",   "HalvoDlPause",
                                            "HalvoDlError", "HalvoDlFatalError", "HalvoDlClipAdd"};
    std::vector<std::string> events, english;
    for (const SoundChoice& c : LoadSoundChoices()) {
        events.push_back(c.event);
        english.push_back(c.label);
    }
    EXPECT_EQ(events, order);
    EXPECT_EQ(english.front(), "Halvo Startup");
    EXPECT_EQ(english.back(), "Download Added From Clipboard");

    // The module holds a single text, the label of HalvoDlEnd, so the other labels have to fall
    // back.
    static constexpr StringEntry kRussian[] = {{2304, "Загрузка завершена"}};
    const CStringTableModule russian(kRussian);
    SetCurrentResources(&russian);
    const std::vector<SoundChoice> choices = LoadSoundChoices();
    // The pointer refers to a local object, so it is reset before the ASSERT below, which could
    // leave the test early.
    SetCurrentResources(nullptr);
    ASSERT_EQ(choices.size(), order.size());
    EXPECT_EQ(choices[4].event, "HalvoDlEnd") << "the stored key is no text to translate";
    EXPECT_EQ(choices[4].label, "Загрузка завершена");
    EXPECT_EQ(choices[3].label, "Download Start") << "a text the module lacks comes from English";
}

}  // namespace
