#include "platform/window/OverlayFont.h"

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace wnd {
namespace {

// True when the matched face is the one asked for or at least covers the dialogs' kana and kanji.
bool Acceptable(FcPattern* match) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr &&
        std::strcmp(reinterpret_cast<const char*>(family), "IPAPGothic") == 0)
        return true;
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) != FcResultMatch || charset == nullptr) return false;
    // 名, ス, コ, ア, ＜: kanji, katakana and full-width forms of the dialog texts.
    for (FcChar32 c : {0x540Du, 0x30B9u, 0x30B3u, 0x30A2u, 0xFF1Cu})
        if (!FcCharSetHasChar(charset, c)) return false;
    return true;
}

}  // namespace

std::string FindOverlayFontFile() {
    if (!FcInit()) return {};
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAPGothic"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
        FcChar8* path = nullptr;
        if (Acceptable(match) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace wnd
