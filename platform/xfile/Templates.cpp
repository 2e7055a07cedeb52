/*
 * Keeps the template descriptions that say how a data object's members are laid out, and finds
 * them by name or GUID. The standard set is itself built by running the .x text lexer and parser
 * over an embedded declaration text, on the first call of Standard(). Other registries start empty
 * and chain to that set through fallback_, so lookups walk from the file's own templates to the
 * shared ones. Nested member types are linked to their templates eagerly for the standard set and
 * on first Resolve for the rest.
 */
#include "platform/xfile/Templates.h"

#include <cstdio>

#include "platform/xfile/Parser.h"
#include "platform/xfile/TextLexer.h"

namespace xfile {

namespace {

// Folds ASCII letters only, independent of locale; other bytes pass through unchanged. Add and
// Find must both fold with this function, or the keys of byLowerName_ would not match.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits from text at *pos.
bool ReadHex(std::string_view text, std::size_t* pos, int digits, uint32_t* value) {
    // Checking the whole width first keeps the loop inside the text. *pos and *value are written
    // only after every digit has been accepted.
    if (*pos + digits > text.size()) return false;
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int h = HexValue(text[*pos + i]);
        if (h < 0) return false;
        // Each digit shifts the earlier ones up four bits: "3D" gives 3, then 3 * 16 + 13 = 61.
        // Eight digits, the most asked for here, exactly fill the 32 bits.
        v = v << 4 | static_cast<uint32_t>(h);
    }
    *pos += digits;
    *value = v;
    return true;
}

bool ReadDash(std::string_view text, std::size_t* pos) {
    if (*pos >= text.size() || text[*pos] != '-') return false;
    ++*pos;
    return true;
}

}  // namespace

// Fills a local Guid and copies it out at the end, so a failed parse leaves *out untouched. The
// helpers advance pos, which makes the order of the calls the grammar itself.
bool Guid::Parse(std::string_view text, Guid* out) {
    Guid g;
    std::size_t pos = 0;
    uint32_t v = 0;
    if (!ReadHex(text, &pos, 8, &g.data1) || !ReadDash(text, &pos)) return false;
    if (!ReadHex(text, &pos, 4, &v) || !ReadDash(text, &pos)) return false;
    g.data2 = static_cast<uint16_t>(v);
    if (!ReadHex(text, &pos, 4, &v) || !ReadDash(text, &pos)) return false;
    g.data3 = static_cast<uint16_t>(v);
    for (int i = 0; i < 8; ++i) {
        // The last 16 digits are split four and twelve, so the dash falls between data4[1] and
        // data4[2].
        if (i == 2 && !ReadDash(text, &pos)) return false;
        if (!ReadHex(text, &pos, 2, &v)) return false;
        g.data4[i] = static_cast<uint8_t>(v);
    }
    // Trailing characters make the text malformed; callers must strip blanks beforehand, as
    // TextLexer does.
    if (pos != text.size()) return false;
    *out = g;
    return true;
}

std::string Guid::ToString() const {
    // The text takes 36 characters plus the terminator. Digits come out in lower case, which Parse
    // accepts as well as upper case.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", data1, data2, data3,
                  data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buffer;
}

uint32_t PrimitiveSize(Primitive type) {
    switch (type) {
        case Primitive::Word:
        case Primitive::Sword: return 2;
        case Primitive::Char:
        case Primitive::Uchar: return 1;
        case Primitive::Double: return 8;
        // A nested template has no size of its own here; it follows from that template's members.
        case Primitive::None: return 0;
        // Covers Dword, Sdword, Float and String; a new enumerator of another width needs its own
        // case.
        default: return 4;
    }
}

Primitive PrimitiveFromName(std::string_view name) {
    struct Entry {
        const char* name;
        Primitive type;
    };
    static constexpr Entry kEntries[] = {
        {"WORD", Primitive::Word},      {"DWORD", Primitive::Dword},  {"FLOAT", Primitive::Float},
        {"DOUBLE", Primitive::Double},  {"CHAR", Primitive::Char},    {"UCHAR", Primitive::Uchar},
        {"BYTE", Primitive::Uchar},     {"SWORD", Primitive::Sword},  {"SDWORD", Primitive::Sdword},
        {"STRING", Primitive::String},  {"LPSTR", Primitive::String}, {"CSTRING", Primitive::String},
        {"UNICODE", Primitive::String},
    };
    for (const Entry& e : kEntries) {
        if (EqualsIgnoreCase(name, e.name)) return e.type;
    }
    return Primitive::None;
}

// The first registry created also triggers the building of the standard set.
TemplateRegistry::TemplateRegistry() : fallback_(&Standard()) {}

// Leaves fallback_ null, which ends the lookup chain and keeps this constructor from calling
// Standard() while Standard() is still initializing its static.
TemplateRegistry::TemplateRegistry(StandardTag) {
    TextLexer lexer(StandardTemplateText(), 0);
    Parser<TextLexer> parser(lexer, *this);
    parser.ParseTemplatesOnly();
    // Resolve every nested type now: the standard set is shared and never changes afterwards.
    for (const Template& t : templates_) {
        for (const TemplateMember& m : t.members) {
            // Works on a const member because typeTemplate is mutable. With the pointer set here,
            // Resolve has nothing to write into the shared set later. FindLocal matches case
            // exactly, so the embedded text must spell nested names as they are declared.
            if (m.type == Primitive::None) m.typeTemplate = FindLocal(m.typeName);
        }
    }
}

const TemplateRegistry& TemplateRegistry::Standard() {
    static const TemplateRegistry registry{StandardTag{}};
    return registry;
}

const Template* TemplateRegistry::Add(Template tmpl) {
    // A deque keeps its elements in place when it grows at the end, so pointers held by the maps,
    // by members and by callers stay valid. A template replaced by name also stays stored, for
    // those who already point to it.
    const Template* added = &templates_.emplace_back(std::move(tmpl));
    byName_[added->name] = added;
    // Names differing only in case share this key and the latest wins, while byName_ still tells
    // them apart.
    byLowerName_[Lower(added->name)] = added;
    return added;
}

const Template* TemplateRegistry::FindLocal(std::string_view name) const {
    if (auto it = byName_.find(std::string(name)); it != byName_.end()) return it->second;
    return nullptr;
}

// The exact pass covers the whole chain before case is ignored. If a file declares "mesh",
// Find("Mesh") gives the standard template, but Find("MESH") gives the file's.
const Template* TemplateRegistry::Find(std::string_view name) const {
    for (const TemplateRegistry* r = this; r; r = r->fallback_) {
        if (const Template* t = r->FindLocal(name)) return t;
    }
    // Some exporters spell standard names in another case ("TextureFileName").
    const std::string lower = Lower(name);
    for (const TemplateRegistry* r = this; r; r = r->fallback_) {
        if (auto it = r->byLowerName_.find(lower); it != r->byLowerName_.end()) return it->second;
    }
    return nullptr;
}

const Template* TemplateRegistry::FindByGuid(const Guid& guid) const {
    for (const TemplateRegistry* r = this; r; r = r->fallback_) {
        // Newest first, so a later declaration with the same GUID wins, as it does by name.
        for (auto it = r->templates_.rbegin(); it != r->templates_.rend(); ++it) {
            if (it->guid == guid) return &*it;
        }
    }
    return nullptr;
}

const Template* TemplateRegistry::Resolve(const TemplateMember& member) const {
    // A failed lookup stays null and is tried again next time, so a template declared later can
    // still be found. A successful one sticks, even if Add then replaces that name. Primitive
    // members return null without a lookup.
    if (!member.typeTemplate && member.type == Primitive::None) member.typeTemplate = Find(member.typeName);
    return member.typeTemplate;
}

std::string_view StandardTemplateText() {
    // The Retained Mode templates every reader knows, with the skinning templates of later
    // exporters (read so that their objects can be skipped cleanly).
    static constexpr char kText[] = R"(
template Header { <3D82AB43-62DA-11cf-AB39-0020AF71E433>
  WORD major; WORD minor; DWORD flags; }
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
  FLOAT x; FLOAT y; FLOAT z; }
template Coords2d { <F6F23F44-7686-11cf-8F52-0040333594A3>
  FLOAT u; FLOAT v; }
template Quaternion { <10DD46A3-775B-11cf-8F52-0040333594A3>
  FLOAT s; Vector v; }
template Matrix4x4 { <F6F23F45-7686-11cf-8F52-0040333594A3>
  array FLOAT matrix[16]; }
template ColorRGBA { <35FF44E0-6C7C-11cf-8F52-0040333594A3>
  FLOAT red; FLOAT green; FLOAT blue; FLOAT alpha; }
template ColorRGB { <D3E16E81-7835-11cf-8F52-0040333594A3>
  FLOAT red; FLOAT green; FLOAT blue; }
template IndexedColor { <1630B820-7842-11cf-8F52-0040333594A3>
  DWORD index; ColorRGBA indexColor; }
template Boolean { <4885AE61-78E8-11cf-8F52-0040333594A3>
  WORD truefalse; }
template Boolean2d { <4885AE63-78E8-11cf-8F52-0040333594A3>
  Boolean u; Boolean v; }
template MaterialWrap { <4885AE60-78E8-11cf-8F52-0040333594A3>
  Boolean u; Boolean v; }
template TextureFilename { <A42790E1-7810-11cf-8F52-0040333594A3>
  STRING filename; }
template Material { <3D82AB4D-62DA-11cf-AB39-0020AF71E433>
  ColorRGBA faceColor; FLOAT power; ColorRGB specularColor; ColorRGB emissiveColor; [...] }
template MeshFace { <3D82AB5F-62DA-11cf-AB39-0020AF71E433>
  DWORD nFaceVertexIndices; array DWORD faceVertexIndices[nFaceVertexIndices]; }
template MeshFaceWraps { <4885AE62-78E8-11cf-8F52-0040333594A3>
  DWORD nFaceWrapValues; array Boolean2d faceWrapValues[nFaceWrapValues]; }
template MeshTextureCoords { <F6F23F40-7686-11cf-8F52-0040333594A3>
  DWORD nTextureCoords; array Coords2d textureCoords[nTextureCoords]; }
template MeshMaterialList { <F6F23F42-7686-11cf-8F52-0040333594A3>
  DWORD nMaterials; DWORD nFaceIndexes; array DWORD faceIndexes[nFaceIndexes];
  [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>] }
template MeshNormals { <F6F23F43-7686-11cf-8F52-0040333594A3>
  DWORD nNormals; array Vector normals[nNormals];
  DWORD nFaceNormals; array MeshFace faceNormals[nFaceNormals]; }
template MeshVertexColors { <1630B821-7842-11cf-8F52-0040333594A3>
  DWORD nVertexColors; array IndexedColor vertexColors[nVertexColors]; }
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433>
  DWORD nVertices; array Vector vertices[nVertices];
  DWORD nFaces; array MeshFace faces[nFaces]; [...] }
template FrameTransformMatrix { <F6F23F41-7686-11cf-8F52-0040333594A3>
  Matrix4x4 frameMatrix; }
template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433>
  [...] }
template FloatKeys { <10DD46A9-775B-11cf-8F52-0040333594A3>
  DWORD nValues; array FLOAT values[nValues]; }
template TimedFloatKeys { <F406B180-7B3B-11cf-8F52-0040333594A3>
  DWORD time; FloatKeys tfkeys; }
template AnimationKey { <10DD46A8-775B-11cf-8F52-0040333594A3>
  DWORD keyType; DWORD nKeys; array TimedFloatKeys keys[nKeys]; }
template AnimationOptions { <E2BF56C0-840F-11cf-8F52-0040333594A3>
  DWORD openclosed; DWORD positionquality; }
template Animation { <3D82AB4F-62DA-11cf-AB39-0020AF71E433>
  [...] }
template AnimationSet { <3D82AB50-62DA-11cf-AB39-0020AF71E433>
  [Animation <3D82AB4F-62DA-11cf-AB39-0020AF71E433>] }
template XSkinMeshHeader { <3CF169CE-FF7C-44ab-93C0-F78F62D172E2>
  WORD nMaxSkinWeightsPerVertex; WORD nMaxSkinWeightsPerFace; WORD nBones; }
template VertexDuplicationIndices { <B8D65549-D7C9-4995-89CF-53A9A8B031E3>
  DWORD nIndices; DWORD nOriginalVertices; array DWORD indices[nIndices]; }
template SkinWeights { <6F0D123B-BAD2-4167-A0D0-80224F25FABB>
  STRING transformNodeName; DWORD nWeights; array DWORD vertexIndices[nWeights];
  array FLOAT weights[nWeights]; Matrix4x4 matrixOffset; }
template AnimTicksPerSecond { <9E415A43-7BA6-4a73-8743-B73D47E88476>
  DWORD AnimTicksPerSecond; }
)";
    // The length leaves out the terminating NUL. The array is static, so views into it outlive the
    // lexer.
    return {kText, sizeof kText - 1};
}

}  // namespace xfile
