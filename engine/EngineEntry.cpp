// The shared library's one exported symbol.
#include "src/base/EventGate.h"
#include "src/ComponentMakers.h"
#include "src/base/GuardedComponents.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace {

class TEngine final : public ff::IFFEngine {
public:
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
        ff::RegisterJoinInput();
        return true;
    }
    std::vector<ff::TFrameRate> SupportedFrameRates(const std::string& encoderName) override {
        std::vector<ff::TFrameRate> rates;
        const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
        if (!encoder || !encoder->supported_framerates)
            return rates;
        for (const AVRational* rate = encoder->supported_framerates; rate->num != 0; ++rate)
            rates.push_back({rate->num, rate->den});
        return rates;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ff::IFFEngine* OrviaEngineEntry(int apiVersion,
                                                                                   std::string* error) {
    if (apiVersion != ff::kEngineApiVersion) {
        if (error)
            *error = "engine interface version " + std::to_string(ff::kEngineApiVersion) + ", program wants " +
                     std::to_string(apiVersion);
        return nullptr;
    }
    static TEngine engine;
    return &engine;
}
