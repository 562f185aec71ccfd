// The clips the build synthesises: every one of the game's table exists, is within its row's length,
// is heard and does not clip; and every built clip has its row.
#include "../audio/WavFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "game/services/AudioManager.h"
#include "game/services/SoundClips.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(GeneratedClips, EveryGameClipIsShortAudibleAndUnclipped) {
    bb::Engine engine;
    engine.resources().SetRoot(BRAWLBOX_ASSETS_DIR);
    // Clips are only loaded and measured here, so the audio system is installed muted.
    bb::AudioSystem::Install(engine, {.mute = true});
    for (const SoundClip* row : Sounds::All()) {
        const std::string name(row->name);
        const double maxSeconds = row->maxSeconds;
        SCOPED_TRACE(name);
        const std::string path = AudioManager::PATH_SOUND + name;
        auto clip = engine.resources().Load<bb::AudioClip>(path);
        // Lower bound of 50 ms, or 2205 samples at 44100 Hz; the upper bound comes from the clip's
        // own table row.
        EXPECT_GE(clip->Length(), 0.05);
        EXPECT_LE(clip->Length(), maxSeconds);
        int rate = 0;
        // The samples are read straight from the resolved WAV file, so rate and peak describe what
        // was built, apart from the engine's own loading.
        const auto samples = audiotest::ReadPcm16(engine.resources().Resolve(path, {".wav"}), &rate);
        // An assert, since a peak taken from no samples would say nothing; it ends the test at
        // this clip.
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(rate, 44100);
        const float peak = audiotest::Peak(samples);
        EXPECT_GT(peak, 0.2f) << "too quiet to hear";
        EXPECT_LT(peak, 0.99f) << "at or near full scale: clipping";
    }
}

TEST(GeneratedClips, EveryBuiltClipHasItsRowInTheTable) {
    const std::filesystem::path dir = std::filesystem::path(BRAWLBOX_ASSETS_DIR) / AudioManager::PATH_SOUND;
    int built = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".wav") continue;
        ++built;
        EXPECT_NO_THROW(Sounds::Named(entry.path().stem().string())) << entry.path();
    }
    // Each file name has already been looked up in the table, so equal counts also show that no
    // row lacks its file.
    EXPECT_EQ(built, static_cast<int>(Sounds::All().size()));
}

TEST(GeneratedClips, AMisspeltNameIsAnError) {
    // Compares addresses: Named must return the table's own entry and not a copy.
    EXPECT_EQ(&Sounds::Named("Button"), &Sounds::Button);
    EXPECT_THROW(Sounds::Named("Buton"), std::invalid_argument);
}

} // namespace
