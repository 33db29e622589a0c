// Placeholders while the components are being written; each real maker overrides its weak one.
#include "Factories.h"

namespace ff {
__attribute__((weak)) std::unique_ptr<IFFDecoder> MakeDecoder() { return nullptr; }
__attribute__((weak)) std::unique_ptr<IFFEncoder> MakeEncoder(IFFEncoderEvents*) { return nullptr; }
__attribute__((weak)) std::unique_ptr<IFFPlayer> MakePlayer(IFFPlayerEvents*) { return nullptr; }
}  // namespace ff
