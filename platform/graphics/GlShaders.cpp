/*
 * Produces GLSL source text and turns a vertex and a fragment text into a linked GL program. The
 * fixed-function texts are glued together from string pieces, and both fragment texts take in the
 * same alpha test. WrapGameVertexShader edits a given text instead of generating one, and its
 * result suits the fragment text that reads oD0. The text functions make no GL calls; BuildProgram
 * does, through Compile, so it needs a current context. Settings named HX_ are preprocessor
 * switches that the texts test but do not define, which lets one text serve as a general or a
 * specialised build.
 */
#include "platform/graphics/GlShaders.h"

#include <cctype>
#include <vector>

namespace gfx {

namespace {

// On success the caller owns the shader object and must delete it; on failure it is deleted here
// and 0 comes back. The log is written only on failure and may be null.
GLuint Compile(GLenum type, const std::string& source, std::string* log) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    // With null lengths GL reads up to the terminating zero, which c_str() supplies. GL copies the
    // text during this call, so the source need not outlive it.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length is 0 when the driver has no log. The extra zero byte keeps the
        // buffer non-empty and terminated, so building a string from it works even then.
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        if (log) *log = (type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + std::string(text.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Alpha test shared by both fragment programs: the 8-bit alpha against the reference value.
constexpr const char* kAlphaTest = R"(
#ifdef HX_ALPHA_FUNC
const int uAlphaFunc = HX_ALPHA_FUNC;
#else
uniform int uAlphaFunc;   // 0: no test; otherwise the comparison number, 1 never .. 8 always
#endif
uniform float uAlphaRef;  // 0..255
bool AlphaPasses(float alpha) {
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    switch (uAlphaFunc) {
    case 0: return true;
    case 1: return false;
    case 2: return a < uAlphaRef;
    case 3: return a == uAlphaRef;
    case 4: return a <= uAlphaRef;
    case 5: return a > uAlphaRef;
    case 6: return a != uAlphaRef;
    case 7: return a >= uAlphaRef;
    default: return true;
    }
}
)";

}  // namespace

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
    // Stopping at the first failed stage means the log describes one stage and is not overwritten
    // by the next.
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program lets go of it. Doing
    // this before the status check covers the success and the failure path alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, text.data());
        if (log) *log = "link: " + std::string(text.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A build that defines HX_ macros has to insert them after the #version line, because GLSL allows
// only blanks and comments before it. HX_MERGED_WORLD and HX_MERGED_MATERIAL also need HX_MERGED,
// which sizes their arrays and brings in the `draw` index.
std::string FixedVertexSource(bool zToGl) {
    // Screen-space vertices are mapped to clip space by hand: at a width of 640, x = -0.5 gives -1
    // and x = 319.5 gives 0, while y is flipped. The result is multiplied by w so that the later
    // perspective divide restores it and interpolation stays perspective-correct. The pixel offset
    // of the other branch is scaled by w for the same reason. Light directions point away from the
    // light, hence the negation in the dot product.
    std::string s = R"(#version 330 core
layout(location = 0) in vec4 aPosition;  // xyz (w = 1), or screen x, y, z and 1/w
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aTexCoord;

// With HX_MERGED (merged draws: the number of draws one multi-draw holds) each draw's matrices
// (HX_MERGED_WORLD) or material (HX_MERGED_MATERIAL) are at its draw number in arrays;
// otherwise they are single uniforms.
#ifdef HX_MERGED_WORLD
uniform mat4 uWorldViewProjs[HX_MERGED];
uniform mat3 uNormalMatrices[HX_MERGED];
#else
uniform mat4 uWorldViewProj;  // row-vector matrices, uploaded as they are: M * v == v * M(row)
uniform mat3 uNormalMatrix;   // inverse transpose of the world matrix's upper 3 x 3
#endif
#ifdef HX_MERGED_MATERIAL
uniform vec4 uMaterials[3 * HX_MERGED];  // diffuse, ambient and emissive of each draw
#else
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
#endif
uniform vec2 uScreenSize;
uniform vec2 uPixelOffset;    // half a pixel, in clip units: the old device samples pixel centres at integers
// With HX_VERTEX the vertex settings are constants of this build, as the stage's are below.
#ifdef HX_VERTEX
const bool uTransformed = HX_TRANSFORMED;
const bool uLighting = HX_LIGHTING;
const bool uNormalize = HX_NORMALIZE;
const bool uVertexDiffuseMaterial = HX_VERTEX_DIFFUSE;
const bool uVertexAmbientMaterial = HX_VERTEX_AMBIENT;
const bool uHasDiffuse = HX_HAS_DIFFUSE;
const int uLightCount = HX_LIGHT_COUNT;
#else
uniform bool uTransformed;    // XYZRHW vertices
uniform bool uLighting;
uniform bool uNormalize;
uniform bool uVertexDiffuseMaterial;  // the diffuse material comes from the vertex colour
uniform bool uVertexAmbientMaterial;
uniform bool uHasDiffuse;
uniform int uLightCount;
#endif
uniform vec3 uGlobalAmbient;
uniform vec3 uLightDirection[8];  // normalised, world space
uniform vec3 uLightDiffuse[8];
uniform vec3 uLightAmbient[8];

out vec4 vColor;
out vec2 vTexCoord;

void main() {
#ifdef HX_MERGED
    int draw = gl_DrawIDARB;
#endif
#ifdef HX_MERGED_WORLD
    mat4 worldViewProj = uWorldViewProjs[draw];
    mat3 normalMatrix = uNormalMatrices[draw];
#else
    mat4 worldViewProj = uWorldViewProj;
    mat3 normalMatrix = uNormalMatrix;
#endif
#ifdef HX_MERGED_MATERIAL
    vec4 matDiffuse = uMaterials[3 * draw], matAmbient = uMaterials[3 * draw + 1], matEmissive = uMaterials[3 * draw + 2];
#else
    vec4 matDiffuse = uMatDiffuse, matAmbient = uMatAmbient, matEmissive = uMatEmissive;
#endif
    vec4 vertexColor = uHasDiffuse ? aDiffuse : vec4(1.0);
    if (uTransformed) {
        float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = vec2((aPosition.x + 0.5) * 2.0 / uScreenSize.x - 1.0,
                        1.0 - (aPosition.y + 0.5) * 2.0 / uScreenSize.y);
        gl_Position = vec4(ndc * w, aPosition.z * w, w);
        vColor = vertexColor;
    } else {
        gl_Position = worldViewProj * vec4(aPosition.xyz, 1.0);
        gl_Position.xy += uPixelOffset * gl_Position.w;
        if (uLighting) {
            vec3 n = normalMatrix * aNormal;
            if (uNormalize && dot(n, n) > 0.0) n = normalize(n);
            vec4 diffuseMat = uVertexDiffuseMaterial ? vertexColor : matDiffuse;
            vec4 ambientMat = uVertexAmbientMaterial ? vertexColor : matAmbient;
            vec3 ambient = uGlobalAmbient;
            vec3 diffuse = vec3(0.0);
            for (int i = 0; i < uLightCount; ++i) {
                ambient += uLightAmbient[i];
                diffuse += uLightDiffuse[i] * max(0.0, dot(n, -uLightDirection[i]));
            }
            vColor = vec4(matEmissive.rgb + ambientMat.rgb * ambient + diffuseMat.rgb * diffuse, diffuseMat.a);
        } else {
            vColor = vertexColor;
        }
    }
)";
    // This has to follow both branches, since each writes gl_Position, and precede the closing
    // brace in the next piece. With w = 4, z = 0 becomes -4, z = 2 becomes 0 and z = 4 stays 4.
    if (zToGl) s += "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
    // Clamping per vertex makes lighting sums above 1 saturate before they are interpolated, not
    // after.
    s += R"(    vColor = clamp(vColor, 0.0, 1.0);
    vTexCoord = aTexCoord.xy;
}
)";
    return s;
}

// Evaluates one texture stage. As no stage comes before it, the vertex colour stands in as the
// "current" value, which operations outside the switch return unchanged.
std::string FixedFragmentSource() {
    std::string s = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;

uniform sampler2D uTexture;
// With HX_STAGE the stage's operations are constants of this build of the program, so the
// compiler keeps only the path they take; otherwise they are uniforms.
#ifdef HX_STAGE
const bool uHasTexture = HX_HAS_TEXTURE;
const int uColorOp = HX_COLOR_OP;
const int uColorArg1 = HX_COLOR_ARG1;
const int uColorArg2 = HX_COLOR_ARG2;
const int uAlphaOp = HX_ALPHA_OP;
const int uAlphaArg1 = HX_ALPHA_ARG1;
const int uAlphaArg2 = HX_ALPHA_ARG2;
#else
uniform bool uHasTexture;
uniform int uColorOp;   // texture operations of stage 0 with the old numbering
uniform int uColorArg1;
uniform int uColorArg2;
uniform int uAlphaOp;
uniform int uAlphaArg1;
uniform int uAlphaArg2;
#endif
uniform vec4 uTextureFactor;
)";
    // The alpha test sits between the declarations and main: #version must stay first, and GLSL
    // needs AlphaPasses declared before it is called.
    s += kAlphaTest;
    // In Arg the low three bits pick the source, 0x10 inverts it and 0x20 then spreads its alpha,
    // in that order: 0x32 yields 1 - tex.a in all channels. Op may leave 0..1, as 0.2 + 0.1 - 0.5
    // does in case 8; the clamp in main brings the result back before the alpha test.
    s += R"(
vec4 Arg(int a, vec4 tex, vec4 diffuse) {
    int which = a & 7;
    vec4 v = which == 2 ? tex : (which == 3 ? uTextureFactor : diffuse);
    if ((a & 0x10) != 0) v = vec4(1.0) - v;
    if ((a & 0x20) != 0) v = vec4(v.a);
    return v;
}

vec4 Op(int op, vec4 a1, vec4 a2, vec4 current, vec4 tex) {
    switch (op) {
    case 2: return a1;
    case 3: return a2;
    case 4: return a1 * a2;
    case 5: return a1 * a2 * 2.0;
    case 6: return a1 * a2 * 4.0;
    case 7: return a1 + a2;
    case 8: return a1 + a2 - vec4(0.5);
    case 9: return (a1 + a2 - vec4(0.5)) * 2.0;
    case 10: return a1 - a2;
    case 12: return mix(a2, a1, current.a);
    case 13: return mix(a2, a1, tex.a);
    default: return current;
    }
}

void main() {
    vec4 color = vColor;
    // A stage without a texture, or switched off, passes the diffuse colour through.
    if (uHasTexture && uColorOp != 1) {
        vec4 tex = texture(uTexture, vTexCoord);
        vec4 rgb = Op(uColorOp, Arg(uColorArg1, tex, vColor), Arg(uColorArg2, tex, vColor), vColor, tex);
        float alpha = uAlphaOp == 1
            ? vColor.a
            : Op(uAlphaOp, Arg(uAlphaArg1, tex, vColor), Arg(uAlphaArg2, tex, vColor), vColor, tex).a;
        color = clamp(vec4(rgb.rgb, alpha), 0.0, 1.0);
    }
    if (!AlphaPasses(color.a)) discard;
    fragColor = color;
}
)";
    return s;
}

// The input name oD0 must equal the vertex shader's output name, because the two stages are
// matched by name. The clamp is per fragment here, after interpolation.
std::string ShaderPathFragmentSource() {
    std::string s = R"(#version 330 core
in vec4 oD0;
out vec4 fragColor;
)";
    s += kAlphaTest;
    s += R"(
void main() {
    vec4 color = clamp(oD0, 0.0, 1.0);
    if (!AlphaPasses(color.a)) discard;
    fragColor = color;
}
)";
    return s;
}

namespace {

// Finds `void main(` with any spacing, as whole words; returns the position of `void` and the
// length up to and including the parenthesis.
bool FindMain(const std::string& text, size_t* start, size_t* length) {
    // The cast matters because isalnum is undefined for negative char values, which non-ASCII
    // bytes can be.
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t p = text.find("void"); p != std::string::npos; p = text.find("void", p + 1)) {
        // Rejects a longer word ending in "void", such as "avoid".
        if (p > 0 && word(text[p - 1])) continue;
        size_t q = p + 4;
        // At least one blank is required, so "voidmain(" does not match while "void", a line break
        // and "main (" does.
        if (q >= text.size() || !std::isspace(static_cast<unsigned char>(text[q]))) continue;
        while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q]))) ++q;
        // q may equal the text's size here; compare accepts that position and reports a mismatch.
        if (text.compare(q, 4, "main") != 0) continue;
        q += 4;
        while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q]))) ++q;
        // Only blanks may stand between the name and the parenthesis, which rules out names such
        // as mainImage.
        if (q < text.size() && text[q] == '(') {
            *start = p;
            *length = q + 1 - p;
            return true;
        }
    }
    return false;
}

}  // namespace

// Everything around the matched header is kept, so "void main() {" becomes "void hxGameMain() {"
// and a leading #version line stays first. On false *out is left untouched.
bool WrapGameVertexShader(std::string_view source, bool zToGl, std::string* out) {
    const std::string text(source);
    size_t start = 0, length = 0;
    if (!FindMain(text, &start, &length)) return false;
    std::string wrapped = text.substr(0, start);
    wrapped += "void hxGameMain(";
    wrapped += text.substr(start + length);
    // The new main goes after the game's text, so hxGameMain is already defined when called. It
    // must run first, because the offset and depth lines adjust the gl_Position it wrote.
    wrapped += R"(
uniform vec2 hxPixelOffset;
void main() {
    hxGameMain();
    gl_Position.xy += hxPixelOffset * gl_Position.w;
)";
    // The same remapping as in the fixed-function text, so depths from both kinds of program can
    // be compared.
    if (zToGl) wrapped += "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
    wrapped += "}\n";
    *out = std::move(wrapped);
    return true;
}

}  // namespace gfx
