// The library boundary: the components the program gets are wrapped so that no exception
// (an allocation that fails, a container that cannot grow) leaves the library. A call that
// throws fails the way the interface fails (false, -1, nothing), and LastErrMsg tells why.
#pragma once

#include "FFEngine.h"

#include <memory>

namespace ff {

// Each takes the component it guards; null stays null.
std::unique_ptr<IFFDecoder> GuardDecoder(std::unique_ptr<IFFDecoder> decoder);
std::unique_ptr<IFFEncoder> GuardEncoder(std::unique_ptr<IFFEncoder> encoder);
std::unique_ptr<IFFPlayer> GuardPlayer(std::unique_ptr<IFFPlayer> player);

// Runs `make` and returns what it made, or null when it threw.
template <typename TMake> auto MadeOrNull(TMake make) noexcept -> decltype(make()) {
    try {
        return make();
    } catch (...) {
        return nullptr;
    }
}

} // namespace ff
