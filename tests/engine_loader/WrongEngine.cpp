// Stands in for a broken engine library: one built for another interface version, or one
// without the entry point at all.
#include "FFEngine.h"

#ifdef WRONG_ENGINE_VERSION
extern "C" __attribute__((visibility("default"))) ff::IFFEngine* OrviaEngineEntry(int apiVersion,
                                                                                  std::string* error) {
    if (error)
        *error = "engine interface version 0, program wants " + std::to_string(apiVersion);
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int OrviaSomethingElse() {
    return 0;
}
#endif
