// The graphics stand-in's executor: replays the recorded commands with OpenGL 3.3 core into an
// off-screen frame, through EGL without any window. Where there is no GPU, Mesa's software renderer
// serves. The colour-combiner stages run in shaders of our own: one general shader that loops over the
// stages, and programs specialised to each combiner set-up met, built once and kept by a cache.
#include "console/graphics_executor.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "console/graphics_shader_cache.h"
#include "console/os.h"

namespace console::gfx::detail {
namespace {

// The combiner stages the executor keeps and the shaders run.
constexpr uint32_t kStages = kMaxTevStages;

// ---- OpenGL entry points, loaded through EGL --------------------------------------------------------------
#define TOLVO_GL_FUNCTIONS(X)                                                     \
    X(PFNGLGETSTRINGPROC, glGetString)                                            \
    X(PFNGLGETERRORPROC, glGetError)                                              \
    X(PFNGLENABLEPROC, glEnable)                                                  \
    X(PFNGLDISABLEPROC, glDisable)                                                \
    X(PFNGLVIEWPORTPROC, glViewport)                                              \
    X(PFNGLSCISSORPROC, glScissor)                                                \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                            \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                            \
    X(PFNGLDEPTHRANGEPROC, glDepthRange)                                          \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                            \
    X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                    \
    X(PFNGLCOLORMASKPROC, glColorMask)                                            \
    X(PFNGLCULLFACEPROC, glCullFace)                                              \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                            \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                          \
    X(PFNGLCLEARDEPTHPROC, glClearDepth)                                          \
    X(PFNGLCLEARPROC, glClear)                                                    \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                          \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                        \
    X(PFNGLFINISHPROC, glFinish)                                                  \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                        \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                  \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                        \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                          \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                    \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                    \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                              \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                              \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                        \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                  \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                      \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                      \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                    \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                      \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                    \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                        \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                              \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                    \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                      \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                        \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                      \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                            \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                          \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                          \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                            \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                          \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv)                                          \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                          \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv)                                          \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                            \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                          \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                              \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                              \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                          \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                          \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                          \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                          \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                        \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)

// Holds one pointer per entry of the list above, each null until SetUpGl fills it. A name added to
// the list is declared here and loaded there, and it also becomes mandatory, since SetUpGl gives
// up on the first entry point it cannot find.
struct GlFunctions {
#define TOLVO_GL_DECLARE(type, name) type name = nullptr;
    TOLVO_GL_FUNCTIONS(TOLVO_GL_DECLARE)
#undef TOLVO_GL_DECLARE
};

// ---- The combiner shader ---------------------------------------------------------------------------------

const char* const kVertexShaderBody = R"(uniform int uNumChans;
uniform int uNumTexGens;
uniform int uTexGenSource[8];
out vec4 vColour0;
out vec4 vColour1;
out vec2 vTexCoord[8];

void main() {
    vec4 view = uPositionMatrix * vec4(aPosition, 1.0);
    vec4 clip = uProjection * view;
    vEyeDepth = -view.z;
    // The console's depth runs from -w at the near plane to 0 at the far plane.
    clip.z = 2.0 * clip.z + clip.w;
    // The viewport is a rectangle of the frame with y from the top; the frame is drawn with y up.
    clip.x = clip.x * (uViewport.z / uFrameSize.x) + clip.w * ((2.0 * uViewport.x + uViewport.z) / uFrameSize.x - 1.0);
    clip.y = clip.y * (uViewport.w / uFrameSize.y) + clip.w * (1.0 - (2.0 * uViewport.y + uViewport.w) / uFrameSize.y);
    gl_Position = clip;
    vec3 normal = ViewNormal();
    vColour0 = uNumChans > 0 ? Channel(0, aColour0, view.xyz, normal) : vec4(0.0);
    vColour1 = uNumChans > 1 ? Channel(1, aColour1, view.xyz, normal) : vec4(0.0);
    for (int index = 0; index < 8; ++index) {
        vTexCoord[index] = index < uNumTexGens ? TexGen(uTexGenSource[index], index) : vec2(0.0);
    }
}
)";

// The version line is kept apart from the body because GLSL wants it first in the source, and
// SetUpGl puts the fog function between the two: main calls ApplyFog, which must be defined before
// it.
const char* const kFragmentShaderHeader = "#version 330 core\n";
// Each stage computes (d ± mix(a, b, c) + bias) * scale for colour and for alpha, and writes the
// results to registers that later stages read. Inputs a, b and c are clamped to 0..1 but d is not,
// so a register can carry values from -4 to 4 into a later stage. The last stage's result is
// clamped and fogged, then its alpha is rounded to a byte (0.5 gives 128) for the two comparisons.
// Samplers are picked by chains of ifs because GLSL 3.30 indexes sampler arrays with constant
// expressions only.
const char* const kFragmentShaderBody = R"(in vec4 vColour0;
in vec4 vColour1;
in vec2 vTexCoord[8];
uniform sampler2D uMaps[8];
uniform int uNumStages;
uniform ivec4 uOrder[16];
uniform ivec4 uColourIn[16];
uniform ivec4 uAlphaIn[16];
uniform ivec4 uColourOp[16];
uniform ivec4 uAlphaOp[16];
uniform ivec2 uOut[16];
uniform vec4 uRegister[4];
uniform vec4 uKonst[4];
uniform ivec2 uKonstSel[16];
uniform ivec2 uSwap[16];
uniform ivec4 uSwapTable[4];
uniform ivec4 uAlphaCompare;
uniform int uAlphaReference1;
uniform ivec3 uIndirect[16];
uniform ivec2 uIndOrder[4];
uniform vec4 uIndMatrix[6];
out vec4 fragColour;

vec4 SampleMap(int map, vec2 uv) {
    if (map == 0) return texture(uMaps[0], uv);
    if (map == 1) return texture(uMaps[1], uv);
    if (map == 2) return texture(uMaps[2], uv);
    if (map == 3) return texture(uMaps[3], uv);
    if (map == 4) return texture(uMaps[4], uv);
    if (map == 5) return texture(uMaps[5], uv);
    if (map == 6) return texture(uMaps[6], uv);
    if (map == 7) return texture(uMaps[7], uv);
    return vec4(1.0);
}

vec2 MapSize(int map) {
    if (map == 0) return vec2(textureSize(uMaps[0], 0));
    if (map == 1) return vec2(textureSize(uMaps[1], 0));
    if (map == 2) return vec2(textureSize(uMaps[2], 0));
    if (map == 3) return vec2(textureSize(uMaps[3], 0));
    if (map == 4) return vec2(textureSize(uMaps[4], 0));
    if (map == 5) return vec2(textureSize(uMaps[5], 0));
    if (map == 6) return vec2(textureSize(uMaps[6], 0));
    if (map == 7) return vec2(textureSize(uMaps[7], 0));
    return vec2(1.0);
}

// A map's texel by its texel coordinates (the indirect lookups address maps that way).
vec4 SampleTexel(int map, vec2 texel) {
    if (map == 0) return texture(uMaps[0], (texel + 0.5) / vec2(textureSize(uMaps[0], 0)));
    if (map == 1) return texture(uMaps[1], (texel + 0.5) / vec2(textureSize(uMaps[1], 0)));
    if (map == 2) return texture(uMaps[2], (texel + 0.5) / vec2(textureSize(uMaps[2], 0)));
    if (map == 3) return texture(uMaps[3], (texel + 0.5) / vec2(textureSize(uMaps[3], 0)));
    if (map == 4) return texture(uMaps[4], (texel + 0.5) / vec2(textureSize(uMaps[4], 0)));
    if (map == 5) return texture(uMaps[5], (texel + 0.5) / vec2(textureSize(uMaps[5], 0)));
    if (map == 6) return texture(uMaps[6], (texel + 0.5) / vec2(textureSize(uMaps[6], 0)));
    if (map == 7) return texture(uMaps[7], (texel + 0.5) / vec2(textureSize(uMaps[7], 0)));
    return vec4(1.0);
}

vec2 TexCoord(int index) {
    if (index == 0) return vTexCoord[0];
    if (index == 1) return vTexCoord[1];
    if (index == 2) return vTexCoord[2];
    if (index == 3) return vTexCoord[3];
    if (index == 4) return vTexCoord[4];
    if (index == 5) return vTexCoord[5];
    if (index == 6) return vTexCoord[6];
    if (index == 7) return vTexCoord[7];
    return vec2(0.0);
}

vec4 Swap(vec4 value, ivec4 table) { return vec4(value[table.x], value[table.y], value[table.z], value[table.w]); }

float Fraction(int selection) { return float(8 - selection) / 8.0; }

vec3 KonstColour(int selection) {
    if (selection <= 7) return vec3(Fraction(selection));
    if (selection <= 11) return uKonst[selection - 8].rgb;
    return vec3(uKonst[(selection - 12) % 4][(selection - 12) / 4]);
}

float KonstAlpha(int selection) {
    if (selection <= 7) return Fraction(selection);
    if (selection <= 11) return uKonst[selection - 8].a;
    return uKonst[(selection - 12) % 4][(selection - 12) / 4];
}

vec3 ColourArg(int id, vec4 reg[4], vec4 tex, vec4 ras, vec3 konst) {
    if (id <= 7) return (id % 2 == 0) ? reg[id / 2].rgb : vec3(reg[id / 2].a);
    if (id == 8) return tex.rgb;
    if (id == 9) return vec3(tex.a);
    if (id == 10) return ras.rgb;
    if (id == 11) return vec3(ras.a);
    if (id == 12) return vec3(1.0);
    if (id == 13) return vec3(0.5);
    if (id == 14) return konst;
    return vec3(0.0);
}

float AlphaArg(int id, vec4 reg[4], vec4 tex, vec4 ras, float konst) {
    if (id <= 3) return reg[id].a;
    if (id == 4) return tex.a;
    if (id == 5) return ras.a;
    if (id == 6) return konst;
    return 0.0;
}

float Bias(int bias) { return bias == 1 ? 0.5 : (bias == 2 ? -0.5 : 0.0); }
float Scale(int scale) { return scale == 1 ? 2.0 : (scale == 2 ? 4.0 : (scale == 3 ? 0.5 : 1.0)); }

bool Compare(int value, int compare, int reference) {
    if (compare == 0) return false;
    if (compare == 1) return value < reference;
    if (compare == 2) return value == reference;
    if (compare == 3) return value <= reference;
    if (compare == 4) return value > reference;
    if (compare == 5) return value != reference;
    if (compare == 6) return value >= reference;
    return true;
}

void main() {
    vec4 reg[4];
    for (int index = 0; index < 4; ++index) reg[index] = uRegister[index];
    vec4 result = reg[0];
    vec2 previousOffset = vec2(0.0);
    for (int stage = 0; stage < uNumStages; ++stage) {
        ivec4 order = uOrder[stage];
        vec4 tex = vec4(1.0);
        if (order.y >= 0 && order.y < 8) {
            ivec3 indirect = uIndirect[stage];
            if (indirect.x >= 0 && indirect.x < 4) {
                // The indirect texel's intensity and alpha bytes, through the matrix, address the map.
                ivec2 source = uIndOrder[indirect.x];
                vec4 offsets = SampleMap(source.y, source.x < 8 ? TexCoord(source.x) : vec2(0.0));
                vec3 bytes = floor(vec3(offsets.r, offsets.a, 0.0) * 255.0 + 0.5);
                if ((indirect.z & 2) != 0) bytes -= vec3(128.0, 128.0, 0.0);
                int m = clamp(indirect.y, 0, 2);
                vec4 row0 = uIndMatrix[m * 2];
                vec4 row1 = uIndMatrix[m * 2 + 1];
                vec2 offset = vec2(dot(row0.xyz, bytes) * row0.w, dot(row1.xyz, bytes) * row1.w);
                if ((indirect.z & 4) != 0) offset += previousOffset;
                previousOffset = offset;
                if ((indirect.z & 1) != 0) {
                    vec2 own = order.x < 8 ? TexCoord(order.x) : vec2(0.0);
                    tex = SampleMap(order.y, own + offset / MapSize(order.y));
                } else {
                    tex = SampleTexel(order.y, offset);
                }
            } else {
                tex = SampleMap(order.y, order.x < 8 ? TexCoord(order.x) : vec2(0.0));
            }
        }
        tex = Swap(tex, uSwapTable[uSwap[stage].y]);
        vec4 ras = order.z == 0 ? vColour0 : (order.z == 1 ? vColour1 : vec4(0.0));
        ras = Swap(ras, uSwapTable[uSwap[stage].x]);
        vec3 konstColour = KonstColour(uKonstSel[stage].x);
        float konstAlpha = KonstAlpha(uKonstSel[stage].y);

        ivec4 ci = uColourIn[stage];
        vec3 a = clamp(ColourArg(ci.x, reg, tex, ras, konstColour), 0.0, 1.0);
        vec3 b = clamp(ColourArg(ci.y, reg, tex, ras, konstColour), 0.0, 1.0);
        vec3 c = clamp(ColourArg(ci.z, reg, tex, ras, konstColour), 0.0, 1.0);
        vec3 d = ColourArg(ci.w, reg, tex, ras, konstColour);
        ivec4 co = uColourOp[stage];
        vec3 colour = (d + (co.x == 1 ? -1.0 : 1.0) * mix(a, b, c) + Bias(co.y)) * Scale(co.z);
        colour = co.w == 1 ? clamp(colour, 0.0, 1.0) : clamp(colour, -4.0, 4.0);

        ivec4 ai = uAlphaIn[stage];
        float aa = clamp(AlphaArg(ai.x, reg, tex, ras, konstAlpha), 0.0, 1.0);
        float ab = clamp(AlphaArg(ai.y, reg, tex, ras, konstAlpha), 0.0, 1.0);
        float ac = clamp(AlphaArg(ai.z, reg, tex, ras, konstAlpha), 0.0, 1.0);
        float ad = AlphaArg(ai.w, reg, tex, ras, konstAlpha);
        ivec4 ao = uAlphaOp[stage];
        float alpha = (ad + (ao.x == 1 ? -1.0 : 1.0) * mix(aa, ab, ac) + Bias(ao.y)) * Scale(ao.z);
        alpha = ao.w == 1 ? clamp(alpha, 0.0, 1.0) : clamp(alpha, -4.0, 4.0);

        reg[uOut[stage].x] = vec4(colour, reg[uOut[stage].x].a);
        reg[uOut[stage].y].a = alpha;
        result = vec4(colour, alpha);
    }
    result = clamp(result, 0.0, 1.0);
    result.rgb = ApplyFog(result.rgb);
    int alpha8 = int(floor(result.a * 255.0 + 0.5));
    bool pass0 = Compare(alpha8, uAlphaCompare.x, uAlphaCompare.y);
    bool pass1 = Compare(alpha8, uAlphaCompare.w, uAlphaReference1);
    bool pass = uAlphaCompare.z == 0 ? (pass0 && pass1)
              : uAlphaCompare.z == 1 ? (pass0 || pass1)
              : uAlphaCompare.z == 2 ? (pass0 != pass1)
              : (pass0 == pass1);
    if (!pass) discard;
    fragColour = result;
}
)";

// ---- The drawing state the commands build up ------------------------------------------------------------

struct StageState {
    // Texture coordinate, texture map and raster colour channel the stage reads. The fourth value
    // only fills out the ivec4 that the general shader takes.
    int32_t order[4] = {0, 0, 0, 0};
    // Ids of the inputs a, b, c and d as ColourArg in the shader knows them: 15 is zero and 8 the
    // texture colour. The default is thus (texture + 0 + 0) * 1, the plain texture.
    int32_t colourIn[4] = {15, 15, 15, 8};
    // Alpha has its own numbering, as in AlphaArg: 7 is zero and 4 the texture's alpha. An id from
    // the colour list means something else here.
    int32_t alphaIn[4] = {7, 7, 7, 4};
    // Operation, bias, scale and clamp. Operation 1 subtracts the mix; bias 1 adds 0.5 and 2 takes
    // 0.5 away; scale 1, 2 and 3 mean 2, 4 and a half; clamp 1 limits to 0..1, anything else to
    // -4..4. With d = 0.25, a mix of 0.5, bias 1 and scale 1 the sum is 1.25, doubled to 2.5, and
    // the clamp makes it 1.
    int32_t colourOp[4] = {0, 0, 0, 1};
    int32_t alphaOp[4] = {0, 0, 0, 1};
    // Registers that receive the colour and the alpha. They are set apart, so one stage can write
    // its colour to one register and its alpha to another, leaving the other half of each
    // untouched.
    int32_t out[2] = {0, 0};
    // Constant selections for colour and alpha. Values 0 to 7 give the fraction (8 - n) / 8, so 0
    // is 1.0 and 6 is 0.25; 8 to 11 take a whole constant; from 12 on one component is taken. For
    // 17, 17 - 12 = 5, and 5 % 4 = 1 with 5 / 4 = 1 picks the green of constant 1.
    int32_t konstSel[2] = {0, 0};
    // Which swap table reorders the raster colour (first) and the texture colour (second).
    int32_t swap[2] = {0, 0};
};

// What one of the eight texture maps has loaded. The GL name is looked up when the map is loaded,
// not when it is drawn with, so deleting a texture has to clear it from here as well.
struct MapState {
    uint32_t texture = 0;  // GL name, 0 when nothing is loaded
    int32_t wrapS = 0;
    int32_t wrapT = 0;
    int32_t minFilter = 1;
    int32_t magFilter = 1;
};

// Everything the state commands have set so far, in the console's own terms. Replay mostly just
// stores into it; Draw, the copies and the clears turn it into OpenGL state when they run.
// Assigning a fresh DrawState is how InitGpu and a stopped executor return to the defaults, so a
// default belongs in the initialisers or the constructor, not in the set-up code.
struct DrawState {
    // Left, top, width and height in frame pixels with y from the top, then the near and far ends
    // of the depth range as fractions.
    float viewport[6] = {0, 0, 640, 480, 0, 1};
    int32_t scissor[4] = {0, 0, 640, 480};
    bool zEnable = true;
    int32_t zCompare = 3;
    bool zWrite = true;
    // Not handed to OpenGL as an offset: Draw turns it into a slice of the depth range.
    float zOffset = 0.0f;
    // Blend type, source factor and destination factor come first; Draw reads these three.
    int32_t blend[4] = {0, 1, 0, 1};
    // First comparison and its reference, how the two results combine (0 and, 1 or, 2 differ,
    // otherwise equal), second comparison and its reference. Comparison 7 lets everything through,
    // so the default discards no pixel.
    int32_t alphaCompare[5] = {7, 0, 0, 7, 0};
    int32_t cull = 0;
    bool colourUpdate = true;
    bool alphaUpdate = true;
    int32_t pixelFormat = 0;
    // Red, green, blue and alpha as bytes, then a 24-bit depth, where 0xFFFFFF is the far end.
    int32_t copyClear[5] = {0, 0, 0, 0, 0xFFFFFF};
    float projection[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Ten slots of three rows by four columns. The fourth row, 0 0 0 1, is added by SetUniforms.
    float positionMatrices[10][3][4] = {};
    int32_t currentMatrix = 0;
    float normalMatrices[10][3][3] = {};
    int32_t numChans = 0;
    // The four controls of the lighting arrays go in pairs: 0 and 1 belong to the first colour
    // channel, 2 and 3 to the second. SetChanCtrl can address one control or a pair.
    int32_t chanLighting[4] = {};
    int32_t chanMaterialSource[4] = {};
    int32_t chanAmbientSource[4] = {};
    int32_t chanLightMask[4] = {};
    int32_t chanDiffuse[4] = {};
    int32_t chanAttn[4] = {2, 2, 2, 2};
    // Lights are stored in fours because they are uploaded as vec4 arrays. LoadLightObj writes
    // three values of each position, direction, angle and distance entry, and all four of the
    // colour.
    float lightPosition[8][4] = {};
    float lightDirection[8][4] = {};
    float lightColour[8][4] = {};
    float lightAngle[8][4] = {};
    float lightDistance[8][4] = {};
    float texMtx[10][3][4] = {};
    // SetTexCoordGen stores -1 for any matrix outside 0 to 9, so what reaches the shader is either
    // -1 or a valid slot.
    int32_t texGenMatrix[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t texGenType[8] = {};
    int32_t fogType = 0;
    float fogRange[2] = {0.0f, 1.0f};
    float fogColour[3] = {};
    // Per stage: indirect stage (-1 none), matrix, mode (bit 0 moves the own coordinate, bit 1 biased bytes,
    // bit 2 adds the previous offset).
    int32_t indirect[kStages][3] = {};
    int32_t indOrder[4][2] = {};
    // Two rows for each of three matrices. The first three values of a row are coefficients and
    // the fourth is the scale, repeated in both rows because the shader multiplies each row's
    // product by its own fourth value.
    float indMatrix[6][4] = {};
    int32_t numIndStages = 0;
    // Left, top, width and height of the region to copy, with y from the top. ClampedCopySource
    // cuts it to the frame before use.
    uint16_t texCopySource[4] = {0, 0, 640, 480};
    int32_t texCopyDst[4] = {640, 480, 0, 0};  // width, height, TexCopyFormat, halving
    float chanMaterial[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    float chanAmbient[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    int32_t numTexGens = 1;
    int32_t texGenSource[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    int32_t numStages = 1;
    StageState stages[kStages];
    // Register 0 is where stages write by default and what the preset modes read as the previous
    // result. These are the values the registers hold when the first stage begins.
    float registers[4][4] = {};
    float konst[4][4] = {};
    // Table 0 leaves a colour as it is; tables 1, 2 and 3 spread red, green or blue over the three
    // colour channels and keep alpha.
    int32_t swapTables[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    MapState maps[8];

    // Sets the defaults that member initialisers cannot express briefly: identity matrices in all
    // slots, a leading coefficient of 1 for the angle and distance of each light, and the stages'
    // own coordinates and maps.
    DrawState() {
        for (auto& matrix : positionMatrices) {
            matrix[0][0] = matrix[1][1] = matrix[2][2] = 1.0f;
        }
        for (auto& matrix : normalMatrices) {
            matrix[0][0] = matrix[1][1] = matrix[2][2] = 1.0f;
        }
        for (auto& matrix : texMtx) {
            matrix[0][0] = matrix[1][1] = matrix[2][2] = 1.0f;
        }
        for (auto& light : lightAngle) {
            light[0] = 1.0f;
        }
        for (auto& light : lightDistance) {
            light[0] = 1.0f;
        }
        for (uint32_t index = 0; index < kStages; ++index) {
            // Stages beyond the eight coordinates and maps read none until told.
            stages[index].order[0] = index < 8 ? static_cast<int32_t>(index) : -1;
            // Stage 3 starts with coordinate 3 and map 3. A map of -1 makes the shader use white
            // for the texture colour.
            stages[index].order[1] = index < 8 ? static_cast<int32_t>(index) : -1;
            // The array's zero initialiser would mean indirect stage 0, so the "none" value has to
            // be written for each stage.
            indirect[index][0] = -1;
        }
    }
};

// LinkProgram fills this from a braced list by position, not by name. A new member must go at the
// same place in both, or the locations after it shift to the wrong uniforms without a compile
// error.
struct Uniforms {
    GLint projection, positionMatrix, viewport, frameSize, numChans, chanLighting, chanMaterialSource, chanMaterial,
        chanAmbient, numTexGens, texGenSource, maps, numStages, order, colourIn, alphaIn, colourOp, alphaOp, out,
        registers, konst, konstSel, swap, swapTable, alphaCompare, alphaReference1;
    GLint normalMatrix, chanAmbientSource, chanLightMask, chanDiffuse, chanAttn, lightPosition, lightDirection,
        lightColour, lightAngle, lightDistance, texMtx, texGenMatrix, texGenType, fogType, fogRange, fogColour,
        indirect, indOrder, indMatrix;
};

// A linked program and where its uniforms are (-1 for those it does not have).
struct Program {
    GLuint name = 0;
    Uniforms uniforms{};
};

// Combiner set-ups that get a program of their own; the rest draw with the general shader.
constexpr uint32_t kMaxSpecialisedPrograms = 512;
// Work that may wait in the queue before the thread is woken for it (a frame's end wakes it anyway).
constexpr size_t kWakeAfterItems = 1024;

// Shared by the threads that call Executor and the one thread that draws. The mutex guards the
// queue, its counters and flags, and slotImages; the OpenGL part needs no lock because only
// ThreadMain and what it calls touch it. Commands go in at the back of the queue in Submit and
// come off the front in ThreadMain, so they are carried out in the order they were recorded.
struct State {
    // Thread and queue
    std::thread thread;
    std::mutex mutex;
    // The drawing thread waits on this one for work or for a stop.
    std::condition_variable wake;
    // Callers of Finish and Throttle wait on this one. They wait for different conditions, so it
    // is signalled with notify_all and each rechecks its own.
    std::condition_variable idle;
    std::deque<ExecItem, MallocAllocator<ExecItem>> queue;
    // True while an item taken off the queue is being carried out. Without it Finish would return
    // when the queue is empty but the last item is still drawing.
    bool busy = false;
    // Copies from their Submit until their picture is in its slot, so the one in progress counts
    // too. Throttle measures by it how far the game is ahead.
    uint32_t queuedCopies = 0;
    bool stopping = false;
    // Set by the first attempt to start, successful or not, and cleared by Stop. After a failed
    // attempt it stays set, so later calls to Start answer false at once and do not try again.
    bool started = false;
    bool running = false;
    // Survives Stop, so that repeated starts do not register the halt step and the exit handler
    // again.
    bool exitStepsAdded = false;
    // running && !stopping, read without the mutex: the recorder asks at every command.
    std::atomic<bool> accepting{false};
    // Specialised programs built so far (tests read it).
    std::atomic<uint32_t> specialisedBuilt{0};

    // Everything below belongs to the executor thread (images are also read under the mutex).
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    GlFunctions gl;
    GLuint framebuffer = 0;
    Program general;
    ShaderCache<Program> programs{kMaxSpecialisedPrograms};
    bool useSpecialised = true;
    // Mirrors what glUseProgram last set, so that Draw can skip needless switches. Code that
    // changes the program in use must update this too.
    GLuint currentProgram = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    DrawState draw;
    std::vector<Vertex, MallocAllocator<Vertex>> expandedQuads;
    // From the recorder's texture id to the GL name. Uploaded textures and frame copies share this
    // one table, so either kind can be loaded into a map.
    std::map<int32_t, GLuint> textures;
    // The last picture copied to each slot: RGBA bytes, top row first, of the whole frame.
    std::map<int32_t, HostBytes> slotImages;
    // The frame as OpenGL returns it, bottom row first. It keeps its storage between copies.
    HostBytes readback;
    HostBytes spareImage;
};

State& S() {
    static State* state = new State;  // never destroyed: the thread may outlive static destruction order
    return *state;
}

// ---- EGL set-up ---------------------------------------------------------------------------------------------

bool TryDisplay(State& state, EGLDisplay display) {
    // On success the context is current on the calling thread, which is why this has to run on the
    // thread that draws. Each failure undoes what was set up so far, so SetUpEgl can go on to the
    // next display.
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return false;
    }
    // With surfaceless contexts a context can be made current without any surface, so the small
    // pbuffer below is needed only where the extension is missing.
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool surfaceless = extensions != nullptr && std::strstr(extensions, "EGL_KHR_surfaceless_context");
    // A surface type of 0 asks for nothing. Leaving the attribute out would not do the same,
    // because its EGL default asks for window support, which a machine without a display may not
    // offer.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Without a matching configuration a surfaceless display goes on with a null one and leaves
    // the verdict to eglCreateContext. The other path has to give up, because its pbuffer needs a
    // configuration.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0) {
        config = nullptr;
        if (!surfaceless) {
            eglTerminate(display);
            return false;
        }
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return false;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        // One pixel is enough: the surface exists only so that the context can be made current.
        // All drawing goes to the framebuffer object that SetUpGl makes.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            eglDestroyContext(display, context);
            eglTerminate(display);
            return false;
        }
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    // Stored only once everything has worked, so a display that failed leaves no handles behind in
    // the state.
    state.display = display;
    state.context = context;
    state.surface = surface;
    return true;
}

// Tries displays from the least demanding on: Mesa's surfaceless platform, then up to eight EGL
// devices one by one, then the default display. The first that yields a current OpenGL 3.3 core
// context wins. A platform that EGL does not know gives EGL_NO_DISPLAY, which TryDisplay turns
// down.
bool SetUpEgl(State& state) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr) {
        if (TryDisplay(state, getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr))) {
            return true;
        }
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        if (queryDevices != nullptr) {
            EGLDeviceEXT devices[8];
            EGLint deviceCount = 0;
            if (queryDevices(8, devices, &deviceCount)) {
                for (EGLint index = 0; index < deviceCount; ++index) {
                    if (TryDisplay(state, getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[index], nullptr))) {
                        return true;
                    }
                }
            }
        }
    }
    return TryDisplay(state, eglGetDisplay(EGL_DEFAULT_DISPLAY));
}

// ---- OpenGL set-up ------------------------------------------------------------------------------------------

GLuint CompileShader(GlFunctions& gl, GLenum kind, const char* source) {
    // Returns 0 on failure, after reporting the compiler's log and deleting the shader, so the
    // caller has nothing of it to free.
    const GLuint shader = gl.glCreateShader(kind);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        // The array is zeroed and the call is offered one byte less than its size, so the text
        // ends with a null whatever is written.
        char log[2048] = {};
        gl.glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        os::Report("Graphics executor: shader does not compile:\n%s\n", log);
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Compiles and links one program, finds its uniforms and points its samplers at their units.
bool LinkProgram(GlFunctions& gl, const char* vertexSource, const char* fragmentSource, Program* program) {
    const GLuint vertexShader = CompileShader(gl, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragmentShader = CompileShader(gl, GL_FRAGMENT_SHADER, fragmentSource);
    if (vertexShader == 0 || fragmentShader == 0) {
        // glDeleteShader ignores 0, so this frees whichever of the two did compile.
        gl.glDeleteShader(vertexShader);
        gl.glDeleteShader(fragmentShader);
        return false;
    }
    const GLuint name = gl.glCreateProgram();
    gl.glAttachShader(name, vertexShader);
    gl.glAttachShader(name, fragmentShader);
    gl.glLinkProgram(name);
    // The program keeps what it needs; the shaders go once it is linked (or not).
    gl.glDeleteShader(vertexShader);
    gl.glDeleteShader(fragmentShader);
    GLint linked = 0;
    gl.glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        gl.glGetProgramInfoLog(name, sizeof log - 1, nullptr, log);
        os::Report("Graphics executor: shader program does not link:\n%s\n", log);
        gl.glDeleteProgram(name);
        return false;
    }
    program->name = name;
    Uniforms& u = program->uniforms;
    auto find = [&](const char* uniform) { return gl.glGetUniformLocation(name, uniform); };
    // The order must follow the members of Uniforms. A uniform the program lacks, or that its
    // compiler dropped as unused, gets -1, and glUniform calls ignore that location; this lets
    // SetUniforms treat general and specialised programs alike.
    u = {find("uProjection"),     find("uPositionMatrix"), find("uViewport"),     find("uFrameSize"),
         find("uNumChans"),       find("uChanLighting"),   find("uChanMaterialSource"), find("uChanMaterial"),
         find("uChanAmbient"),    find("uNumTexGens"),     find("uTexGenSource"), find("uMaps"),
         find("uNumStages"),      find("uOrder"),          find("uColourIn"),     find("uAlphaIn"),
         find("uColourOp"),       find("uAlphaOp"),        find("uOut"),          find("uRegister"),
         find("uKonst"),          find("uKonstSel"),       find("uSwap"),         find("uSwapTable"),
         find("uAlphaCompare"),   find("uAlphaReference1"),
         find("uNormalMatrix"),   find("uChanAmbientSource"), find("uChanLightMask"), find("uChanDiffuse"),
         find("uChanAttn"),       find("uLightPosition"),  find("uLightDirection"), find("uLightColour"),
         find("uLightAngle"),     find("uLightDistance"),  find("uTexMtx"),       find("uTexGenMatrix"),
         find("uTexGenType"),     find("uFogType"),        find("uFogRange"),     find("uFogColour"),
         find("uIndirect"),       find("uIndOrder"),       find("uIndMatrix")};
    // glUniform calls act on the program in use, so the new one has to be current first. It is
    // left so on success, and callers must record it in currentProgram.
    gl.glUseProgram(name);
    const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    if (u.maps >= 0) {
        gl.glUniform1iv(u.maps, 8, units);
    }
    // A specialised program has one sampler per map it reads.
    for (GLint unit = 0; unit < 8; ++unit) {
        char sampler[16];
        std::snprintf(sampler, sizeof sampler, "uMap%d", unit);
        const GLint location = find(sampler);
        if (location >= 0) {
            gl.glUniform1i(location, unit);
        }
    }
    // The frame's size does not change, so it is set once here and not at each draw.
    gl.glUniform2f(u.frameSize, static_cast<float>(kFrameWidth), static_cast<float>(kFrameHeight));
    return true;
}

// Needs the context that SetUpEgl made current. What it binds here (framebuffer, vertex array,
// vertex buffer) stays bound as long as the thread runs, and drawing, reading back and filling the
// buffer rely on that.
bool SetUpGl(State& state) {
    GlFunctions& gl = state.gl;
// eglGetProcAddress works only by name, so each pointer is cast to its own type. One missing entry
// point ends the set-up and names it in the report.
#define TOLVO_GL_LOAD(type, name)                                                      \
    gl.name = reinterpret_cast<type>(eglGetProcAddress(#name));                        \
    if (gl.name == nullptr) {                                                          \
        os::Report("Graphics executor: OpenGL lacks %s\n", #name);                     \
        return false;                                                                  \
    }
    TOLVO_GL_FUNCTIONS(TOLVO_GL_LOAD)
#undef TOLVO_GL_LOAD

    GLuint renderbuffers[2];
    // The frame is a colour and a depth renderbuffer, not textures: it is read back with
    // glReadPixels and never sampled directly. The renderbuffer names are not kept, because they
    // are never changed afterwards and go with the context.
    gl.glGenFramebuffers(1, &state.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
    gl.glGenRenderbuffers(2, renderbuffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFrameWidth, kFrameHeight);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    // 24 bits of depth match the 24-bit clear value that ClearFrame turns into a fraction.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kFrameWidth, kFrameHeight);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        os::Report("Graphics executor: the off-screen frame cannot be made\n");
        return false;
    }

    // The general vertex shader applies the console's viewport itself. In a frame 640 wide, a
    // viewport with left 0 and width 320 scales x by 0.5 and shifts it by 320 / 640 - 1 = -0.5,
    // which lands in the left half. Depth is remapped with 2z + w, so -w stays -w and 0 becomes w,
    // the range OpenGL clips to.
    const HostString generalVertexSource =
        HostString(kCombinerVertexHeader) + kCombinerVertexFunctions + kVertexShaderBody;
    const HostString generalFragmentSource =
        HostString(kFragmentShaderHeader) + kCombinerFogFunction + kFragmentShaderBody;
    if (!LinkProgram(gl, generalVertexSource.c_str(), generalFragmentSource.c_str(), &state.general)) {
        return false;
    }
    // LinkProgram left the general program in use; this records it.
    state.currentProgram = state.general.name;

    gl.glGenVertexArrays(1, &state.vertexArray);
    // The vertex array remembers the layout below together with the buffer it points into. Draw
    // later replaces only the buffer's contents, so the layout is set once.
    gl.glBindVertexArray(state.vertexArray);
    gl.glGenBuffers(1, &state.vertexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
    const GLsizei stride = sizeof(Vertex);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    // The two colours are four bytes each, side by side. Normalised, a byte of 255 reaches the
    // shader as 1.0.
    gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
    gl.glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<void*>(offsetof(Vertex, colour) + 4));
    gl.glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
    gl.glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(Vertex, texCoord) + 2 * sizeof(float)));
    for (GLuint attribute = 0; attribute < 6; ++attribute) {
        gl.glEnableVertexAttribArray(attribute);
    }
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Front faces are the ones wound clockwise on screen. The frame is stored with y up but read back
    // top row first, so the picture is not mirrored: clockwise on screen is clockwise to OpenGL too.
    gl.glFrontFace(GL_CW);
    // Covers the whole frame for good. The console's viewport is worked into the vertex shader
    // instead, so a change of viewport needs no OpenGL call.
    gl.glViewport(0, 0, kFrameWidth, kFrameHeight);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.glClearDepth(1.0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// ---- Replaying commands --------------------------------------------------------------------------------------

GLenum BlendFactorGl(int32_t factor) {
    switch (static_cast<BlendFactor>(factor)) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SourceColour: return GL_SRC_COLOR;
        case BlendFactor::InverseSourceColour: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DestinationColour: return GL_DST_COLOR;
        case BlendFactor::InverseDestinationColour: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
        case BlendFactor::InverseSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DestinationAlpha: return GL_DST_ALPHA;
        case BlendFactor::InverseDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached for numbers outside the enumeration, since the value comes from a command's integer.
    return GL_ONE;
}

GLenum CompareGl(int32_t compare) {
    // Indexed by the console's comparison number, in the same order as Compare in the fragment
    // shader: the default 3 is "less or equal".
    static const GLenum table[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // A number outside 0 to 7 lets everything pass, as Compare in the shader does for numbers
    // above 7.
    return compare >= 0 && compare < 8 ? table[compare] : GL_ALWAYS;
}

GLint WrapGl(int32_t wrap) {
    return wrap == 1 ? GL_REPEAT : (wrap == 2 ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE);
}

// The presets of the combiner, written out as inputs and operations.
void ApplyTevMode(DrawState& draw, int32_t stageIndex, int32_t mode) {
    // Overwrites the stage's inputs, operations and output registers, but not its order, constants
    // or swap tables. Modulate, for example, is a = 0, b = texture, c = raster, d = 0, and mix(0,
    // texture, raster) is texture * raster. Decal mixes from raster to texture by the texture's
    // alpha.
    StageState& stage = draw.stages[stageIndex % kStages];
    auto set = [&](std::initializer_list<int32_t> colour, std::initializer_list<int32_t> alpha) {
        std::copy(colour.begin(), colour.end(), stage.colourIn);
        std::copy(alpha.begin(), alpha.end(), stage.alphaIn);
    };
    // The numbers are the ids that ColourArg and AlphaArg in the shader decode. Colour and alpha
    // ids are separate lists, so the texture's alpha is 9 as a colour input and 4 as an alpha
    // input.
    constexpr int32_t C_PREV = 0, C_TEX = 8, A_TEX_C = 9, C_RAS = 10, C_ONE = 12, C_ZERO = 15;
    constexpr int32_t A_TEX = 4, A_RAS = 5, A_ZERO = 7;
    switch (static_cast<TevMode>(mode)) {
        case TevMode::Modulate: set({C_ZERO, C_TEX, C_RAS, C_ZERO}, {A_ZERO, A_TEX, A_RAS, A_ZERO}); break;
        case TevMode::Decal: set({C_RAS, C_TEX, A_TEX_C, C_ZERO}, {A_ZERO, A_ZERO, A_ZERO, A_RAS}); break;
        case TevMode::Blend: set({C_RAS, C_ONE, C_TEX, C_ZERO}, {A_ZERO, A_TEX, A_RAS, A_ZERO}); break;
        case TevMode::Replace: set({C_ZERO, C_ZERO, C_ZERO, C_TEX}, {A_ZERO, A_ZERO, A_ZERO, A_TEX}); break;
        case TevMode::PassColour:
            set({C_ZERO, C_ZERO, C_ZERO, stageIndex == 0 ? C_RAS : C_PREV},
                {A_ZERO, A_ZERO, A_ZERO, stageIndex == 0 ? A_RAS : 0});
            break;
    }
    // Add, no bias, scale 1, clamp to 0..1.
    const int32_t op[4] = {0, 0, 0, 1};
    std::copy(op, op + 4, stage.colourOp);
    std::copy(op, op + 4, stage.alphaOp);
    // Register 0 is what the next stage reads as the previous result, so stages with presets
    // chain.
    stage.out[0] = stage.out[1] = 0;
}

void SetColour(float out[4], const int32_t* rgba) {
    for (int index = 0; index < 4; ++index) {
        out[index] = static_cast<float>(rgba[index]) / 255.0f;
    }
}

// The combiner set-up of the drawing state, as a specialised program's key. Each field is reduced to
// what the general shader makes of it, so set-ups it draws alike share a key.
CombinerKey KeyOf(const DrawState& d) {
    // Folds values outside a field's range onto its limit, which also keeps them within a byte. A
    // colour input of 40 becomes 15, and both mean zero to the shader.
    auto small = [](int32_t value, int32_t limit) {
        return static_cast<uint8_t>(value < 0 ? limit : std::min(value, limit));
    };
    CombinerKey key;
    // Only what changes the shape of the shader goes into the key. Colours, matrices, lights, fog
    // and alpha references remain uniforms, so changing them between draws does not ask for
    // another program.
    key.numChans = static_cast<uint8_t>(std::clamp(d.numChans, 0, 2));
    for (uint32_t control = 0; control < 4; ++control) {
        key.chanLighting[control] = d.chanLighting[control] == 1 ? 1 : 0;
        key.chanMaterialSource[control] = d.chanMaterialSource[control] == 1 ? 1 : 0;
    }
    key.numTexGens = static_cast<uint8_t>(std::clamp(d.numTexGens, 0, 8));
    // Coordinates past the count are not written to the key, so stale settings there cannot split
    // one set-up into several programs.
    for (uint32_t index = 0; index < key.numTexGens; ++index) {
        // Position, normal, coordinate 0; anything else reads coordinate 1.
        const int32_t source = d.texGenSource[index];
        key.texGenSource[index] = static_cast<uint8_t>(source >= 0 && source <= 2 ? source : 3);
    }
    // At least one stage runs. The same clamp is used for the general shader's uniform and in
    // UsesIndirect, and the three have to agree.
    key.numStages = static_cast<uint8_t>(std::clamp(d.numStages, 1, static_cast<int32_t>(kStages)));
    for (uint32_t index = 0; index < key.numStages; ++index) {
        const StageState& from = d.stages[index];
        CombinerKey::Stage& stage = key.stages[index];
        const int32_t map = from.order[1];
        // A map outside 0 to 7 counts as none, for which the general shader uses white.
        stage.map = map >= 0 && map < 8 ? static_cast<uint8_t>(map) : CombinerKey::kNone;
        // The coordinate matters only to a stage that reads a map.
        const int32_t texCoord = from.order[0];
        stage.texCoord = stage.map != CombinerKey::kNone && texCoord >= 0 && texCoord < 8
                             ? static_cast<uint8_t>(texCoord)
                             : CombinerKey::kNone;
        // Any channel other than 0 and 1 gives a raster colour of zero, so all of them share the
        // number 2.
        stage.colour = from.order[2] == 0 || from.order[2] == 1 ? static_cast<uint8_t>(from.order[2]) : 2;
        for (uint32_t argument = 0; argument < 4; ++argument) {
            stage.colourIn[argument] = small(from.colourIn[argument], 15);
            stage.alphaIn[argument] = small(from.alphaIn[argument], 7);
        }
        stage.colourOp[0] = from.colourOp[0] == 1 ? 1 : 0;
        stage.colourOp[1] = from.colourOp[1] == 1 || from.colourOp[1] == 2 ? static_cast<uint8_t>(from.colourOp[1]) : 0;
        stage.colourOp[2] = from.colourOp[2] >= 1 && from.colourOp[2] <= 3 ? static_cast<uint8_t>(from.colourOp[2]) : 0;
        stage.colourOp[3] = from.colourOp[3] == 1 ? 1 : 0;
        stage.alphaOp[0] = from.alphaOp[0] == 1 ? 1 : 0;
        stage.alphaOp[1] = from.alphaOp[1] == 1 || from.alphaOp[1] == 2 ? static_cast<uint8_t>(from.alphaOp[1]) : 0;
        stage.alphaOp[2] = from.alphaOp[2] >= 1 && from.alphaOp[2] <= 3 ? static_cast<uint8_t>(from.alphaOp[2]) : 0;
        stage.alphaOp[3] = from.alphaOp[3] == 1 ? 1 : 0;
        stage.out[0] = static_cast<uint8_t>(from.out[0] & 3);
        stage.out[1] = static_cast<uint8_t>(from.out[1] & 3);
        // 27 is the last selection that names a component of a constant: (27 - 12) / 4 = 3, the
        // alpha. Everything above it shares 28.
        stage.konstSel[0] = small(from.konstSel[0], 28);
        stage.konstSel[1] = small(from.konstSel[1], 28);
        stage.swap[0] = static_cast<uint8_t>(from.swap[0] & 3);
        stage.swap[1] = static_cast<uint8_t>(from.swap[1] & 3);
    }
    for (uint32_t table = 0; table < 4; ++table) {
        for (uint32_t component = 0; component < 4; ++component) {
            key.swapTables[table][component] = static_cast<uint8_t>(d.swapTables[table][component] & 3);
        }
    }
    // The comparisons and how they combine go into the key; the two reference values do not, as
    // SetUniforms passes them to every program. Fading by a changing reference therefore reuses
    // one program.
    key.alphaCompare[0] = small(d.alphaCompare[0], 7);
    key.alphaCompare[1] = small(d.alphaCompare[2], 3);
    key.alphaCompare[2] = small(d.alphaCompare[3], 7);
    // True when the projection's last row is 0 0 0 1, as for an orthographic one. Such a
    // projection leaves w at 1 for the view positions, whose own w is 1.
    key.affine = d.projection[3][0] == 0.0f && d.projection[3][1] == 0.0f && d.projection[3][2] == 0.0f &&
                         d.projection[3][3] == 1.0f
                     ? 1
                     : 0;
    return key;
}

// The build step ChooseProgram hands to the cache. It runs in the middle of Draw, so it has to
// leave currentProgram matching what OpenGL really has in use, whether it succeeds or fails.
bool BuildSpecialised(State& state, const CombinerKey& key, Program* program) {
    const HostString vertexSource = CombinerVertexSource(key);
    const HostString fragmentSource = CombinerFragmentSource(key);
    if (!LinkProgram(state.gl, vertexSource.c_str(), fragmentSource.c_str(), program)) {
        os::Report("Graphics executor: a combiner set-up draws with the general shader\n");
        // LinkProgram leaves the program in use on success only; put the current one back.
        state.gl.glUseProgram(state.currentProgram);
        return false;
    }
    // Linking made the new program current.
    state.currentProgram = program->name;
    // Relaxed order is enough for a plain count: SpecialisedShaderCount calls Finish first, and
    // the mutex used there provides the ordering.
    state.specialisedBuilt.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The program for the drawing state: the set-up's own, built on first use, or the general shader.
// Indirect lookups are drawn by the general shader only (one full-screen pass a frame uses them).
bool UsesIndirect(const DrawState& d) {
    // Looks only at the stages that will run, and takes ids 0 to 3 as an indirect lookup. It does
    // not look at numIndStages: a stage with an id of 2 while that count is 1 still goes to the
    // general shader, where SetUniforms switches its lookup off.
    for (int32_t stage = 0; stage < std::clamp(d.numStages, 1, static_cast<int32_t>(kStages)); ++stage) {
        if (d.indirect[stage][0] >= 0 && d.indirect[stage][0] < 4) {
            return true;
        }
    }
    return false;
}

// Falls back to the general shader in three cases: specialised programs are switched off, a
// running stage has an indirect lookup, or the cache returns no program. The general shader can
// draw each of these, so a draw is not lost for want of a program.
const Program& ChooseProgram(State& state) {
    if (state.useSpecialised && !UsesIndirect(state.draw)) {
        const Program* found = state.programs.Find(
            KeyOf(state.draw), [&](const CombinerKey& key, Program* program) { return BuildSpecialised(state, key, program); });
        if (found != nullptr) {
            return *found;
        }
    }
    return state.general;
}

// Sets all values again at each draw. Uniforms belong to a program, not to the context, so a
// program just switched to still holds those of its own last draw.
void SetUniforms(State& state, const Program& program) {
    GlFunctions& gl = state.gl;
    const DrawState& d = state.draw;
    const Uniforms& u = program.uniforms;
    float positionMatrix[4][4] = {};
    // Copies the three stored rows and leaves the fourth to be completed. The clamp keeps a
    // current matrix outside 0 to 9 from reading beyond the slots.
    std::memcpy(positionMatrix, d.positionMatrices[std::clamp(d.currentMatrix, 0, 9)], sizeof(float) * 12);
    positionMatrix[3][3] = 1.0f;
    // GL_TRUE asks OpenGL to transpose: the matrices are stored row by row, while GLSL keeps them
    // by column.
    gl.glUniformMatrix4fv(u.projection, 1, GL_TRUE, &d.projection[0][0]);
    gl.glUniformMatrix4fv(u.positionMatrix, 1, GL_TRUE, &positionMatrix[0][0]);
    gl.glUniform4fv(u.viewport, 1, d.viewport);
    gl.glUniform4fv(u.chanMaterial, 2, &d.chanMaterial[0][0]);
    gl.glUniform4fv(u.chanAmbient, 2, &d.chanAmbient[0][0]);
    gl.glUniform4fv(u.registers, 4, &d.registers[0][0]);
    gl.glUniform4fv(u.konst, 4, &d.konst[0][0]);
    const GLint alphaCompare[4] = {d.alphaCompare[0], d.alphaCompare[1], d.alphaCompare[2], d.alphaCompare[3]};
    gl.glUniform4iv(u.alphaCompare, 1, alphaCompare);
    gl.glUniform1i(u.alphaReference1, d.alphaCompare[4]);
    // Lighting channels, lights, texture matrices and fog: uniforms of every program.
    gl.glUniformMatrix3fv(u.normalMatrix, 1, GL_TRUE, &d.normalMatrices[std::clamp(d.currentMatrix, 0, 9)][0][0]);
    gl.glUniform1iv(u.chanLighting, 4, d.chanLighting);
    gl.glUniform1iv(u.chanMaterialSource, 4, d.chanMaterialSource);
    gl.glUniform1iv(u.chanAmbientSource, 4, d.chanAmbientSource);
    gl.glUniform1iv(u.chanLightMask, 4, d.chanLightMask);
    gl.glUniform1iv(u.chanDiffuse, 4, d.chanDiffuse);
    gl.glUniform1iv(u.chanAttn, 4, d.chanAttn);
    gl.glUniform4fv(u.lightPosition, 8, &d.lightPosition[0][0]);
    gl.glUniform4fv(u.lightDirection, 8, &d.lightDirection[0][0]);
    gl.glUniform4fv(u.lightColour, 8, &d.lightColour[0][0]);
    gl.glUniform4fv(u.lightAngle, 8, &d.lightAngle[0][0]);
    gl.glUniform4fv(u.lightDistance, 8, &d.lightDistance[0][0]);
    // Ten matrices of three rows, sent as 30 separate vec4 rows and therefore without any
    // transposing.
    gl.glUniform4fv(u.texMtx, 30, &d.texMtx[0][0][0]);
    gl.glUniform1iv(u.texGenMatrix, 8, d.texGenMatrix);
    gl.glUniform1iv(u.texGenType, 8, d.texGenType);
    gl.glUniform1i(u.fogType, d.fogType);
    gl.glUniform2f(u.fogRange, d.fogRange[0], d.fogRange[1]);
    gl.glUniform3fv(u.fogColour, 1, d.fogColour);
    // A specialised program has its combiner set-up written into its source, so it needs nothing
    // further.
    if (program.name != state.general.name) {
        return;
    }
    // The general shader reads the whole combiner set-up from uniforms.
    gl.glUniform1i(u.numChans, d.numChans);
    gl.glUniform1i(u.numTexGens, d.numTexGens);
    gl.glUniform1iv(u.texGenSource, 8, d.texGenSource);
    int32_t indirect[kStages][3];
    for (uint32_t stage = 0; stage < kStages; ++stage) {
        // A stage's lookup counts only while its indirect stage is among those in use. With
        // numIndStages at 1, id 0 stays on and id 1 is sent as -1, which makes the shader take its
        // direct path.
        const bool on = d.numIndStages > 0 && d.indirect[stage][0] >= 0 && d.indirect[stage][0] < d.numIndStages;
        indirect[stage][0] = on ? d.indirect[stage][0] : -1;
        indirect[stage][1] = d.indirect[stage][1];
        indirect[stage][2] = d.indirect[stage][2];
    }
    gl.glUniform3iv(u.indirect, kStages, &indirect[0][0]);
    gl.glUniform2iv(u.indOrder, 4, &d.indOrder[0][0]);
    gl.glUniform4fv(u.indMatrix, 6, &d.indMatrix[0][0]);
    gl.glUniform1i(u.numStages, std::clamp(d.numStages, 1, static_cast<int32_t>(kStages)));
    // Gathers the fields stage by stage into one array per uniform, since the shader declares one
    // array for each field. Those arrays have 16 elements there, so a change to kStages has to be
    // matched in the shader text.
    int32_t order[kStages][4], colourIn[kStages][4], alphaIn[kStages][4], colourOp[kStages][4], alphaOp[kStages][4],
        out[kStages][2], konstSel[kStages][2], swap[kStages][2];
    for (uint32_t index = 0; index < kStages; ++index) {
        const StageState& stage = d.stages[index];
        std::memcpy(order[index], stage.order, sizeof order[index]);
        // A null map or coordinate reads as white.
        if (order[index][1] == kTexMapNull) {
            order[index][1] = -1;
        }
        if (order[index][2] == kColourNull) {
            order[index][2] = kColourZero;
        }
        std::memcpy(colourIn[index], stage.colourIn, sizeof colourIn[index]);
        std::memcpy(alphaIn[index], stage.alphaIn, sizeof alphaIn[index]);
        std::memcpy(colourOp[index], stage.colourOp, sizeof colourOp[index]);
        std::memcpy(alphaOp[index], stage.alphaOp, sizeof alphaOp[index]);
        std::memcpy(out[index], stage.out, sizeof out[index]);
        std::memcpy(konstSel[index], stage.konstSel, sizeof konstSel[index]);
        std::memcpy(swap[index], stage.swap, sizeof swap[index]);
        // The values index the four swap tables in the shader, so they are kept within 0 to 3.
        // KeyOf applies the same mask.
        for (int32_t& table : swap[index]) {
            table &= 3;
        }
    }
    gl.glUniform4iv(u.order, kStages, &order[0][0]);
    gl.glUniform4iv(u.colourIn, kStages, &colourIn[0][0]);
    gl.glUniform4iv(u.alphaIn, kStages, &alphaIn[0][0]);
    gl.glUniform4iv(u.colourOp, kStages, &colourOp[0][0]);
    gl.glUniform4iv(u.alphaOp, kStages, &alphaOp[0][0]);
    gl.glUniform2iv(u.out, kStages, &out[0][0]);
    gl.glUniform2iv(u.konstSel, kStages, &konstSel[0][0]);
    gl.glUniform2iv(u.swap, kStages, &swap[0][0]);
    gl.glUniform4iv(u.swapTable, 4, &d.swapTables[0][0]);
}

// Brings OpenGL in line with the whole drawing state, then draws. Nothing is assumed from the draw
// before except the bindings made in SetUpGl and the program in currentProgram, so clears and
// copies in between are free to change masks, scissor and texture bindings.
void Draw(State& state, const Command& command) {
    if (command.vertices.empty()) {
        return;
    }
    GlFunctions& gl = state.gl;
    DrawState& d = state.draw;

    // Quads become pairs of triangles.
    const auto primitive = static_cast<Primitive>(command.i[0]);
    GLenum mode = GL_TRIANGLES;
    const Vertex* vertices = command.vertices.data();
    size_t vertexCount = command.vertices.size();
    switch (primitive) {
        case Primitive::Quads: {
            // Into a buffer kept from draw to draw: the executor makes no heap traffic per draw either.
            std::vector<Vertex, MallocAllocator<Vertex>>& expanded = state.expandedQuads;
            expanded.clear();
            // Corners 0 1 2 and 0 2 3 form the two triangles, both wound like the quad, so culling
            // treats them alike. Vertices left over after the last full group of four are dropped:
            // six vertices give one quad.
            for (size_t first = 0; first + 3 < command.vertices.size(); first += 4) {
                for (size_t corner : {0, 1, 2, 0, 2, 3}) {
                    expanded.push_back(command.vertices[first + corner]);
                }
            }
            vertices = expanded.data();
            vertexCount = expanded.size();
            break;
        }
        case Primitive::Triangles: mode = GL_TRIANGLES; break;
        case Primitive::TriangleStrip: mode = GL_TRIANGLE_STRIP; break;
        case Primitive::TriangleFan: mode = GL_TRIANGLE_FAN; break;
        case Primitive::Lines: mode = GL_LINES; break;
        case Primitive::LineStrip: mode = GL_LINE_STRIP; break;
        case Primitive::Points: mode = GL_POINTS; break;
    }
    // Possible for quads with fewer than four vertices, where the expansion yields nothing.
    if (vertexCount == 0) {
        return;
    }

    // Fixed-function state.
    if (d.zEnable) {
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(CompareGl(d.zCompare));
        gl.glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
    } else {
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDepthMask(GL_FALSE);
    }
    // Each step of -0.5 in the depth offset moves what follows into a nearer slice of the depth range.
    // An offset of 1 or more pushes everything to the far end of the range (the sky box).
    if (d.zOffset >= 1.0f) {
        // All depths become 1.0. Under the default "less or equal" such pixels pass where the
        // frame is still at a cleared depth of 1.0 and fail behind anything nearer.
        gl.glDepthRange(1.0, 1.0);
    } else {
        // An offset of 0 is layer 0 and covers depths 0.5 to 1; -0.5 is layer 1 and covers 0.25 to
        // 0.5; -1 is layer 2, from 0.125 to 0.25. The slices do not overlap, so a higher layer
        // lies in front of a lower one whatever the distances within them. The limit of 20 keeps
        // the slices from shrinking without end.
        const int32_t layer = std::max(0, std::min(20, static_cast<int32_t>(std::lround(-d.zOffset / 0.5f))));
        const double sliceFar = std::ldexp(1.0, -layer);
        const double sliceNear = sliceFar * 0.5;
        // The viewport's own near and far fractions apply inside the slice, so 0 and 1 use all of
        // it.
        gl.glDepthRange(sliceNear + d.viewport[4] * (sliceFar - sliceNear),
                        sliceNear + d.viewport[5] * (sliceFar - sliceNear));
    }
    const auto blendType = static_cast<BlendType>(d.blend[0]);
    if (blendType == BlendType::Blend) {
        gl.glEnable(GL_BLEND);
        gl.glBlendEquation(GL_FUNC_ADD);
        gl.glBlendFunc(BlendFactorGl(d.blend[1]), BlendFactorGl(d.blend[2]));
    } else if (blendType == BlendType::Subtract) {
        gl.glEnable(GL_BLEND);
        // Reverse subtraction takes the source from what is already in the frame: destination -
        // source, with both factors one. The factors in the command are not used for this type.
        gl.glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        gl.glBlendFunc(GL_ONE, GL_ONE);
    } else {
        gl.glDisable(GL_BLEND);
    }
    switch (static_cast<CullMode>(d.cull)) {
        case CullMode::None: gl.glDisable(GL_CULL_FACE); break;
        case CullMode::Front: gl.glEnable(GL_CULL_FACE); gl.glCullFace(GL_FRONT); break;
        case CullMode::Back: gl.glEnable(GL_CULL_FACE); gl.glCullFace(GL_BACK); break;
        case CullMode::All: gl.glEnable(GL_CULL_FACE); gl.glCullFace(GL_FRONT_AND_BACK); break;
    }
    // A frame without alpha keeps its alpha at full.
    const bool alphaWrites = d.alphaUpdate && d.pixelFormat == static_cast<int32_t>(PixelFormat::Rgba6Z24);
    gl.glColorMask(d.colourUpdate, d.colourUpdate, d.colourUpdate, alphaWrites);
    gl.glEnable(GL_SCISSOR_TEST);
    // The rectangle is cut to the frame, and a width or height that would turn negative becomes 0,
    // because glScissor raises an error for negative sizes.
    const int32_t left = std::max(0, d.scissor[0]);
    const int32_t top = std::max(0, d.scissor[1]);
    const int32_t width = std::max(0, std::min<int32_t>(d.scissor[2], static_cast<int32_t>(kFrameWidth) - left));
    const int32_t height = std::max(0, std::min<int32_t>(d.scissor[3], static_cast<int32_t>(kFrameHeight) - top));
    // The console counts y from the top and OpenGL from the bottom. In a frame 480 high, top 100
    // with height 50 starts at 480 - 100 - 50 = 330.
    gl.glScissor(left, static_cast<GLint>(kFrameHeight) - top - height, width, height);

    // Textures.
    for (uint32_t map = 0; map < 8; ++map) {
        const MapState& m = d.maps[map];
        gl.glActiveTexture(GL_TEXTURE0 + map);
        // All eight units are bound, including the empty ones, so no texture from an earlier draw
        // or from an upload on unit 0 is left in place.
        gl.glBindTexture(GL_TEXTURE_2D, m.texture);
        if (m.texture != 0) {
            // Wrap and filter settings belong to the texture object in OpenGL but to the map here,
            // so they are applied again at each draw.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapGl(m.wrapS));
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapGl(m.wrapT));
            // Textures have one level, so the console's filters reduce to two: even numbers take
            // the nearest texel, odd ones blend linearly.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m.minFilter % 2 == 0 ? GL_NEAREST : GL_LINEAR);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m.magFilter == 0 ? GL_NEAREST : GL_LINEAR);
        }
    }

    // The program and its uniforms.
    const Program& program = ChooseProgram(state);
    // ChooseProgram may just have built and activated the program, in which case the names already
    // match and no switch is needed.
    if (program.name != state.currentProgram) {
        gl.glUseProgram(program.name);
        state.currentProgram = program.name;
    }
    SetUniforms(state, program);

    // glBufferData copies the vertices before it returns, so the command and the quad buffer may
    // be reused at once. Fresh storage each time also spares the driver from waiting for earlier
    // draws that still read the old one.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(Vertex)), vertices, GL_STREAM_DRAW);
    gl.glDrawArrays(mode, 0, static_cast<GLsizei>(vertexCount));
}

// The copy's clear of the frame (colour and depth to the copy-clear values).
void ClearFrame(State& state) {
    GlFunctions& gl = state.gl;
    const DrawState& d = state.draw;
    const bool hasAlpha = d.pixelFormat == static_cast<int32_t>(PixelFormat::Rgba6Z24);
    // glClear obeys the scissor and the write masks, so a small scissor or a draw without depth
    // writes would leave parts of the frame uncleared. Draw sets all of these again.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDepthMask(GL_TRUE);
    gl.glClearColor(d.copyClear[0] / 255.0f, d.copyClear[1] / 255.0f, d.copyClear[2] / 255.0f,
                    hasAlpha ? d.copyClear[3] / 255.0f : 1.0f);
    // Only the low 24 bits count. 0xFFFFFF divided by 16777215 is exactly 1.0, the far end.
    gl.glClearDepth(static_cast<double>(static_cast<uint32_t>(d.copyClear[4]) & 0xFFFFFFu) / 16777215.0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Reads the whole frame back, turns it the right way up and publishes it under the slot's number.
// The clear comes last, after the pixels have been read.
void CopyToSlot(State& state, int32_t slot, bool clear) {
    GlFunctions& gl = state.gl;
    state.readback.resize(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4);
    // Waits until all drawing before it is done, since the pixels go straight to memory.
    gl.glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, state.readback.data());
    // The picture goes into a spare image that then changes places with the slot's old one, so that
    // a steady run of copies allocates (and clears) no memory.
    HostBytes& image = state.spareImage;
    image.resize(state.readback.size());
    const size_t rowBytes = static_cast<size_t>(kFrameWidth) * 4;
    // The frame is stored bottom row first; images are kept top row first.
    for (uint32_t row = 0; row < kFrameHeight; ++row) {
        std::memcpy(image.data() + row * rowBytes, state.readback.data() + (kFrameHeight - 1 - row) * rowBytes,
                    rowBytes);
    }
    {
        // Held only for the swap; the slow reading and turning happen outside it, so Submit is not
        // held up. Readers under the same mutex see either the old picture or the new one, never a
        // mixture.
        std::lock_guard<std::mutex> lock(state.mutex);
        std::swap(state.slotImages[slot], image);
    }
    if (clear) {
        ClearFrame(state);
    }
}

// The copy source as set, cut to the frame.
struct CopyRegion {
    uint32_t left;
    uint32_t top;
    uint32_t width;
    uint32_t height;
};

// The corner is limited first and the size then to what remains. In a frame 640 wide, left 600
// with width 100 gives a width of 40; a corner outside the frame gives a size of 0, which the copy
// functions treat as nothing to do.
CopyRegion ClampedCopySource(const DrawState& d) {
    CopyRegion region;
    region.left = std::min<uint32_t>(d.texCopySource[0], kFrameWidth);
    region.top = std::min<uint32_t>(d.texCopySource[1], kFrameHeight);
    region.width = std::min<uint32_t>(d.texCopySource[2], kFrameWidth - region.left);
    region.height = std::min<uint32_t>(d.texCopySource[3], kFrameHeight - region.top);
    return region;
}

// A frame copy becomes the texture of its id: RGBA8, one level, made on its first copy.
void UploadCopyTexture(State& state, int32_t textureId, uint32_t width, uint32_t height, const uint8_t* pixels) {
    GlFunctions& gl = state.gl;
    GLuint& texture = state.textures[textureId];
    // The table's new entry starts at 0, which marks the first copy. Later copies keep the GL name
    // and replace its contents, so maps that already hold this texture show the new picture
    // without being loaded again.
    if (texture == 0) {
        gl.glGenTextures(1, &texture);
    }
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels);
    // Declares that there is only level 0, so the texture is complete without smaller levels.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// The frame's depth in the copy region as console depth (0 near, 0xFFFF far), kept as a texture that
// reads like a two-channel 8-bit one: the high byte in alpha, the low byte in the colour channels.
void CopyDepthToTexture(State& state, int32_t textureId) {
    GlFunctions& gl = state.gl;
    const DrawState& d = state.draw;
    const auto [left, top, width, height] = ClampedCopySource(d);
    if (width == 0 || height == 0) {
        return;
    }
    std::vector<float, MallocAllocator<float>> depth(static_cast<size_t>(width) * height);
    // glReadPixels wants the lower edge of the region counted from the bottom, hence the
    // subtraction.
    gl.glReadPixels(static_cast<GLint>(left), static_cast<GLint>(kFrameHeight - top - height),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_DEPTH_COMPONENT, GL_FLOAT,
                    depth.data());
    HostBytes pixels(static_cast<size_t>(width) * height * 4);
    for (uint32_t row = 0; row < height; ++row) {
        // The frame is stored bottom row first; texture rows run from the top.
        const float* source = depth.data() + static_cast<size_t>(height - 1 - row) * width;
        uint8_t* target = pixels.data() + static_cast<size_t>(row) * width * 4;
        for (uint32_t column = 0; column < width; ++column) {
            // Without depth offsets everything lies in the upper half of the depth range.
            const double console = std::clamp((static_cast<double>(source[column]) - 0.5) * 2.0, 0.0, 1.0);
            // A depth of 0.75 is halfway through the upper half: (0.75 - 0.5) * 2 = 0.5, and 0.5 *
            // 65535 rounds to 32768, or 0x8000. Alpha then gets 0x80 and the colours 0x00. Depths
            // below 0.5, drawn with an offset, are clamped to 0, the nearest.
            const auto value = static_cast<uint32_t>(std::lround(console * 65535.0));
            target[column * 4 + 0] = target[column * 4 + 1] = target[column * 4 + 2] = static_cast<uint8_t>(value);
            target[column * 4 + 3] = static_cast<uint8_t>(value >> 8);
        }
    }
    UploadCopyTexture(state, textureId, width, height, pixels.data());
}

// The frame's colours in the copy region, kept as a texture of the copy's size: RGBA, or luminance or
// red read as 8-bit intensity (all four channels the value). With the copy's halving each texel is the
// mean of a 2 x 2 block, rounded.
void CopyColourToTexture(State& state, int32_t textureId) {
    GlFunctions& gl = state.gl;
    const DrawState& d = state.draw;
    const auto [left, top, width, height] = ClampedCopySource(d);
    const uint32_t factor = d.texCopyDst[3] != 0 ? 2 : 1;
    // Whole blocks only: with halving, a region 101 pixels wide gives 50 texels and the last
    // column is left out.
    const uint32_t outWidth = width / factor;
    const uint32_t outHeight = height / factor;
    if (outWidth == 0 || outHeight == 0) {
        return;
    }
    // The region is read at full size and reduced here, so the halving takes the same path as a
    // plain copy, with blocks of one pixel instead of four.
    HostBytes frame(static_cast<size_t>(width) * height * 4);
    gl.glReadPixels(static_cast<GLint>(left), static_cast<GLint>(kFrameHeight - top - height),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                    frame.data());
    const auto format = static_cast<TexCopyFormat>(d.texCopyDst[2]);
    const bool frameHasAlpha = d.pixelFormat == static_cast<int32_t>(PixelFormat::Rgba6Z24);
    const uint32_t samples = factor * factor;
    HostBytes pixels(static_cast<size_t>(outWidth) * outHeight * 4);
    for (uint32_t row = 0; row < outHeight; ++row) {
        for (uint32_t column = 0; column < outWidth; ++column) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (uint32_t dy = 0; dy < factor; ++dy) {
                // The frame is stored bottom row first; texture rows run from the top.
                const uint32_t sourceRow = height - 1 - (row * factor + dy);
                for (uint32_t dx = 0; dx < factor; ++dx) {
                    const uint8_t* p = frame.data() + (static_cast<size_t>(sourceRow) * width + column * factor + dx) * 4;
                    for (int channel = 0; channel < 4; ++channel) {
                        sum[channel] += p[channel];
                    }
                }
            }
            uint8_t mean[4];
            for (int channel = 0; channel < 4; ++channel) {
                // Adding half the count before dividing rounds to nearest: 1, 2, 2 and 2 sum to 7,
                // and (7 + 2) / 4 is 2, where plain division would give 1. For a single sample it
                // adds 0 and changes nothing.
                mean[channel] = static_cast<uint8_t>((sum[channel] + samples / 2) / samples);
            }
            uint8_t* target = pixels.data() + (static_cast<size_t>(row) * outWidth + column) * 4;
            if (format == TexCopyFormat::RGBA8) {
                target[0] = mean[0];
                target[1] = mean[1];
                target[2] = mean[2];
                // A frame format without alpha yields opaque texels, whatever the renderbuffer
                // holds in that channel.
                target[3] = frameHasAlpha ? mean[3] : 255;
            } else {
                // Formats other than RGBA8 and R8 come out as luminance; Z16 does not get here, as
                // Replay sends it to the depth copy. The weights add up to 1, so white stays 255,
                // and pure red gives 0.299 * 255, rounded to 76.
                const uint8_t value =
                    format == TexCopyFormat::R8
                        ? mean[0]
                        : static_cast<uint8_t>(std::lround(0.299 * mean[0] + 0.587 * mean[1] + 0.114 * mean[2]));
                target[0] = target[1] = target[2] = target[3] = value;
            }
        }
    }
    UploadCopyTexture(state, textureId, outWidth, outHeight, pixels.data());
}

void Replay(State& state, const Command& c) {
    // Most commands only store values, which take effect at the next draw. Of the commands handled
    // here, Draw and CopyTex reach OpenGL at once and use the state as it stands at that point in
    // the queue.
    DrawState& d = state.draw;
    switch (c.op) {
        // The processor starts afresh: nothing set for an earlier start-up (fog, combiner, matrices)
        // carries into the next one.
        case Op::InitGpu: d = DrawState(); break;
        case Op::SetViewport: std::copy(c.f, c.f + 6, d.viewport); break;
        case Op::SetScissor: std::copy(c.i, c.i + 4, d.scissor); break;
        case Op::SetZMode:
            d.zEnable = c.i[0] != 0;
            d.zCompare = c.i[1];
            d.zWrite = c.i[2] != 0;
            break;
        case Op::SetZScaleOffset: d.zOffset = c.f[1]; break;
        case Op::SetBlendMode: std::copy(c.i, c.i + 4, d.blend); break;
        case Op::SetAlphaCompare: std::copy(c.i, c.i + 5, d.alphaCompare); break;
        case Op::SetCullMode: d.cull = c.i[0]; break;
        case Op::SetColourUpdate: d.colourUpdate = c.i[0] != 0; break;
        case Op::SetAlphaUpdate: d.alphaUpdate = c.i[0] != 0; break;
        case Op::SetPixelFormat: d.pixelFormat = c.i[0]; break;
        case Op::SetCopyClear: std::copy(c.i, c.i + 5, d.copyClear); break;
        case Op::LoadProjection: std::memcpy(d.projection, c.f, sizeof d.projection); break;
        case Op::LoadPositionMatrix:
            // A slot outside 0 to 9 is ignored, leaving all matrices as they were.
            if (c.i[0] >= 0 && c.i[0] < 10) {
                std::memcpy(d.positionMatrices[c.i[0]], c.f, sizeof(float) * 12);
                // Its linear part turns normals too, until a normal matrix of the slot replaces it.
                for (int row = 0; row < 3; ++row) {
                    for (int column = 0; column < 3; ++column) {
                        // Picks the first three of each row's four values, leaving out the
                        // translation, which must not move a direction. Loading a position matrix
                        // therefore undoes an earlier normal matrix of the same slot, so the
                        // normal matrix has to be loaded second.
                        d.normalMatrices[c.i[0]][row][column] = c.f[row * 4 + column];
                    }
                }
            }
            break;
        case Op::LoadNormalMatrix:
            if (c.i[0] >= 0 && c.i[0] < 10) {
                std::memcpy(d.normalMatrices[c.i[0]], c.f, sizeof(float) * 9);
            }
            break;
        case Op::LoadLightObj: {
            const int32_t light = c.i[0] & 7;
            std::copy(c.f, c.f + 3, d.lightPosition[light]);
            std::copy(c.f + 3, c.f + 6, d.lightDirection[light]);
            SetColour(d.lightColour[light], c.i + 1);
            std::copy(c.f + 6, c.f + 9, d.lightAngle[light]);
            std::copy(c.f + 9, c.f + 12, d.lightDistance[light]);
            break;
        }
        case Op::LoadTexMtx:
            if (c.i[0] >= 0 && c.i[0] < 10) {
                // A two-row matrix brings eight values. Its third row is then set to 0 0 1 0, so
                // nothing of a three-row matrix loaded there before remains.
                const size_t count = c.i[1] == static_cast<int32_t>(TexMtxType::Mtx2x4) ? 8 : 12;
                std::copy(c.f, c.f + count, &d.texMtx[c.i[0]][0][0]);
                if (count == 8) {
                    const float third[4] = {0.0f, 0.0f, 1.0f, 0.0f};
                    std::copy(third, third + 4, d.texMtx[c.i[0]][2]);
                }
            }
            break;
        case Op::SetFog:
            d.fogType = c.i[0];
            d.fogRange[0] = c.f[0];
            d.fogRange[1] = c.f[1];
            for (int component = 0; component < 3; ++component) {
                d.fogColour[component] = static_cast<float>(c.i[1 + component]) / 255.0f;
            }
            break;
        case Op::SetNumIndStages: d.numIndStages = c.i[0]; break;
        case Op::SetIndTexOrder:
            if (c.i[0] >= 0 && c.i[0] < 4) {
                d.indOrder[c.i[0]][0] = c.i[1];
                d.indOrder[c.i[0]][1] = c.i[2];
            }
            break;
        case Op::SetIndTexMtx:
            if (c.i[0] >= 0 && c.i[0] < 3) {
                // The command carries a power of two: an exponent of -1 gives 0.5 and 3 gives 8.
                // ldexp computes it exactly.
                const float scale = std::ldexp(1.0f, c.i[1]);
                for (int row = 0; row < 2; ++row) {
                    std::copy(c.f + row * 3, c.f + row * 3 + 3, d.indMatrix[c.i[0] * 2 + row]);
                    d.indMatrix[c.i[0] * 2 + row][3] = scale;
                }
            }
            break;
        case Op::SetTevIndirect:
            d.indirect[c.i[0] % kStages][0] = c.i[1];
            d.indirect[c.i[0] % kStages][1] = c.i[2];
            // With mode 0 the shader uses the indirect offset alone as the texel address, without
            // the stage's own coordinate.
            d.indirect[c.i[0] % kStages][2] = 0;
            break;
        case Op::SetTevIndirectOffset:
            d.indirect[c.i[0] % kStages][0] = c.i[1];
            d.indirect[c.i[0] % kStages][1] = c.i[2];
            // Bit 0 is always set here, so the offset moves the stage's own coordinate. With the
            // fourth argument set and the fifth zero the mode is 1 | 2 = 3: the bytes are first
            // reduced by 128 and can thus move the coordinate both ways.
            d.indirect[c.i[0] % kStages][2] = 1 | (c.i[3] != 0 ? 2 : 0) | (c.i[4] != 0 ? 4 : 0);
            break;
        // The id alone switches the lookup off; matrix and mode may keep old values, as nothing
        // reads them while it is -1.
        case Op::SetTevDirect: d.indirect[c.i[0] % kStages][0] = -1; break;
        case Op::SetTexCopySrc:
            for (int index = 0; index < 4; ++index) {
                d.texCopySource[index] = static_cast<uint16_t>(c.i[index]);
            }
            break;
        case Op::SetTexCopyDst: std::copy(c.i, c.i + 4, d.texCopyDst); break;
        case Op::CopyTex:
            // Depth needs its own path because it is read as floats and split into two bytes.
            if (d.texCopyDst[2] == static_cast<int32_t>(TexCopyFormat::Z16)) {
                CopyDepthToTexture(state, c.i[8]);
            } else {
                CopyColourToTexture(state, c.i[8]);
            }
            // The clear has to follow the copy, which would otherwise pick up an empty frame.
            if (c.i[0] != 0) {
                ClearFrame(state);
            }
            break;
        case Op::SetCurrentMatrix: d.currentMatrix = c.i[0]; break;
        case Op::SetNumChans: d.numChans = c.i[0]; break;
        case Op::SetChanCtrl: {
            // Channels 4 and 5 set colour and alpha of one colour channel together.
            const int32_t channel = c.i[0];
            // -1 marks no second control, and the range test in the loop skips it. The same test
            // drops channel numbers that name no control at all.
            int32_t controls[2] = {channel, -1};
            if (channel == 4) {
                controls[0] = 0;
                controls[1] = 1;
            } else if (channel == 5) {
                controls[0] = 2;
                controls[1] = 3;
            }
            for (int32_t control : controls) {
                if (control >= 0 && control < 4) {
                    d.chanLighting[control] = c.i[1];
                    d.chanAmbientSource[control] = c.i[2];
                    d.chanMaterialSource[control] = c.i[3];
                    d.chanLightMask[control] = c.i[4];
                    d.chanDiffuse[control] = c.i[5];
                    d.chanAttn[control] = c.i[6];
                }
            }
            break;
        }
        case Op::SetChanAmbColour:
        case Op::SetChanMatColour: {
            // Both commands have the same layout, so only the target array differs.
            float(*target)[4] = c.op == Op::SetChanAmbColour ? d.chanAmbient : d.chanMaterial;
            const int32_t channel = c.i[0];
            // Numbers 0, 1 and 4 all belong to the first colour channel, the rest to the second.
            // All four components are stored whichever number was given.
            const int32_t index = (channel == 0 || channel == 1 || channel == 4) ? 0 : 1;
            SetColour(target[index], c.i + 1);
            break;
        }
        case Op::SetNumTexGens: d.numTexGens = c.i[0]; break;
        case Op::SetTexCoordGen:
            if (c.i[0] >= 0 && c.i[0] < 8) {
                d.texGenSource[c.i[0]] = c.i[1];
                d.texGenMatrix[c.i[0]] = c.i[2] >= 0 && c.i[2] < 10 ? c.i[2] : -1;
                d.texGenType[c.i[0]] = c.i[3];
            }
            break;
        case Op::SetNumTevStages: d.numStages = c.i[0]; break;
        case Op::SetTevOrder: std::copy(c.i + 1, c.i + 4, d.stages[c.i[0] % kStages].order); break;
        case Op::SetTevOp: ApplyTevMode(d, c.i[0], c.i[1]); break;
        case Op::SetTevColourIn: std::copy(c.i + 1, c.i + 5, d.stages[c.i[0] % kStages].colourIn); break;
        case Op::SetTevAlphaIn: std::copy(c.i + 1, c.i + 5, d.stages[c.i[0] % kStages].alphaIn); break;
        case Op::SetTevColourOp:
        case Op::SetTevAlphaOp: {
            StageState& stage = d.stages[c.i[0] % kStages];
            int32_t* op = c.op == Op::SetTevColourOp ? stage.colourOp : stage.alphaOp;
            std::copy(c.i + 1, c.i + 5, op);
            // The destination register comes with the operation, in the slot for colour or for
            // alpha, and is kept within the four registers.
            stage.out[c.op == Op::SetTevColourOp ? 0 : 1] = c.i[5] & 3;
            break;
        }
        case Op::SetTevColour: SetColour(d.registers[c.i[0] & 3], c.i + 1); break;
        case Op::SetTevKColour: SetColour(d.konst[c.i[0] & 3], c.i + 1); break;
        case Op::SetTevKColourSel: d.stages[c.i[0] % kStages].konstSel[0] = c.i[1]; break;
        case Op::SetTevKAlphaSel: d.stages[c.i[0] % kStages].konstSel[1] = c.i[1]; break;
        case Op::SetTevSwapMode:
            d.stages[c.i[0] % kStages].swap[0] = c.i[1];
            d.stages[c.i[0] % kStages].swap[1] = c.i[2];
            break;
        case Op::SetTevSwapModeTable: std::copy(c.i + 1, c.i + 5, d.swapTables[c.i[0] & 3]); break;
        case Op::LoadTexObj: {
            MapState& map = d.maps[c.i[0] & 7];
            auto found = state.textures.find(c.i[8]);
            // An id without a texture loads 0, which leaves the map empty. The lookup happens
            // once, here: a texture made under that id later is not seen until the map is loaded
            // again.
            map.texture = found != state.textures.end() ? found->second : 0;
            map.wrapS = c.i[4];
            map.wrapT = c.i[5];
            map.minFilter = c.i[6];
            map.magFilter = c.i[7];
            break;
        }
        case Op::Draw: Draw(state, c); break;
        default: break;
    }
}

// Carries out one item on the drawing thread, called without the mutex. Cases that touch data
// shared with other threads take the mutex themselves for just that step, so this must not be
// called with it held: std::mutex cannot be locked twice by one thread.
void Carry(State& state, ExecItem& item) {
    GlFunctions& gl = state.gl;
    switch (item.kind) {
        case ExecItem::Kind::Command:
            Replay(state, item.command);
            break;
        case ExecItem::Kind::UploadTexture: {
            GLuint texture = 0;
            gl.glGenTextures(1, &texture);
            gl.glActiveTexture(GL_TEXTURE0);
            gl.glBindTexture(GL_TEXTURE_2D, texture);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, item.width, item.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            item.pixels.data());
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            state.textures[item.textureId] = texture;
            break;
        }
        case ExecItem::Kind::DeleteTexture: {
            auto found = state.textures.find(item.textureId);
            if (found != state.textures.end()) {
                // OpenGL may give a deleted name to the next texture made, so a map that kept it
                // would show an unrelated picture.
                for (MapState& map : state.draw.maps) {
                    if (map.texture == found->second) {
                        map.texture = 0;
                    }
                }
                gl.glDeleteTextures(1, &found->second);
                state.textures.erase(found);
            }
            break;
        }
        case ExecItem::Kind::CopyToSlot: {
            CopyToSlot(state, item.slot, item.clear);
            std::lock_guard<std::mutex> lock(state.mutex);
            // Counted down only after the picture is in its slot, and under the mutex, so a
            // waiting Throttle cannot miss the change.
            --state.queuedCopies;
            state.idle.notify_all();
            break;
        }
        case ExecItem::Kind::ClearFrame:
            if (item.clear) {
                ClearFrame(state);
            }
            break;
        case ExecItem::Kind::UseSpecialisedShaders:
            // The item's clear flag doubles here as the on or off switch. Since it travels through
            // the queue, it takes effect between the draws around it.
            state.useSpecialised = item.clear;
            break;
        case ExecItem::Kind::WritePng: {
            // A copy is taken under the mutex and the file written without it, so slow disks do
            // not hold up Submit. A slot that has no picture yet is skipped without a report.
            HostBytes image;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                auto found = state.slotImages.find(item.slot);
                if (found == state.slotImages.end()) {
                    break;
                }
                image = found->second;
            }
            std::error_code error;
            // An error here is not examined: if the directory is really missing, writing the file
            // fails and is reported.
            std::filesystem::create_directories(std::filesystem::path(item.path).parent_path(), error);
            if (!WritePng(item.path, image.data(), kFrameWidth, kFrameHeight)) {
                os::Report("Graphics executor: cannot write %s\n", item.path.c_str());
            }
            break;
        }
    }
}

// The drawing thread from set-up to tear-down. The promise lives on the stack of Start, which
// returns soon after the value is set, so the pointer must not be used after that.
void ThreadMain(std::promise<bool>* ready) {
    State& state = S();
    const bool ok = SetUpEgl(state) && SetUpGl(state);
    if (ok) {
        os::Report("Graphics executor: drawing with %s\n",
                   reinterpret_cast<const char*>(state.gl.glGetString(GL_RENDERER)));
    } else {
        os::Report("Graphics executor: EGL or OpenGL 3.3 is not available; frames are recorded, not drawn\n");
    }
    ready->set_value(ok);
    if (!ok) {
        return;
    }
    for (;;) {
        ExecItem item;
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            state.busy = false;
            // Reached after the set-up and after each item, with busy just cleared, so this is
            // where a waiting Finish learns that the last item is done.
            state.idle.notify_all();
            state.wake.wait(lock, [&] { return !state.queue.empty() || state.stopping; });
            // A stop ends the loop only once the queue is empty; items already accepted are still
            // carried out.
            if (state.queue.empty()) {
                break;
            }
            // The item is moved out so that it can be carried without the lock while other threads
            // go on queueing.
            item = std::move(state.queue.front());
            state.queue.pop_front();
            state.busy = true;
        }
        Carry(state, item);
    }
    state.gl.glFinish();
    // The context goes with the thread: the driver's own threads end here, while the libraries they use
    // are still whole, not in the middle of the process's exit clean-up.
    eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (state.surface != EGL_NO_SURFACE) {
        eglDestroySurface(state.display, state.surface);
        state.surface = EGL_NO_SURFACE;
    }
    eglDestroyContext(state.display, state.context);
    state.context = EGL_NO_CONTEXT;
    // The display stays initialised: terminating it unloads the driver, whose blocks still in use would
    // then count as lost.
    state.display = EGL_NO_DISPLAY;
    eglReleaseThread();
    // Every GL name went with the context: a later start begins from nothing.
    state.framebuffer = 0;
    // The old names would be meaningless, or belong to something else, in the next context.
    // Specialised programs are dropped from the cache for the same reason and are built again on
    // demand.
    state.general = Program();
    state.programs = ShaderCache<Program>(kMaxSpecialisedPrograms);
    state.useSpecialised = true;
    state.currentProgram = 0;
    state.vertexArray = 0;
    state.vertexBuffer = 0;
    state.draw = DrawState();
    state.textures.clear();
    // The pictures are the one thing cleared here that other threads may read, hence the lock.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.slotImages.clear();
}

}  // namespace

namespace {

// The OpenGL driver's compiler is C++ and relies on operator new's alignment of 16 bytes for its vector
// code; an executable whose operator new gives less would crash inside the driver.
bool OperatorNewIsAlignedForTheDriver() {
    bool aligned = true;
    void* blocks[8];
    // Eight blocks are held at once so that eight different addresses are tested; a single one
    // could be aligned by chance. A failed allocation gives null, which passes the test and may be
    // deleted.
    for (void*& block : blocks) {
        block = ::operator new(24, std::nothrow);
        aligned = aligned && (reinterpret_cast<uintptr_t>(block) % 16) == 0;
    }
    for (void* block : blocks) {
        ::operator delete(block);
    }
    return aligned;
}

}  // namespace

// Starts the thread and waits until it knows whether it can draw. Returns false when it cannot,
// and the answer is remembered until Stop. A repeated call while the executor runs returns true
// and does nothing else.
bool Executor::Start() {
    State& state = S();
    if (!OperatorNewIsAlignedForTheDriver()) {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.started) {
            // Marks the attempt as made, so the report below appears once however often Start is
            // called.
            state.started = true;
            os::Report("Graphics executor: operator new gives less than 16-byte alignment, which the OpenGL "
                       "driver needs; frames are recorded, not drawn\n");
        }
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.started) {
            return state.running;
        }
        state.started = true;
    }
    std::promise<bool> ready;
    std::future<bool> result = ready.get_future();
    state.thread = std::thread(ThreadMain, &ready);
    // Blocks until ThreadMain has finished its set-up, which includes compiling the general
    // shader. This also keeps the promise alive for as long as the thread needs it.
    const bool ok = result.get();
    if (!ok) {
        // After a failed set-up the thread returns by itself, but it must still be joined: a
        // std::thread that is replaced or destroyed while joinable ends the program.
        state.thread.join();
    }
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.running = ok;
        // From here IsRunning answers true. The release pairs with its acquire, so whoever sees
        // the flag also sees the finished set-up.
        state.accepting.store(ok, std::memory_order_release);
    }
    if (ok && !state.exitStepsAdded) {
        // Frames still queued are drawn and written before the process ends, and the thread is joined
        // before any exit clean-up: the driver's shader compiler registers its own clean-up as it first
        // needs each part, well after this point, so an atexit handler of ours would run after some of
        // it, and a frame still drawing would compile with a torn-down compiler (and the context,
        // destroyed then, frees what is already gone). Halt, the game's ordinary end, and the test
        // programs' return from main run the halt steps, which stop the executor before the exit
        // handlers; the atexit handler covers any other exit (it does nothing once the executor has
        // stopped). Once is enough for any number of starts.
        state.exitStepsAdded = true;
        os::AddHaltStep(&Executor::Stop);
        std::atexit(&Executor::Stop);
    }
    return ok;
}

// Takes no lock, so the answer may be out of date by the time it is used. That does no harm to the
// queue, as Submit checks again under the mutex.
bool Executor::IsRunning() { return S().accepting.load(std::memory_order_acquire); }

// Appends one item and returns without waiting for it. Items offered while the executor is not
// running, or is stopping, are dropped.
void Executor::Submit(ExecItem&& item) {
    State& state = S();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.running || state.stopping) {
        return;
    }
    if (item.kind == ExecItem::Kind::CopyToSlot) {
        ++state.queuedCopies;
    }
    // The thread is woken for a frame's end, not for every command: woken per command, it takes turns
    // with the game on one core, a switch of threads each time. Whoever waits for it wakes it too.
    const bool endsWork = item.kind == ExecItem::Kind::CopyToSlot || item.kind == ExecItem::Kind::ClearFrame ||
                          item.kind == ExecItem::Kind::WritePng;
    state.queue.push_back(std::move(item));
    // The limit keeps a long run of commands without a frame's end from piling up unseen. At 1024
    // items the thread is signalled, and it then works on until the queue is empty.
    if (endsWork || state.queue.size() >= kWakeAfterItems) {
        state.wake.notify_one();
    }
}

// Holds the caller back until no more than the given number of frame copies are queued or in
// progress. With 1, the caller can be preparing a frame while one other is still being drawn; with
// 0, it waits for all copies.
void Executor::Throttle(uint32_t maxQueuedCopies) {
    State& state = S();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.running) {
        return;
    }
    // The thread may be asleep with commands queued below the wake limit, so it is signalled
    // before waiting for it.
    state.wake.notify_one();
    // A stop also ends the wait, so the caller is not held while the executor shuts down.
    state.idle.wait(lock, [&] { return state.queuedCopies <= maxQueuedCopies || state.stopping; });
}

// Waits until all queued items have been carried out, and returns at once if the executor is not
// running. Results that other threads read, such as slot pictures, are complete afterwards for
// everything submitted before the call.
void Executor::Finish() {
    State& state = S();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.running) {
        return;
    }
    state.wake.notify_one();
    state.idle.wait(lock, [&] { return state.queue.empty() && !state.busy; });
}

// Returns the slot's picture as it is after all queued work. It gives false, leaving the output
// untouched, when the executor is not running or nothing has been copied to the slot.
bool Executor::ReadSlot(int32_t slot, std::vector<uint8_t>* rgba) {
    Finish();
    State& state = S();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.slotImages.find(slot);
    if (!state.running || found == state.slotImages.end()) {
        return false;
    }
    // Copied out under the mutex, because a later copy swaps the slot's storage away.
    rgba->assign(found->second.begin(), found->second.end());
    return true;
}

// Waits for the queue first, so that programs needed by draws already submitted are in the count.
// Stop sets it back to 0.
uint32_t Executor::SpecialisedShaderCount() {
    Finish();
    return S().specialisedBuilt.load(std::memory_order_relaxed);
}

// Lets the thread finish the queue, joins it and resets the flags so that Start may be called
// again. It is registered both as a halt step and as an exit handler, so it has to bear being
// called twice; the second call finds running false and returns.
void Executor::Stop() {
    State& state = S();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.running || state.stopping) {
            return;
        }
        // Submit refuses items from here on, so the queue can only shrink and the thread is sure
        // to reach its end.
        state.stopping = true;
        state.accepting.store(false, std::memory_order_release);
        state.wake.notify_one();
    }
    // Must happen without the mutex: the thread takes it for each item and once more to clear the
    // pictures, and would otherwise never finish.
    state.thread.join();
    // The queue has drained and the thread has let its context go: the executor may be started again.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.queue.clear();
    state.queuedCopies = 0;
    state.busy = false;
    state.stopping = false;
    state.running = false;
    // Clearing this is what allows another start; until then Start only returns the remembered
    // result.
    state.started = false;
    state.specialisedBuilt.store(0, std::memory_order_relaxed);
    state.idle.notify_all();
}

}  // namespace console::gfx::detail
