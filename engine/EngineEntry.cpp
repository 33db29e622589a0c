// The shared library's one exported symbol.
#include "src/base/EventGate.h"
#include "src/ComponentMakers.h"
#include "src/codec/EncoderFrameRates.h"
#include "src/base/GuardedComponents.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The library's side of the boundary: each Create method builds a component and hands the caller
// sole ownership through a unique_ptr.
class TEngine final : public ff::IFFEngine {
public:
    // FFmpeg's log level is one setting for the whole process. Setting it here silences its
    // messages before the program can ask for a component.
    TEngine() { av_log_set_level(AV_LOG_QUIET); }
    void SetDispatcher(ff::IEventDispatcher* d) override { ff::SetCurrentDispatcher(d); }
    // Components that cannot be made are null: the program shows what it shows without an engine.
    std::unique_ptr<ff::IFFDecoder> CreateDecoder() override {
        return ff::GuardDecoder(ff::MadeOrNull([] { return ff::MakeDecoder(); }));
    }
    std::unique_ptr<ff::IFFEncoder> CreateEncoder(ff::IFFEncoderEvents* events) override {
        return ff::GuardEncoder(ff::MadeOrNull([events] { return ff::MakeEncoder(events); }));
    }
    std::unique_ptr<ff::IFFPlayer> CreatePlayer(ff::IFFPlayerEvents* events) override {
        return ff::GuardPlayer(ff::MadeOrNull([events] { return ff::MakePlayer(events); }));
    }
    std::unique_ptr<ff::IFFJoiner> CreateJoiner() override { return ff::MakeJoiner(); }
    bool RegisterJoinFormat() override {
        // The registration returns no result, so this method has no failure to report.
        ff::RegisterJoinInput();
        return true;
    }
    std::vector<ff::TFrameRate> SupportedFrameRates(const std::string& encoderName) override {
        return ff::EncoderFrameRates(encoderName);
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ff::IFFEngine* OrviaEngineEntry(int apiVersion,
                                                                                   std::string* error) {
    // The versions must be equal, as both sides rely on the same class layouts. A library at 4
    // asked for 5 answers "engine interface version 4, program wants 5".
    if (apiVersion != ff::kEngineApiVersion) {
        if (error)
            *error = "engine interface version " + std::to_string(ff::kEngineApiVersion) + ", program wants " +
                     std::to_string(apiVersion);
        return nullptr;
    }
    // Built during the first call with a matching version; later calls return the same object,
    // which the caller must not delete.
    static TEngine engine;
    return &engine;
}
