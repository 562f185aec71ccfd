// The clips the build synthesises: every one the game plays exists, is short, is heard and does
// not clip.
#include "WavFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace {

TEST(GeneratedClips, EveryGameClipIsShortAudibleAndUnclipped) {
    bb::Engine engine;
    engine.resources().SetRoot(BRAWLBOX_ASSETS_DIR);
    // Muted, as the test needs only clip lengths and file contents, not playback.
    bb::AudioSystem::Install(engine, {.mute = true});
    struct Limit {
        const char* name;
        double maxSeconds;
    };
    // Each clip has its own upper limit in seconds, while the lower limit of 0.05 s is shared.
    for (auto [name, maxSeconds] : {Limit{"Button", 0.2}, Limit{"DiceFire", 1}, Limit{"DiceMove", 0.3},
                                    Limit{"DiceEnd", 1}, Limit{"Fracture", 1.5}, Limit{"EnemyOver", 0.5},
                                    Limit{"GameSuccess", 3}, Limit{"GameOver", 3}, Limit{"Music", 30}}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("Brawlbox/sound/") + name;
        auto clip = engine.resources().Load<bb::AudioClip>(path);
        EXPECT_GE(clip->Length(), 0.05);
        EXPECT_LE(clip->Length(), maxSeconds);
        int rate = 0;
        // Reads the samples straight from the resolved file, so the peak is that of the file
        // itself, before any mixing. The result is empty unless the file is 16-bit PCM.
        const auto samples = audiotest::ReadPcm16(engine.resources().Resolve(path, {".wav"}), &rate);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(rate, 44100);
        const float peak = audiotest::Peak(samples);
        EXPECT_GT(peak, 0.2f) << "too quiet to hear";
        // Samples are scaled by 1/32768, so 0.99 corresponds to a sample value of about 32440 out
        // of 32767.
        EXPECT_LT(peak, 0.99f) << "at or near full scale: clipping";
    }
}

} // namespace
