#include "ranking/Utf8Limit.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string CutToBytes(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    // Step back over at most three continuation bytes: the cut then falls before the lead byte of
    // the sequence it would have split. Malformed text with longer runs is cut at the limit.
    size_t cut = maxBytes;
    for (int i = 0; i < 3 && cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut])); ++i) {
        --cut;
    }
    if (IsContinuation(static_cast<unsigned char>(text[cut]))) {
        cut = maxBytes;
    }
    return std::string(text.substr(0, cut));
}
