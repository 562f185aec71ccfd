#pragma once
// Small helpers shared by the audio tests: writing tone files and reading what the disk driver mixed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

// A 16-bit mono WAV of a sine tone with 5 ms fades (no clicks).
inline void WriteTone(const std::filesystem::path& file, double hz, double seconds, double amplitude = 0.4,
                      int rate = 44100) {
    std::filesystem::create_directories(file.parent_path());
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(frames);
    const double fade = 0.005 * rate;
    for (uint32_t i = 0; i < frames; ++i) {
        double env = std::min({1.0, i / fade, (frames - 1.0 - i) / fade});
        samples[i] = static_cast<int16_t>(std::lround(32767 * amplitude * env * std::sin(2 * M_PI * hz * i / rate)));
    }
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = frames * 2;
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// Interleaved float stereo, as the device is opened.
// The disk driver mixes in real time on its own thread and lags on a loaded machine: waits until
// `seconds` more of 44.1 kHz stereo floats have reached `file` than it held on the call (10 s at most).
inline void WaitForDiskAudio(const std::filesystem::path& file, double seconds) {
    std::error_code ec;
    const auto sizeNow = [&]() -> std::uintmax_t {
        const auto n = std::filesystem::file_size(file, ec);
        return ec ? 0 : n;
    };
    const std::uintmax_t target = sizeNow() + static_cast<std::uintmax_t>(seconds * 44100) * 2 * sizeof(float);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sizeNow() < target && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

inline std::vector<float> ReadMixedMono(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> stereo;
    float pair[2];
    while (in.read(reinterpret_cast<char*>(pair), sizeof pair))
        stereo.push_back(0.5f * (pair[0] + pair[1]));
    return stereo;
}

// Normalised power of one frequency over the signal (Goertzel); ~amplitude^2/4 for a steady sine.
inline double ToneLevel(const std::vector<float>& x, double hz, int rate = 44100) {
    if (x.empty()) return 0;
    const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s = v + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return power / (static_cast<double>(x.size()) * x.size());
}

inline float Peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

// Sets an environment variable for the scope, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace audiotest

namespace audiotest {

// Samples of a 16-bit PCM WAV as floats in [-1, 1] (all channels interleaved); empty if not one.
inline std::vector<float> ReadPcm16(const std::filesystem::path& file, int* rate = nullptr) {
    std::ifstream in(file, std::ios::binary);
    char id[4];
    uint32_t size = 0;
    if (!in.read(id, 4) || std::string(id, 4) != "RIFF") return {};
    in.read(reinterpret_cast<char*>(&size), 4);
    in.read(id, 4);
    uint16_t format = 0, bits = 0;
    uint32_t sampleRate = 0;
    std::vector<float> out;
    while (in.read(id, 4) && in.read(reinterpret_cast<char*>(&size), 4)) {
        const std::string chunk(id, 4);
        std::vector<char> data(size);
        in.read(data.data(), size);
        if (size % 2) in.ignore(1);
        if (chunk == "fmt ") {
            std::memcpy(&format, data.data(), 2);
            std::memcpy(&sampleRate, data.data() + 4, 4);
            std::memcpy(&bits, data.data() + 14, 2);
        } else if (chunk == "data" && format == 1 && bits == 16) {
            for (size_t i = 0; i + 1 < data.size(); i += 2) {
                int16_t v;
                std::memcpy(&v, data.data() + i, 2);
                out.push_back(v / 32768.0f);
            }
        }
    }
    if (rate) *rate = static_cast<int>(sampleRate);
    return out;
}

} // namespace audiotest
