/*
 * Opens SDL's audio subsystem and the mixer on first demand, shares them among all who ask, and
 * closes them with the last owner. A device that is muted or failed to open is shared in the same
 * way, so callers get an object in every case and must ask IsOpen().
 */
#include "engine/audio/AudioDevice.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace bb {

namespace {
// Weak, so this record does not keep the device open; once the last owner lets go, the next
// Acquire opens a new one.
std::weak_ptr<AudioDevice> gOpenDevice;
}

std::shared_ptr<AudioDevice> AudioDevice::Acquire(const AudioSettings& settings, Log* log) {
    // The settings passed in are ignored here: the first caller's stay in force while its device
    // lives.
    if (auto existing = gOpenDevice.lock()) return existing;
    std::shared_ptr<AudioDevice> device(new AudioDevice());
    device->Open(settings, log);
    gOpenDevice = device;
    return device;
}

void AudioDevice::Open(const AudioSettings& settings, Log* log) {
    if (settings.mute) {
        if (log) log->Info("audio: muted, no sound device opened");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (log) log->Info(std::string("audio: no sound device (") + SDL_GetError() + "), running silent");
        return;
    }
    subsystemStarted_ = true;
    Mix_Init(MIX_INIT_OGG); // WAV needs nothing; OGG support is optional
    // Float stereo, exactly: the mixer converts every clip once at load, and recorded output can be
    // read back without guessing the format.
    if (Mix_OpenAudioDevice(settings.frequency, AUDIO_F32SYS, 2, settings.bufferFrames, nullptr, 0) != 0) {
        if (log) log->Info(std::string("audio: no sound device (") + Mix_GetError() + "), running silent");
        // Undone in reverse order, with the flag cleared so the destructor does not quit the
        // subsystem a second time.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return;
    }
    // Reads back what the mixer really uses, since AudioClip derives lengths from it; 32-bit float
    // stereo gives 32 / 8 * 2 = 8 bytes per frame.
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    frequency_ = freq;
    outputChannels_ = channels;
    bytesPerFrame_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
    open_ = true;
}

AudioDevice::~AudioDevice() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace bb
