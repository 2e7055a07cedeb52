/*
 * Turns a family name and style into an opened face, then measures and draws single characters
 * from it. Font::Create asks fontconfig for a matching file and Font::Impl opens it with FreeType,
 * noting which styles must be synthesised. Measure and Draw share the face's one glyph slot, and
 * the loaded and rendered marks record what that slot holds. Both take the cell height from the
 * ascent and descent computed at opening, so every character of a font gets the same line height
 * and baseline.
 */
#include "platform/glyphs/GlyphRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace glyphs {

namespace {

struct FaceMatch {
    std::string file;
    int index = 0;
    std::string family;
    std::string style;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// Copies the string, because fontconfig's pointer belongs to the pattern and dies with it. A
// missing property gives an empty string.
std::string PatternString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// A configuration of our own, loaded for the match and destroyed after it, rather than the
// library's process-wide one that is never freed.
struct Config {
    // May be null when loading fails; MatchFace and the destructor both check for that.
    FcConfig* config = FcInitLoadConfigAndFonts();
    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    ~Config() {
        if (config) FcConfigDestroy(config);
    }
};

// fontconfig always answers, falling back to a default face when the family is unknown (its
// alias rules map "Arial" to the metric-compatible Liberation Sans).
std::optional<FaceMatch> MatchFace(FcConfig* config, const std::string& family, bool bold, bool italic) {
    if (!config) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made: the first applies the
    // configuration's rules, such as aliases, and the second fills in properties left unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    FaceMatch face;
    face.file = PatternString(match, FC_FILE);
    face.family = PatternString(match, FC_FAMILY);
    face.style = PatternString(match, FC_STYLE);
    // A property the match lacks leaves the default from FaceMatch in place.
    FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &face.weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &face.slant);
    FcPatternDestroy(match);
    if (face.file.empty()) return std::nullopt;
    return face;
}

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string family;
    std::string style;
    bool embolden = false;
    bool oblique = false;
    int ascent = 0;
    int descent = 0;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so
    // releasing one afterwards would touch freed memory.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Can run twice on one Impl when Create falls back, so it first drops the earlier face and the
    // marks for its slot. A face that opens but cannot be scaled stays in `face` until the next
    // Open or the destructor releases it.
    bool Open(const FaceMatch& match, int pixelHeight, bool bold, bool italic) {
        loaded = -1;
        rendered = false;
        if (face) {
            FT_Done_Face(face);
            face = nullptr;
        }
        if (FT_New_Face(library, match.file.c_str(), match.index, &face) != 0) {
            face = nullptr;
            return false;
        }
        if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return false;
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        family = match.family;
        style = match.style;
        // Styles are synthesised only where the match falls short: bold asked and a regular face
        // found is emboldened, while a demibold or heavier one is left alone.
        embolden = bold && match.weight < FC_WEIGHT_DEMIBOLD;
        oblique = italic && match.slant == FC_SLANT_ROMAN;

        // Line height from the face's Windows ascent and descent where it has them, as the
        // system fonts' text metrics are computed; rounded up so that no glyph is cut.
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // FreeType marks a missing OS/2 table with version 0xFFFF. The em size is a divisor below,
        // so it must not be zero.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0 && face->units_per_EM) {
            const double scale = static_cast<double>(pixelHeight) / face->units_per_EM;
            // An ascent of 1854 units in a 2048-unit em at 16 pixels is 14.48, so 15. The small
            // subtraction keeps floating-point noise from pushing a whole number up by one.
            ascent = static_cast<int>(std::ceil(os2->usWinAscent * scale - 1e-6));
            descent = static_cast<int>(std::ceil(os2->usWinDescent * scale - 1e-6));
        } else {
            // These metrics are in 64ths of a pixel, so adding 63 before the shift rounds up: 912
            // (14.25 pixels) gives 15. The descender is negative below the baseline, hence the
            // sign change.
            ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
            descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
        }
        return true;
    }

    // The character whose outline the glyph slot holds (-1: none), and whether it is rendered.
    mutable int loaded = -1;
    mutable bool rendered = false;

    // Loads the character's outline into the glyph slot with any synthetic style applied. A
    // character measured and then drawn (as a font atlas is built) is loaded and hinted once.
    bool Load(char c) const {
        // The byte is used directly as a Unicode code point, so 0xE9 means U+00E9; the cast keeps
        // bytes above 127 from going negative.
        const int code = static_cast<unsigned char>(c);
        if (loaded == code) return true;
        // Cleared before loading, so that a failure cannot leave the slot marked as holding the
        // previous character.
        loaded = -1;
        rendered = false;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
        // Both change the outline and so must come before Render. Emboldening also widens the
        // advance that Measure reads.
        if (oblique) FT_GlyphSlot_Oblique(face->glyph);
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        loaded = code;
        return true;
    }

    // The loaded character as an 8-bit coverage bitmap.
    bool Render() const {
        if (rendered) return true;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            loaded = -1;  // the slot may be half rendered: load afresh next time
            return false;
        }
        rendered = true;
        return true;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(std::string_view family, int pixelHeight, bool bold, bool italic) {
    if (pixelHeight <= 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        return nullptr;
    }
    const Config config;
    // The second pass asks for a generic family, for when the first match is missing or its file
    // cannot be opened or scaled.
    for (const std::string& name : {std::string(family), std::string("sans-serif")}) {
        const std::optional<FaceMatch> match = MatchFace(config.config, name, bold, italic);
        if (match && impl->Open(*match, pixelHeight, bold, italic))
            return std::unique_ptr<Font>(new Font(std::move(impl)));
    }
    return nullptr;
}

const std::string& Font::Family() const { return impl_->family; }
const std::string& Font::Style() const { return impl_->style; }

CharSize Font::Measure(char c) const {
    CharSize size;
    size.cy = impl_->ascent + impl_->descent;
    // Rounds the advance to the nearest pixel: 608 64ths (9.5 pixels) gives 10. A character that
    // fails to load keeps width 0 but the full line height.
    if (impl_->Load(c)) size.cx = static_cast<int>((impl_->face->glyph->advance.x + 32) >> 6);
    return size;
}

void Font::Draw(Bitmap& bitmap, int x, int y, char c) const {
    const CharSize cell = Measure(c);
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // The sum is made in 64 bits so that a large x cannot overflow before it is clipped to the
    // bitmap.
    const int right = std::min<int64_t>(static_cast<int64_t>(x) + cell.cx, bitmap.width);
    const int bottom = std::min<int64_t>(static_cast<int64_t>(y) + cell.cy, bitmap.height);
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) bitmap.pixels[static_cast<std::size_t>(py) * bitmap.width + px] = 0;

    // Measure has normally loaded the character already, so this returns at once. On failure the
    // cell stays black.
    if (!impl_->Load(c) || !impl_->Render()) return;
    FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& glyph = slot->bitmap;
    if (glyph.pixel_mode != FT_PIXEL_MODE_GRAY || glyph.pitch < 0 || glyph.num_grays != 256) return;
    const int originX = x + slot->bitmap_left;
    // The baseline lies `ascent` rows below y, and bitmap_top counts upwards from it: y 10, ascent
    // 15 and bitmap_top 12 start the glyph at row 13.
    const int originY = y + impl_->ascent - slot->bitmap_top;
    for (unsigned row = 0; row < glyph.rows; ++row) {
        const int py = originY + static_cast<int>(row);
        if (py < top || py >= bottom) continue;
        const unsigned char* src = glyph.buffer + static_cast<std::size_t>(row) * static_cast<unsigned>(glyph.pitch);
        for (unsigned col = 0; col < glyph.width; ++col) {
            const int px = originX + static_cast<int>(col);
            if (px < left || px >= right) continue;
            // Copies the coverage into red, green and blue: 0x80 becomes 0x808080.
            bitmap.pixels[static_cast<std::size_t>(py) * bitmap.width + px] = src[col] * 0x010101u;
        }
    }
}

}  // namespace glyphs
