// Wav: reads the sound files the game ships (RIFF WAVE: 8, 16, 24 or 32-bit PCM, or 32-bit
// float; mono or stereo) into mono float samples. Every malformed file is an error saying
// what is wrong; nothing is read past the end of the bytes given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Decoded sound: mono samples in [-1, 1] at `rate` samples per second.
struct AudioClip {
    int rate = 0;
    std::vector<float> samples;
    double Seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

/// Decodes a WAV file held in memory. False with the reason in *error (without a file name).
bool DecodeWav(const uint8_t* data, size_t size, AudioClip& out, std::string* error);
/// Reads and decodes a WAV file. False with "<path>: <reason>" in *error.
bool LoadWavFile(const std::string& path, AudioClip& out, std::string* error);

}  // namespace engine
