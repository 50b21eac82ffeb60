// Sound files: any bytes decoded as a WAV file; a clip that decodes must be usable.
#include <cstdlib>
#include <string>

#include "engine/services/Wav.h"
#include "fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::AudioClip clip;
    std::string error;
    if (!engine::DecodeWav(data, size, clip, &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    // Touch every sample: a decoded clip must own what it claims to hold.
    volatile float sum = 0;
    for (float s : clip.samples) sum = sum + s;
    return 0;
}
