/*
 * Drives a whole engine with audio installed over tone files in a temporary folder, and checks
 * clip loading, one-shots, a source's own voice and running without a device. A test picks the SDL
 * driver through the environment before it builds its engine, since the driver is chosen when
 * audio opens. Tests of the actual sound use the disk driver, let the engine go out of scope, then
 * measure the raw file. The others read the system's counters, the source's playing state or the
 * captured log lines.
 */
#include "../support/TempFiles.h"
#include "WavFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace audiotest;

namespace {

class AudioTest : public ::testing::Test {
protected:
    // The two short tones lie far apart in pitch so that each can be measured alone in a mix. The
    // long one outlasts them, so a test can see which clip a voice is playing.
    void SetUp() override {
        WriteTone(root / "sound/Low.wav", 440, 0.30);
        WriteTone(root / "sound/High.wav", 1250, 0.30);
        WriteTone(root / "sound/Long.wav", 330, 1.00);
    }

    // The log sink goes in before the audio system, so a line logged while the device is being
    // opened is caught. It captures the fixture, so the engine must not outlive it; tests hold the
    // engine in a local, which ends first.
    std::unique_ptr<bb::Engine> MakeEngine(bb::AudioSettings settings = {}) {
        auto engine = std::make_unique<bb::Engine>(1);
        engine->resources().SetRoot(root);
        engine->log().SetSink([this](bb::LogLevel, std::string_view line) { logLines.emplace_back(line); });
        bb::AudioSystem::Install(*engine, settings);
        return engine;
    }

    // The dummy driver mixes in real time without hardware; tests that need another say so.
    ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
    testsupport::TempDir temp;
    // Initialised from temp, so it has to stay declared after it.
    const std::filesystem::path root = temp.path;
    std::vector<std::string> logLines;
};

TEST_F(AudioTest, ClipIsDecodedOnceAndMissingClipNamesItsPath) {
    auto engine = MakeEngine();
    auto a = engine->resources().Load<bb::AudioClip>("sound/Low");
    auto b = engine->resources().Load<bb::AudioClip>("sound/Low");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NEAR(a->Length(), 0.30, 0.01);
    try {
        engine->resources().Load<bb::AudioClip>("sound/Nothing");
        FAIL() << "missing clip loaded";
    } catch (const bb::ResourceError& e) {
        EXPECT_EQ(e.Path(), "sound/Nothing");
    }
}

TEST_F(AudioTest, NotASoundFileIsAResourceError) {
    std::ofstream(root / "sound/Broken.wav") << "not a wave file";
    // The broken file must be refused with a device and without one, so silent running still has
    // to look inside the file.
    for (bool mute : {false, true}) {
        auto engine = MakeEngine({.mute = mute});
        EXPECT_THROW(engine->resources().Load<bb::AudioClip>("sound/Broken"), bb::ResourceError) << mute;
    }
}

// The mixed output of the disk driver holds both tones played in the same step, and nothing when
// only the other one was played.
TEST_F(AudioTest, DiskOutputHoldsEveryOneShotOfAStep) {
    struct Case {
        bool low, high;
    };
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        const auto out = root / "mixed.raw";
        // Without this, a run that wrote nothing could be judged on the previous case's output.
        std::filesystem::remove(out);
        {
            // Overrides the fixture's dummy driver for this block only. The engine is declared
            // after both variables and so is destroyed before they are restored, and the file is
            // read once the engine is gone.
            ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
            auto engine = MakeEngine();
            auto& audio = *engine->GetSystem<bb::AudioSystem>();
            ASSERT_TRUE(audio.HasDevice());
            auto* obj = engine->CreateObject("Speaker");
            auto& source = obj->AddComponent<bb::AudioSource>();
            auto low = engine->resources().Load<bb::AudioClip>("sound/Low");
            auto high = engine->resources().Load<bb::AudioClip>("sound/High");
            if (c.low) source.PlayOneShot(low);
            if (c.high) source.PlayOneShot(high);
            engine->StepHeadless();
            // Twice the length of a 0.30 s tone, so the whole tone fits even if it starts late in
            // the wait.
            WaitForDiskAudio(out, 0.6);
        }
        const auto mixed = ReadMixedMono(out);
        // One mono sample per stereo frame: 44100 * 3 / 10 = 13230 samples, the length of one
        // tone.
        ASSERT_GT(mixed.size(), 44100u * 3 / 10) << "disk driver wrote too little";
        const double lowLevel = ToneLevel(mixed, 440), highLevel = ToneLevel(mixed, 1250);
        // No tone is written at 2900 Hz, so its level serves as the floor for the other two.
        // Levels are powers: a factor of 100 means ten times the amplitude.
        const double noise = ToneLevel(mixed, 2900);
        EXPECT_EQ(lowLevel > 100 * noise, c.low) << lowLevel << " vs " << noise;
        EXPECT_EQ(highLevel > 100 * noise, c.high) << highLevel << " vs " << noise;
        // Two tones of amplitude 0.4 add up to at most 0.8, so the sum should stay below full
        // scale.
        EXPECT_LT(Peak(mixed), 1.0f);
    }
}

TEST_F(AudioTest, MutedSystemWritesSilence) {
    const auto out = root / "muted.raw";
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
        auto engine = MakeEngine();
        auto& audio = *engine->GetSystem<bb::AudioSystem>();
        // Muted after installing, so the device stays open and goes on writing samples.
        audio.SetMuted(true);
        auto& source = engine->CreateObject("Speaker")->AddComponent<bb::AudioSource>();
        source.PlayOneShot(engine->resources().Load<bb::AudioClip>("sound/Low"));
        engine->StepHeadless();
        WaitForDiskAudio(out, 0.4);
    }
    const auto mixed = ReadMixedMono(out);
    // Peak gives 0 for an empty signal, so the silence check below would pass on a file with no
    // samples.
    ASSERT_FALSE(mixed.empty());
    EXPECT_EQ(Peak(mixed), 0.0f);
}

// More one-shots at once than the pool first holds: the pool grows and all of them sound.
TEST_F(AudioTest, OverlappingOneShotsAllSound) {
    auto engine = MakeEngine({.effectChannels = 4});
    auto& audio = *engine->GetSystem<bb::AudioSystem>();
    ASSERT_TRUE(audio.HasDevice());
    auto& source = engine->CreateObject("Speaker")->AddComponent<bb::AudioSource>();
    auto clip = engine->resources().Load<bb::AudioClip>("sound/Long");
    for (int i = 0; i < 11; ++i)
        source.PlayOneShot(clip);
    // Counted at once, with no step or wait, while the first of the one-second clips is still
    // sounding.
    EXPECT_EQ(audio.EffectsPlaying(), 11);
    EXPECT_GE(audio.EffectChannelCount(), 11);
    EXPECT_EQ(audio.OneShotCount(), 11u);
}

TEST_F(AudioTest, OneShotsAtTheCapReplaceTheOldest) {
    // Five plays against a pool that starts at 2 and may grow to 3: both counts must stop at 3.
    auto engine = MakeEngine({.effectChannels = 2, .maxEffectChannels = 3});
    auto& audio = *engine->GetSystem<bb::AudioSystem>();
    ASSERT_TRUE(audio.HasDevice());
    auto& source = engine->CreateObject("Speaker")->AddComponent<bb::AudioSource>();
    auto clip = engine->resources().Load<bb::AudioClip>("sound/Long");
    for (int i = 0; i < 5; ++i)
        source.PlayOneShot(clip);
    EXPECT_EQ(audio.EffectChannelCount(), 3);
    EXPECT_EQ(audio.EffectsPlaying(), 3);
}

// A source's own Play is one voice: a one-shot does not take it, a second Play restarts it, two
// sources have two voices. Checked with a device and without one (silent running, length-based).
TEST_F(AudioTest, PlayUsesTheSourcesOwnVoice) {
    for (bool mute : {false, true}) {
        SCOPED_TRACE(mute ? "no device" : "device");
        auto engine = MakeEngine({.mute = mute});
        auto* obj = engine->CreateObject("Music");
        auto& music = obj->AddComponent<bb::AudioSource>();
        auto& other = obj->AddComponent<bb::AudioSource>();
        auto shortClip = engine->resources().Load<bb::AudioClip>("sound/Low");
        auto longClip = engine->resources().Load<bb::AudioClip>("sound/Long");
        EXPECT_FALSE(music.IsPlaying());

        music.SetClip(shortClip);
        music.Play();
        other.SetClip(longClip);
        other.Play();
        // The long clip is chosen on purpose: if the one-shot took over the source's own voice,
        // music would still be playing after the 450 ms below.
        music.PlayOneShot(longClip);
        EXPECT_TRUE(music.IsPlaying());
        EXPECT_TRUE(other.IsPlaying());

        // The short clip ends; the long one plays on.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(450);
        // 450 ms falls between the 0.30 s and 1.00 s clips. Sleeping lets a real-time device
        // advance, and stepping advances the silent case.
        while (std::chrono::steady_clock::now() < until) {
            engine->StepHeadless();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(music.IsPlaying());
        EXPECT_TRUE(other.IsPlaying());

        other.Stop();
        EXPECT_FALSE(other.IsPlaying());
        // A looping clip does not end by itself, so only hiding the object can account for the
        // stop below.
        music.SetLoop(true);
        music.Play();
        obj->SetActive(false); // hiding a source stops it
        EXPECT_FALSE(music.IsPlaying());
    }
}

TEST_F(AudioTest, NoDeviceIsOneLogLineAndSilentRunning) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    auto engine = MakeEngine();
    auto& audio = *engine->GetSystem<bb::AudioSystem>();
    EXPECT_FALSE(audio.HasDevice());
    // Stops the test here if nothing was logged, as the next line reads the first entry.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("running silent"), std::string::npos) << logLines[0];

    auto clip = engine->resources().Load<bb::AudioClip>("sound/Low");
    EXPECT_NEAR(clip->Length(), 0.30, 0.01);
    auto& source = engine->CreateObject("Speaker")->AddComponent<bb::AudioSource>();
    source.PlayOneShot(clip);
    source.SetClip(clip);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // The steps run without sleeping, so the 0.30 s clip must end by stepped time and not by the
    // clock.
    for (int i = 0; i < 16; ++i)
        engine->StepHeadless();
    EXPECT_FALSE(source.IsPlaying());
    // Play is not counted as a one-shot, and the one-shot counts even though nothing sounds.
    EXPECT_EQ(audio.OneShotCount(), 1u);
    EXPECT_EQ(logLines.size(), 1u);
}

} // namespace
