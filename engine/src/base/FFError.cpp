/*
 * Builds error texts by appending just the parts that are given, and turns the exception being
 * handled into a sentence.
 */
#include "FFError.h"

#include <exception>
#include <new>

extern "C" {
#include <libavutil/error.h>
}

namespace ff {

std::string AVErrorText(int errorCode) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(errorCode, text, sizeof text) < 0)
        return "error " + std::to_string(errorCode);
    return text;
}

std::string FFErrorText(const std::string& what, int errorCode, const std::string& fileName,
                        int streamIndex) {
    std::string text = what;
    if (!fileName.empty())
        text += " \"" + fileName + "\"";
    if (streamIndex >= 0)
        text += " (stream " + std::to_string(streamIndex) + ")";
    if (errorCode != 0)
        text += ": " + AVErrorText(errorCode);
    return text;
}

std::string CaughtExceptionText() noexcept {
    // The outer try covers a second failure, when building the text itself runs out of memory; an
    // empty string needs no allocation.
    try {
        try {
            // Rethrows the caller's exception to sort it by type; with none being handled, this
            // would terminate the program.
            throw;
        } catch (const std::bad_alloc&) {
            return "There is not enough memory for this.";
        } catch (const std::exception& e) {
            return std::string("The media engine failed: ") + e.what();
        } catch (...) {
            return "The media engine failed.";
        }
    } catch (...) {
        return {};
    }
}

} // namespace ff
