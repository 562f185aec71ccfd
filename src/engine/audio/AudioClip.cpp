/*
 * Turns a sound file into a clip along one of two paths. With an open device, SDL_mixer decodes
 * the file and converts it to the device's format, and the clip owns the resulting chunk;
 * otherwise SDL's WAV reader only supplies a length and the chunk stays null.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <stdexcept>

namespace bb {

AudioClip::AudioClip(std::string name, double length, Mix_Chunk* chunk, std::shared_ptr<AudioDevice> device)
    : name_(std::move(name)), length_(length), chunk_(chunk), device_(std::move(device)) {}

// The body runs before the members are destroyed, so device_ still keeps the mixer open while the
// chunk is freed.
AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_); // halts any channel still playing it
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::filesystem::path& file, std::shared_ptr<AudioDevice> device) {
    const std::string name = file.stem().string();
    if (device && device->IsOpen()) {
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk) throw std::runtime_error(std::string("cannot decode sound: ") + Mix_GetError());
        // alen counts bytes after conversion, so the device's frame size and rate apply, not the
        // file's: 352800 bytes at 8 bytes per frame and 44100 Hz is 1 second.
        const double length =
            static_cast<double>(chunk->alen) / (static_cast<double>(device->BytesPerFrame()) * device->Frequency());
        return std::make_shared<AudioClip>(name, length, chunk, std::move(device));
    }
    // No mixer to convert into: read the header for the length and check the file is sound at all.
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &bytes)) {
        const double frameBytes = (SDL_AUDIO_BITSIZE(wav.format) / 8.0) * wav.channels;
        const double length = frameBytes > 0 && wav.freq > 0 ? bytes / (frameBytes * wav.freq) : 0.0;
        SDL_FreeWAV(buffer);
        return std::make_shared<AudioClip>(name, length, nullptr, std::move(device));
    }
    // SDL_LoadWAV reads nothing but WAV, so its failure on another extension proves nothing; such
    // a clip gets length 0 instead of an exception.
    if (file.extension() == ".wav") throw std::runtime_error(std::string("cannot decode sound: ") + SDL_GetError());
    return std::make_shared<AudioClip>(name, 0.0, nullptr, std::move(device));
}

} // namespace bb
