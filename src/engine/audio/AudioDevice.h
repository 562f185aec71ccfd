#pragma once
#include <memory>
#include <string>

namespace bb {

class Log;

struct AudioSettings {
    bool mute = false; // never open a device: every source plays silently
    int frequency = 44100;
    int bufferFrames = 512;
    int effectChannels = 16; // first size of the one-shot pool; it grows when all are busy
    int maxEffectChannels = 256;
    int voiceChannels = 4; // first number of channels kept for sources' own Play (music...)
};

// The sound device and the mixer behind it. The mixer is process-wide, so there is at most one open
// device: Acquire hands out the open one if it exists. Failing to open is not an error: the device
// reports !IsOpen() and everything above it runs silent.
class AudioDevice {
public:
    static std::shared_ptr<AudioDevice> Acquire(const AudioSettings& settings, Log* log);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return open_; }
    // What the device was opened with (meaningful only when open).
    int Frequency() const { return frequency_; }
    int OutputChannels() const { return outputChannels_; }
    int BytesPerFrame() const { return bytesPerFrame_; }
    const std::string& DriverName() const { return driver_; }

private:
    AudioDevice() = default;
    void Open(const AudioSettings& settings, Log* log);

    bool open_ = false;
    bool subsystemStarted_ = false;
    int frequency_ = 0;
    int outputChannels_ = 0;
    int bytesPerFrame_ = 0;
    std::string driver_;
};

} // namespace bb
