#pragma once
#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace bb {

class AudioDevice;

// A decoded sound, converted once to the device's format. Without a device it keeps only its length,
// so sources can still tell whether they are playing.
class AudioClip {
public:
    AudioClip(std::string name, double length, Mix_Chunk* chunk, std::shared_ptr<AudioDevice> device);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Decodes a file; throws std::runtime_error when it cannot. The loader behind
    // Resources::Load<AudioClip>.
    static std::shared_ptr<AudioClip> Decode(const std::filesystem::path& file, std::shared_ptr<AudioDevice> device);

    const std::string& Name() const { return name_; }
    // Seconds; 0 when unknown (a compressed file read with no device open).
    double Length() const { return length_; }
    bool HasSamples() const { return chunk_ != nullptr; }
    Mix_Chunk* Chunk() const { return chunk_; }

private:
    std::string name_;
    double length_;
    Mix_Chunk* chunk_;
    std::shared_ptr<AudioDevice> device_; // the chunk must be freed before the mixer closes
};

} // namespace bb
