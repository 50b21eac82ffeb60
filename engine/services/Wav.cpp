/*
 * Turns RIFF WAVE bytes into mono float samples. LoadWavFile reads a whole file and hands it to
 * DecodeWav, which walks the chunks, checks the format it found, then converts frame by frame
 * through Sample. Failures leave through Fail, which fills the optional error text and returns
 * false.
 */
#include "engine/services/Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

float Sample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f = 0;
        std::memcpy(&f, p, 4);
        return f != f ? 0.0f : f;  // a NaN would poison the whole mix
    }
    switch (bits) {
        case 8:
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the signed shift back by 8
            // carries the sign down: FF FF FF becomes 0xFFFFFF00, then -1.
            const uint32_t u = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                               static_cast<uint32_t>(p[2]) << 24;
            return static_cast<float>(static_cast<int32_t>(u) >> 8) / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
    }
}

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, AudioClip& out, std::string* error) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a WAV file (no RIFF/WAVE header)");
    int channels = 0, bits = 0, rate = 0, block = 0;
    bool isFloat = false, haveFmt = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        const uint32_t length = U32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition ensures body <= size, so this subtraction cannot wrap, while body +
        // length could where size_t is 32 bits.
        if (length > size - body)
            return Fail(error, "the \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                                   "\" chunk runs past the end of the file (truncated?)");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return Fail(error, "the fmt chunk is too short");
            uint16_t format = U16(data + body);
            channels = U16(data + body + 2);
            rate = static_cast<int>(U32(data + body + 4));
            block = U16(data + body + 12);
            bits = U16(data + body + 14);
            // The sub-format occupies bytes 24 and 25 of the chunk, hence the length of at least
            // 26 before reading it.
            if (format == 0xFFFE && length >= 26) format = U16(data + body + 24);  // extensible: the sub-format
            if (format != 1 && format != 3)
                return Fail(error, "unsupported WAV encoding " + std::to_string(format) + " (PCM or float only)");
            isFloat = format == 3;
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = length;
        }
        // An odd chunk is followed by one padding byte: a length of 5 moves on by 6. Without it
        // the next chunk header would be read one byte early.
        at = body + length + (length & 1);  // chunks are padded to even sizes
    }
    if (!haveFmt) return Fail(error, "no fmt chunk");
    if (!samples) return Fail(error, "no data chunk");
    if (channels < 1 || channels > 2) return Fail(error, std::to_string(channels) + " channels (mono or stereo only)");
    if (rate < 4000 || rate > 192000) return Fail(error, "sample rate " + std::to_string(rate) + " Hz is out of range");
    const bool bitsOk = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) return Fail(error, std::to_string(bits) + "-bit samples are not supported");
    // With the checks above this also makes block at least 1, so the division below is defined and
    // both channel reads stay inside their frame.
    if (block != channels * bits / 8) return Fail(error, "the block size does not fit the sample format");
    // Whole frames only: 10 bytes with a block of 4 give 2 frames, and the last 2 bytes are
    // dropped.
    const size_t frames = sampleBytes / static_cast<size_t>(block);
    if (frames == 0) return Fail(error, "no samples");
    // The first write to out comes after the last check, so a failed decode leaves the caller's
    // clip as it was.
    out.rate = rate;
    out.samples.resize(frames);
    const int width = bits / 8;
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = samples + i * static_cast<size_t>(block);
        float s = Sample(p, bits, isFloat);
        // Stereo is averaged rather than summed, so two full-scale channels still give at most 1.
        if (channels == 2) s = 0.5f * (s + Sample(p + width, bits, isFloat));
        // Float files may hold values beyond full scale; the clamp keeps the range AudioClip
        // promises.
        out.samples[i] = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    }
    return true;
}

bool LoadWavFile(const std::string& path, AudioClip& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path + ": cannot open the sound file");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!DecodeWav(bytes.data(), bytes.size(), out, &why)) return Fail(error, path + ": " + why);
    return true;
}

}  // namespace engine
