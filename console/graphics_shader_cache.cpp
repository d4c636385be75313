// Writing the GLSL of a specialised combiner program. Every formula is the general shader's own, with
// the set-up's choices written in as constants, so that the compiler folds what the general shader
// decides per fragment and the picture stays the same (to the rounding of the last step).
#include "console/graphics_shader_cache.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace console::gfx::detail {
namespace {

// Appends printf-style text.
void Append(HostString& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Turns a combiner key into the GLSL text of a vertex and a fragment shader. Both generators first
// ask InputsOf which colours, coordinates and maps the stages read, so that the outputs of one
// match the inputs of the other. Fixed text blocks supply the lighting, coordinate and fog
// functions, and small helpers translate the key's selections into GLSL expressions that are
// appended in order. Choices in the key become literal text, while colours, matrices, lights and
// alpha references remain uniforms. Nothing here compiles the text or keeps state between calls.
void Append(HostString& text, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length > 0) {
        // vsnprintf returns the length it wanted, not what it stored, so a line over 511
        // characters is cut to what the buffer holds. Long blocks are therefore added with +=
        // instead.
        text.append(line, static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1);
    }
}

// Which inputs the fragment stage reads: the vertex stage writes only those.
struct Inputs {
    bool colour[2] = {};
    bool texCoord[8] = {};
    // Read by the fragment source only, to declare its samplers.
    bool map[8] = {};
};

Inputs InputsOf(const CombinerKey& key) {
    Inputs inputs;
    for (uint32_t index = 0; index < key.numStages; ++index) {
        const CombinerKey::Stage& stage = key.stages[index];
        // A map number of 8 or more means the stage samples nothing, so its coordinate is not
        // needed either.
        if (stage.map < 8) {
            inputs.map[stage.map] = true;
            // A coordinate that is not generated is left out; the fragment source makes the same
            // test and samples at zero instead.
            if (stage.texCoord < key.numTexGens) {
                inputs.texCoord[stage.texCoord] = true;
            }
        }
        if (stage.colour < 2 && stage.colour < key.numChans) {
            inputs.colour[stage.colour] = true;
        }
    }
    return inputs;
}

const char kComponents[] = "rgba";

// A swap table as a swizzle (".rgba" for the identity).
std::array<char, 6> Swizzle(const uint8_t table[4]) {
    // Zero-filled, so the sixth character ends the string after the dot and four letters.
    std::array<char, 6> text{};
    text[0] = '.';
    for (int index = 0; index < 4; ++index) {
        // The mask keeps the index within the four component letters.
        text[1 + index] = kComponents[table[index] & 3];
    }
    return text;
}

// The constant selections: eighths, a constant colour, or one component of one of them spread.
void KonstColour(HostString& text, uint8_t selection) {
    // Selection 0 gives 8/8 and 7 gives 1/8; 9 gives uKonst[1].rgb; 18 gives (18 - 12) = 6, so
    // constant 6 % 4 = 2 and component 6 / 4 = 1, which is uKonst[2].g. Anything above 27 is zero.
    if (selection <= 7) {
        Append(text, "vec3(%d.0 / 8.0)", 8 - selection);
    } else if (selection <= 11) {
        Append(text, "uKonst[%d].rgb", selection - 8);
    } else if (selection <= 27) {
        Append(text, "vec3(uKonst[%d].%c)", (selection - 12) % 4, kComponents[(selection - 12) / 4]);
    } else {
        text += "vec3(0.0)";
    }
}

// Numbered like KonstColour, except that 8 to 11 take the constant's alpha and the result is a
// single float.
void KonstAlpha(HostString& text, uint8_t selection) {
    if (selection <= 7) {
        Append(text, "(%d.0 / 8.0)", 8 - selection);
    } else if (selection <= 11) {
        Append(text, "uKonst[%d].a", selection - 8);
    } else if (selection <= 27) {
        Append(text, "uKonst[%d].%c", (selection - 12) % 4, kComponents[(selection - 12) / 4]);
    } else {
        text += "0.0";
    }
}

// The strings name variables that CombinerFragmentSource declares inside each stage block (r0 to
// r3, tex, ras, konstColour), so renaming one there means changing it here. Up to 11, even numbers
// take a colour and odd ones spread an alpha over three components.
const char* ColourArg(uint8_t id) {
    static const char* const args[16] = {
        "r0.rgb", "vec3(r0.a)", "r1.rgb", "vec3(r1.a)", "r2.rgb", "vec3(r2.a)", "r3.rgb", "vec3(r3.a)",
        "tex.rgb", "vec3(tex.a)", "ras.rgb", "vec3(ras.a)", "vec3(1.0)", "vec3(0.5)", "konstColour", "vec3(0.0)",
    };
    return id < 16 ? args[id] : "vec3(0.0)";
}

const char* AlphaArg(uint8_t id) {
    static const char* const args[8] = {"r0.a", "r1.a", "r2.a", "r3.a", "tex.a", "ras.a", "konstAlpha", "0.0"};
    return id < 8 ? args[id] : "0.0";
}

// Any other value means no bias.
const char* Bias(uint8_t bias) { return bias == 1 ? "0.5" : (bias == 2 ? "-0.5" : "0.0"); }
// Any other value leaves the result unscaled.
const char* Scale(uint8_t scale) { return scale == 1 ? "2.0" : (scale == 2 ? "4.0" : (scale == 3 ? "0.5" : "1.0")); }

// One alpha comparison: a constant when the function decides alone, else the test.
enum class Outcome { Never, Always, Depends };
// Functions 1 to 6 need the fragment's alpha; 0 and 7 upwards are settled while the text is
// written.
Outcome OutcomeOf(uint8_t compare) {
    return compare == 0 ? Outcome::Never : (compare >= 7 ? Outcome::Always : Outcome::Depends);
}

void CompareExpression(HostString& text, uint8_t compare, const char* reference) {
    // The two empty entries are never used, since only Depends reads the table, and that keeps the
    // index within 1 to 6.
    static const char* const operators[8] = {"", "<", "==", "<=", ">", "!=", ">=", ""};
    switch (OutcomeOf(compare)) {
        case Outcome::Never: text += "false"; break;
        case Outcome::Always: text += "true"; break;
        case Outcome::Depends: Append(text, "(alpha8 %s %s)", operators[compare], reference); break;
    }
}

// Whether the two comparisons combined pass every fragment whatever its alpha (then nothing is
// discarded and the renderer keeps its early depth test).
bool AlwaysPasses(const CombinerKey& key) {
    const Outcome first = OutcomeOf(key.alphaCompare[0]);
    const Outcome second = OutcomeOf(key.alphaCompare[2]);
    // One comparison that depends on alpha is enough to keep the test in the shader, even beside
    // an Always joined with or. That affects the early depth test, not the picture.
    if (first == Outcome::Depends || second == Outcome::Depends) {
        return false;
    }
    const bool pass0 = first == Outcome::Always;
    const bool pass1 = second == Outcome::Always;
    // Must agree with the combinations table in CombinerFragmentSource: and, or, different, and
    // equal for everything else. Two Never comparisons joined by equal, for example, pass every
    // fragment.
    switch (key.alphaCompare[1]) {
        case 0: return pass0 && pass1;
        case 1: return pass0 || pass1;
        case 2: return pass0 != pass1;
        default: return pass0 == pass1;
    }
}

}  // namespace

uint64_t HashCombinerKey(const CombinerKey& key) {
    // FNV-1a over the key's bytes.
    uint64_t hash = 14695981039346656037ull;
    // The raw bytes are hashed, so any padding in the key must hold the same values in equal
    // set-ups for their hashes to agree.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
    for (size_t index = 0; index < sizeof key; ++index) {
        hash = (hash ^ bytes[index]) * 1099511628211ull;
    }
    return hash;
}

// Has to come first in the vertex source because of its #version line. The locations are fixed
// here, so vertex arrays must be supplied under the same numbers.
const char* const kCombinerVertexHeader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour0;
layout(location = 3) in vec4 aColour1;
layout(location = 4) in vec2 aTexCoord0;
layout(location = 5) in vec2 aTexCoord1;
uniform mat4 uProjection;
uniform mat4 uPositionMatrix;
uniform vec4 uViewport;
uniform vec2 uFrameSize;
)";

// Relies on the attributes declared in the header, so it must follow it. The four-entry channel
// arrays hold colour at index * 2 and alpha at index * 2 + 1. uTexMtx stores ten matrices of three
// rows, so matrix 2 is rows 6 to 8; a number outside 0 to 9 passes the source through unchanged.
// Zero denominators in the attenuation give no light, and a zero-length normal stays zero, which
// keeps both from producing invalid numbers.
const char* const kCombinerVertexFunctions = R"(uniform mat3 uNormalMatrix;
uniform int uChanLighting[4];
uniform int uChanMaterialSource[4];
uniform int uChanAmbientSource[4];
uniform int uChanLightMask[4];
uniform int uChanDiffuse[4];
uniform int uChanAttn[4];
uniform vec4 uChanMaterial[2];
uniform vec4 uChanAmbient[2];
uniform vec4 uLightPosition[8];
uniform vec4 uLightDirection[8];
uniform vec4 uLightColour[8];
uniform vec4 uLightAngle[8];
uniform vec4 uLightDistance[8];
uniform vec4 uTexMtx[30];
uniform int uTexGenMatrix[8];
uniform int uTexGenType[8];
out float vEyeDepth;

// The lights of one channel control, summed: each light's colour x its diffuse term x its attenuation.
vec4 LightSum(int control, vec3 position, vec3 normal) {
    vec4 sum = vec4(0.0);
    int mask = uChanLightMask[control];
    for (int light = 0; light < 8; ++light) {
        if ((mask & (1 << light)) == 0) continue;
        vec3 toLight = uLightPosition[light].xyz - position;
        float distance = length(toLight);
        vec3 l = distance > 0.0 ? toLight / distance : vec3(0.0);
        vec3 a = uLightAngle[light].xyz;
        vec3 k = uLightDistance[light].xyz;
        float attenuation = 1.0;
        if (uChanAttn[control] == 0) {
            // Specular: the cosine with the half-angle, on the lit side only.
            float c = dot(normal, l) > 0.0 ? max(dot(normal, uLightDirection[light].xyz), 0.0) : 0.0;
            float denominator = k.x + k.y * c + k.z * c * c;
            attenuation = denominator != 0.0 ? max(a.x + a.y * c + a.z * c * c, 0.0) / denominator : 0.0;
        } else if (uChanAttn[control] == 1) {
            float c = max(dot(-l, uLightDirection[light].xyz), 0.0);
            float denominator = k.x + k.y * distance + k.z * distance * distance;
            attenuation = denominator != 0.0 ? max(a.x + a.y * c + a.z * c * c, 0.0) / denominator : 0.0;
        }
        float diffuse = 1.0;
        if (uChanDiffuse[control] == 1) diffuse = dot(normal, l);
        else if (uChanDiffuse[control] == 2) diffuse = max(dot(normal, l), 0.0);
        sum += uLightColour[light] * (diffuse * attenuation);
    }
    return sum;
}

// A channel: material, or material x clamp(ambient + lights) when lit; colour and alpha apart.
vec4 Channel(int index, vec4 vertexColour, vec3 position, vec3 normal) {
    int colourControl = index * 2;
    vec3 rgb = uChanMaterialSource[colourControl] == 1 ? vertexColour.rgb : uChanMaterial[index].rgb;
    float alpha = uChanMaterialSource[colourControl + 1] == 1 ? vertexColour.a : uChanMaterial[index].a;
    if (uChanLighting[colourControl] == 1) {
        vec3 ambient = uChanAmbientSource[colourControl] == 1 ? vertexColour.rgb : uChanAmbient[index].rgb;
        rgb *= clamp(ambient + LightSum(colourControl, position, normal).rgb, 0.0, 1.0);
    }
    if (uChanLighting[colourControl + 1] == 1) {
        float ambient = uChanAmbientSource[colourControl + 1] == 1 ? vertexColour.a : uChanAmbient[index].a;
        alpha *= clamp(ambient + LightSum(colourControl + 1, position, normal).a, 0.0, 1.0);
    }
    return vec4(rgb, alpha);
}

// A texture coordinate from its source through its matrix (the identity when it has none).
vec2 TexGen(int source, int index) {
    vec4 v = source == 0 ? vec4(aPosition, 1.0)
           : source == 1 ? vec4(aNormal, 1.0)
           : source == 2 ? vec4(aTexCoord0, 1.0, 1.0)
           : vec4(aTexCoord1, 1.0, 1.0);
    int m = uTexGenMatrix[index];
    if (m < 0 || m > 9) return v.xy;
    vec2 st = vec2(dot(uTexMtx[m * 3], v), dot(uTexMtx[m * 3 + 1], v));
    if (uTexGenType[index] == 1) {
        float q = dot(uTexMtx[m * 3 + 2], v);
        if (q != 0.0) st /= q;
    }
    return st;
}

vec3 ViewNormal() {
    vec3 normal = uNormalMatrix * aNormal;
    float length2 = dot(normal, normal);
    return length2 > 0.0 ? normal * inversesqrt(length2) : vec3(0.0);
}
)";

// With a range of 10 to 30 and an eye depth of 20, t is 0.5: types 2 to 5 give fog amounts of
// 0.9375, 0.75, 0.0625 and 0.25, and other non-zero types use t itself. An empty range turns into
// a step at its start. vEyeDepth has no interpolation qualifier here or in the vertex stage, so it
// stays perspective-correct even for affine keys.
const char* const kCombinerFogFunction = R"(in float vEyeDepth;
uniform int uFogType;
uniform vec2 uFogRange;
uniform vec3 uFogColour;

vec3 ApplyFog(vec3 colour) {
    if (uFogType == 0) return colour;
    float span = uFogRange.y - uFogRange.x;
    float t = span > 0.0 ? clamp((vEyeDepth - uFogRange.x) / span, 0.0, 1.0) : (vEyeDepth >= uFogRange.x ? 1.0 : 0.0);
    float amount = t;
    if (uFogType == 2) amount = 1.0 - exp2(-8.0 * t);
    else if (uFogType == 3) amount = 1.0 - exp2(-8.0 * t * t);
    else if (uFogType == 4) amount = exp2(-8.0 * (1.0 - t));
    else if (uFogType == 5) amount = exp2(-8.0 * (1.0 - t) * (1.0 - t));
    return mix(colour, uFogColour, amount);
}
)";

HostString CombinerVertexSource(const CombinerKey& key) {
    const Inputs inputs = InputsOf(key);
    HostString text = kCombinerVertexHeader;
    text += kCombinerVertexFunctions;
    // noperspective interpolates linearly across the screen instead of correcting for depth. The
    // fragment source derives the same qualifier from the same field, so both declarations agree.
    const char* interpolation = key.affine ? "noperspective " : "";
    for (int channel = 0; channel < 2; ++channel) {
        if (inputs.colour[channel]) {
            Append(text, "%sout vec4 vColour%d;\n", interpolation, channel);
        }
    }
    for (int index = 0; index < 8; ++index) {
        if (inputs.texCoord[index]) {
            Append(text, "%sout vec2 vTexCoord%d;\n", interpolation, index);
        }
    }
    // The projection's depth runs from -w to 0, and doubling it and adding w stretches that to
    // OpenGL's -w to w. The viewport is applied in clip space, with offsets multiplied by w
    // because the division comes later. A viewport at x 0 of width 320 in a 640-wide frame has
    // scale 0.5 and offset -0.5, which fills the left half; y is turned over because the viewport
    // counts from the top.
    text += R"(
void main() {
    vec4 view = uPositionMatrix * vec4(aPosition, 1.0);
    vec4 clip = uProjection * view;
    vEyeDepth = -view.z;
    clip.z = 2.0 * clip.z + clip.w;
    clip.x = clip.x * (uViewport.z / uFrameSize.x) + clip.w * ((2.0 * uViewport.x + uViewport.z) / uFrameSize.x - 1.0);
    clip.y = clip.y * (uViewport.w / uFrameSize.y) + clip.w * (1.0 - (2.0 * uViewport.y + uViewport.w) / uFrameSize.y);
    gl_Position = clip;
)";
    // An unlit channel is its material alone; a lit one goes through the lights.
    bool lit[2] = {};
    for (int channel = 0; channel < 2; ++channel) {
        // Lighting for either colour or alpha sends the whole channel through Channel(), which
        // tests each part again by itself.
        lit[channel] = inputs.colour[channel] &&
                       (key.chanLighting[channel * 2] == 1 || key.chanLighting[channel * 2 + 1] == 1);
    }
    // The normal is worked out once and shared by both channels, and only when one of them needs
    // it.
    if (lit[0] || lit[1]) {
        text += "    vec3 normal = ViewNormal();\n";
    }
    for (int channel = 0; channel < 2; ++channel) {
        if (!inputs.colour[channel]) {
            continue;
        }
        if (lit[channel]) {
            Append(text, "    vColour%d = Channel(%d, aColour%d, view.xyz, normal);\n", channel, channel, channel);
            continue;
        }
        const int control = channel * 2;
        // Colour and alpha choose their source separately: colour from the vertex with alpha from
        // the register gives vec4(aColour0.rgb, uChanMaterial[0].a).
        static const char* const materials[2][2] = {{"uChanMaterial[0]", "aColour0"}, {"uChanMaterial[1]", "aColour1"}};
        Append(text, "    vColour%d = vec4(%s.rgb, %s.a);\n", channel,
               materials[channel][key.chanMaterialSource[control] == 1 ? 1 : 0],
               materials[channel][key.chanMaterialSource[control + 1] == 1 ? 1 : 0]);
    }
    for (int index = 0; index < 8; ++index) {
        if (inputs.texCoord[index]) {
            const uint8_t source = key.texGenSource[index];
            // Sources of 3 and above collapse to 3, which TexGen reads as the second texture
            // coordinate. Passing the source as a literal lets the compiler drop the other
            // branches.
            Append(text, "    vTexCoord%d = TexGen(%d, %d);\n", index, source < 3 ? source : 3, index);
        }
    }
    text += "}\n";
    return text;
}

HostString CombinerFragmentSource(const CombinerKey& key) {
    const Inputs inputs = InputsOf(key);
    HostString text = "#version 330 core\n";
    const char* interpolation = key.affine ? "noperspective " : "";
    for (int channel = 0; channel < 2; ++channel) {
        if (inputs.colour[channel]) {
            Append(text, "%sin vec4 vColour%d;\n", interpolation, channel);
        }
    }
    for (int index = 0; index < 8; ++index) {
        if (inputs.texCoord[index]) {
            Append(text, "%sin vec2 vTexCoord%d;\n", interpolation, index);
        }
    }
    for (int index = 0; index < 8; ++index) {
        // Only sampled maps are declared, so the code that sets the samplers must expect some uMap
        // names to be absent from a program.
        if (inputs.map[index]) {
            Append(text, "uniform sampler2D uMap%d;\n", index);
        }
    }
    text += kCombinerFogFunction;
    // The registers are copied into locals because stages overwrite them and uniforms cannot be
    // written. Since result starts as r0, a key without stages draws register 0.
    text += R"(uniform vec4 uRegister[4];
uniform vec4 uKonst[4];
uniform ivec4 uAlphaCompare;
uniform int uAlphaReference1;
out vec4 fragColour;

void main() {
    vec4 r0 = uRegister[0];
    vec4 r1 = uRegister[1];
    vec4 r2 = uRegister[2];
    vec4 r3 = uRegister[3];
    vec4 result = r0;
)";
    for (uint32_t index = 0; index < key.numStages; ++index) {
        const CombinerKey::Stage& stage = key.stages[index];
        // Each stage gets its own braces, so names such as tex, a and colour can be declared
        // again; only r0 to r3 and result carry over to the next stage.
        text += "    {\n";
        // The texture, through its swap table (white swaps to white).
        if (stage.map < 8) {
            // Used when the stage names a coordinate that is not generated, for which no vTexCoord
            // input exists.
            char coordinate[16] = "vec2(0.0)";
            if (stage.texCoord < key.numTexGens) {
                std::snprintf(coordinate, sizeof coordinate, "vTexCoord%d", stage.texCoord);
            }
            // swap[1] picks the table for the texture and swap[0] the one for the channel colour
            // below.
            Append(text, "        vec4 tex = texture(uMap%d, %s)%s;\n", stage.map, coordinate,
                   Swizzle(key.swapTables[stage.swap[1] & 3]).data());
        } else {
            text += "        vec4 tex = vec4(1.0);\n";
        }
        // inputs.colour already includes the check against numChans, so a channel that is switched
        // off reads as zero instead of naming an undeclared input.
        if (stage.colour < 2 && inputs.colour[stage.colour]) {
            Append(text, "        vec4 ras = vColour%d%s;\n", stage.colour,
                   Swizzle(key.swapTables[stage.swap[0] & 3]).data());
        } else {
            text += "        vec4 ras = vec4(0.0);\n";
        }
        text += "        vec3 konstColour = ";
        KonstColour(text, stage.konstSel[0]);
        text += ";\n        float konstAlpha = ";
        KonstAlpha(text, stage.konstSel[1]);
        text += ";\n";

        Append(text, "        vec3 a = clamp(%s, 0.0, 1.0);\n", ColourArg(stage.colourIn[0]));
        Append(text, "        vec3 b = clamp(%s, 0.0, 1.0);\n", ColourArg(stage.colourIn[1]));
        Append(text, "        vec3 c = clamp(%s, 0.0, 1.0);\n", ColourArg(stage.colourIn[2]));
        // Unlike a, b and c, this argument is not clamped, so a value outside 0 to 1 left by an
        // earlier stage survives through d.
        Append(text, "        vec3 d = %s;\n", ColourArg(stage.colourIn[3]));
        // Subtraction applies to the mix alone; bias is added afterwards and the scale covers the
        // whole sum. With d 0.25, a 0, b 1, c 0.5, addition, bias 2 and scale 1 the result is
        // (0.25 + 0.5 - 0.5) * 2 = 0.5.
        Append(text, "        vec3 colour = (d %c mix(a, b, c) + %s) * %s;\n", stage.colourOp[0] == 1 ? '-' : '+',
               Bias(stage.colourOp[1]), Scale(stage.colourOp[2]));
        // Without the clamp to 0 to 1, the value is still held within -4 to 4 for later stages.
        Append(text, "        colour = clamp(colour, %s);\n", stage.colourOp[3] == 1 ? "0.0, 1.0" : "-4.0, 4.0");

        // The alpha half repeats the colour formula on single floats. It runs before any register
        // is written, so both halves see the values the previous stage left.
        Append(text, "        float aa = clamp(%s, 0.0, 1.0);\n", AlphaArg(stage.alphaIn[0]));
        Append(text, "        float ab = clamp(%s, 0.0, 1.0);\n", AlphaArg(stage.alphaIn[1]));
        Append(text, "        float ac = clamp(%s, 0.0, 1.0);\n", AlphaArg(stage.alphaIn[2]));
        Append(text, "        float ad = %s;\n", AlphaArg(stage.alphaIn[3]));
        Append(text, "        float alpha = (ad %c mix(aa, ab, ac) + %s) * %s;\n", stage.alphaOp[0] == 1 ? '-' : '+',
               Bias(stage.alphaOp[1]), Scale(stage.alphaOp[2]));
        Append(text, "        alpha = clamp(alpha, %s);\n", stage.alphaOp[3] == 1 ? "0.0, 1.0" : "-4.0, 4.0");

        // Colour and alpha may go to different registers: with out set to 1 and 2, r1 gets the new
        // colour and keeps its alpha, while r2 changes only in alpha.
        Append(text, "        r%d = vec4(colour, r%d.a);\n", stage.out[0] & 3, stage.out[0] & 3);
        Append(text, "        r%d.a = alpha;\n", stage.out[1] & 3);
        // The last stage's output becomes the fragment, whichever registers it wrote.
        text += "        result = vec4(colour, alpha);\n    }\n";
    }
    // Fog changes the colour only, so the alpha test that follows sees the combiner's alpha.
    text += "    result = clamp(result, 0.0, 1.0);\n    result.rgb = ApplyFog(result.rgb);\n";
    if (!AlwaysPasses(key)) {
        // Alpha is rounded to the nearest of 256 levels before comparing, so 0.5 becomes 128 and
        // equality tests work on whole numbers.
        text += "    int alpha8 = int(floor(result.a * 255.0 + 0.5));\n    bool pass0 = ";
        // The references are named as uniforms instead of written as numbers, so the text does not
        // change when only a reference does.
        CompareExpression(text, key.alphaCompare[0], "uAlphaCompare.y");
        text += ";\n    bool pass1 = ";
        CompareExpression(text, key.alphaCompare[2], "uAlphaReference1");
        static const char* const combinations[4] = {"pass0 && pass1", "pass0 || pass1", "pass0 != pass1",
                                                    "pass0 == pass1"};
        // Combinations of 3 and above all use the last entry, matching the default case in
        // AlwaysPasses.
        Append(text, ";\n    if (!(%s)) discard;\n", combinations[key.alphaCompare[1] < 3 ? key.alphaCompare[1] : 3]);
    }
    text += "    fragColour = result;\n}\n";
    return text;
}

}  // namespace console::gfx::detail
