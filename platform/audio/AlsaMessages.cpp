#include "platform/audio/AlsaMessages.h"

#include <dlfcn.h>

namespace audio {

namespace {

// snd_lib_error_handler_t and snd_lib_error_set_handler of <alsa/error.h>; a null handler
// restores ALSA's own, which prints to standard error.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

SetErrorHandler SetterOf(void* library) {
    return library != nullptr ? reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))
                              : nullptr;
}

}  // namespace

// SDL loads ALSA's library itself when it starts its ALSA driver; it is only looked up here, so
// that another driver (PulseAudio, PipeWire, dummy) leaves it unloaded.
AlsaMessagesMuted::AlsaMessagesMuted() : library_(dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD)) {
    if (SetErrorHandler set = SetterOf(library_)) set(&Silent);
}

AlsaMessagesMuted::~AlsaMessagesMuted() {
    if (SetErrorHandler set = SetterOf(library_)) set(nullptr);
    if (library_ != nullptr) dlclose(library_);
}

}  // namespace audio
