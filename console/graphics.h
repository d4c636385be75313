// Host stand-in for the console's display and drawing libraries: the video interface (display modes,
// retraces, the frame buffer shown), the graphics processor (command FIFO, draw-sync tokens, FIFO
// breakpoint, render state, vertices, texture objects, colour-combiner stages, copies of the frame),
// the matrix helpers and texture-palette files.
//
// Every call is logged by a recorder (graphics_recorder.h), which the tests read. A simulated graphics
// processor consumes the command FIFO in order; unless a breakpoint holds it, it keeps up with the CPU
// at once. When pixels are wanted (--frames-out, or a test asks for them) an executor draws the same
// commands with OpenGL into an off-screen 640 x 480 frame. The simulated display always makes progress:
// a wait for a retrace, or Idle(), lets one retrace happen (on the virtual clock it moves time on by one
// retrace), so no wait loop can hang.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::gfx {

// ==== Display ==========================================================================================

// The display's retrace rate, and the ticks of the OS clock between two retraces.
constexpr uint32_t kRetracesPerSecond = 60;

// The render-mode record: what the frame buffers and the video output look like.
struct DisplayMode {
    uint16_t fbWidth = 640;    // width of the frame in pixels
    uint16_t efbHeight = 480;  // height of the frame being drawn
    uint16_t xfbHeight = 480;  // height of the frame in the display buffer
    uint16_t viXOrigin = 40;   // video output placement, in video pixels of a 720-wide line
    uint16_t viYOrigin = 0;
    uint16_t viWidth = 640;
    uint16_t viHeight = 480;
    bool progressive = false;  // one field per frame (else two interlaced fields)
    bool antiAliasing = false;
    uint8_t samplePattern[12][2] = {};
    uint8_t verticalFilter[7] = {};
};

enum class ModePreset : uint8_t { Interlaced480, Progressive480, Pal528 };
DisplayMode GetModePreset(ModePreset preset);
// Shrinks the output by the overscan margins (in video pixels and lines) around the source mode.
void AdjustForOverscan(const DisplayMode& source, DisplayMode* out, uint16_t horizontal, uint16_t vertical);

void InitDisplay();
void ConfigureDisplay(const DisplayMode& mode);
void SetTrapFilter(bool enable);
// Non-zero when the cable can carry a progressive picture (on the host: when progressive is chosen).
uint32_t GetDtvStatus();
void EnableDimming(bool enable);
void SetGamma(float gamma);

// The display buffer to show from the next retrace on (takes effect after Flush).
void SetNextFrameBuffer(const void* buffer);
// The display: blacked out or showing frames.
void SetBlack(bool black);
bool IsBlack();
void Flush();
// Returns after the next retrace.
void WaitForRetrace();
uint64_t GetRetraceCount();

using RetraceCallback = void (*)(uint32_t retraceCount);
// Called at every retrace, before and after the display takes the next buffer. Returns the old one.
RetraceCallback SetPreRetraceCallback(RetraceCallback callback);
RetraceCallback SetPostRetraceCallback(RetraceCallback callback);

// The calling thread has nothing to do until the display or the graphics processor moves: the
// graphics processor runs as far as it can and one retrace happens.
void Idle();

// Interrupts: while disabled, no retrace or draw-sync callback runs on another thread. Recursive.
bool DisableInterrupts();
void RestoreInterrupts(bool previous);

// The paired-single quantisation registers that fixed-point conversions rely on.
void SetQuantisationRegister(int index, uint32_t value);
uint32_t GetQuantisationRegister(int index);

// ==== Graphics processor: set-up, FIFO and synchronisation =========================================

struct FifoObject {
    uint8_t* base = nullptr;
    uint32_t size = 0;
};

// Starts the graphics processor with a temporary FIFO (its memory is not written on the host).
void InitGpu(void* temporaryFifo, uint32_t size);
void InitFifoBase(FifoObject* fifo, void* base, uint32_t size);
void SetCpuFifo(FifoObject* fifo);
void SetGpuFifo(FifoObject* fifo);
FifoObject* GetCpuFifo();
FifoObject* GetGpuFifo();
// The graphics processor's read pointer and the CPU's write pointer inside the FIFO.
void GetFifoPointers(const FifoObject* fifo, void** readPointer, void** writePointer);
// The graphics processor stops before the command written at this FIFO address until disarmed.
void EnableBreakPoint(void* address);
void DisableBreakPoint();

using DrawSyncCallback = void (*)(uint16_t token);
using DrawDoneCallback = void (*)();
using BreakPointCallback = void (*)();
DrawSyncCallback SetDrawSyncCallback(DrawSyncCallback callback);
DrawDoneCallback SetDrawDoneCallback(DrawDoneCallback callback);
BreakPointCallback SetBreakPointCallback(BreakPointCallback callback);
// The graphics processor calls the draw-sync callback with the token when it reaches this point.
void SetDrawSync(uint16_t token);
// Sends the commands issued so far on (the host's processor already has them).
void FlushCommands();
// Waits until the graphics processor has finished every command issued so far.
void DrawDone();
// Makes the calling thread the one that drives the graphics processor.
void SetCurrentThread();
// The data cache: written memory that the graphics processor reads (textures) is flushed to it.
void FlushDataRange(const void* start, size_t size);

// ==== Render state ======================================================================================

enum class CompareFn : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class AlphaOp : uint8_t { And, Or, Xor, Xnor };
enum class BlendType : uint8_t { None, Blend, Logic, Subtract };
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SourceColour,
    InverseSourceColour,
    DestinationColour,
    InverseDestinationColour,
    SourceAlpha,
    InverseSourceAlpha,
    DestinationAlpha,
    InverseDestinationAlpha,
};
enum class LogicOp : uint8_t { Clear, Copy, NoOp, Set };
// Front faces are those wound clockwise on screen.
enum class CullMode : uint8_t { None, Front, Back, All };
enum class PixelFormat : uint8_t { Rgb8Z24, Rgba6Z24, Rgb565Z16 };
enum class ProjectionType : uint8_t { Perspective, Orthographic };

struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

void SetViewport(float x, float y, float width, float height, float nearZ, float farZ);
void SetScissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
void SetZMode(bool enable, CompareFn compare, bool write);
// Depth testing before texturing (true) or after it (false).
void SetZCompareLocation(bool beforeTexture);
// Depth scale and offset. Each step of -0.5 in the offset puts what is drawn afterwards in front of
// everything drawn before it with a smaller step. An offset of 1 or more puts it at the far end of the
// depth range: behind everything, and seen only where nothing nearer was drawn.
void SetZScaleOffset(float scale, float offset);
void SetBlendMode(BlendType type, BlendFactor source, BlendFactor destination, LogicOp logicOp);
void SetAlphaCompare(CompareFn compare0, uint8_t reference0, AlphaOp op, CompareFn compare1, uint8_t reference1);
void SetCullMode(CullMode mode);
void SetDither(bool enable);
void SetColourUpdate(bool enable);
void SetAlphaUpdate(bool enable);
void SetPixelFormat(PixelFormat format);
void SetLineWidth(uint8_t widthInSixths);

// ==== Copies of the frame ================================================================================

void SetCopyClear(Colour colour, uint32_t depth);
void SetCopyFilter(bool antiAliasing, const uint8_t samplePattern[12][2], bool verticalFilter,
                   const uint8_t filter[7]);
float GetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight);
// Returns the number of lines the copy produces.
uint32_t SetDispCopyYScale(float scale);
void SetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void SetDispCopyDst(uint16_t width, uint16_t height);
void SetDispCopyGamma(float gamma);
// Copies the frame into a display buffer; with clear, the frame then starts again from the copy-clear
// colour and depth.
void CopyDisp(void* destination, bool clear);

// Copies of the frame into texture memory. Z16: the region's depth as 16 bits per pixel (far = 0xFFFF),
// laid out as a two-channel 8-bit texture of the region's size: the high byte is its alpha, the low byte
// its intensity. RGBA8: the colours. I8: each pixel's luminance (0.299 R + 0.587 G + 0.114 B). R8: the
// red channel alone. I8 and R8 read as 8-bit intensity.
enum class TexCopyFormat : uint8_t { Z16, RGBA8, I8, R8 };
void SetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
// With mipmap the source is box-filtered 2 x 2 down to half its size, which the destination's size then
// gives; without it the destination has the source's size.
void SetTexCopyDst(uint16_t width, uint16_t height, TexCopyFormat format, bool mipmap);
// A texture object over the destination (the copy's size; TexelFormat::IA8 for Z16, RGBA8 for RGBA8, I8
// for I8 and R8) reads the copy. The copy is kept by the executor, not written into the destination's
// bytes. With clear the frame then starts again from the copy-clear colour and depth, as after CopyDisp.
void CopyTex(void* destination, bool clear);
// Later drawing waits until the copies before it are done.
void PixModeSync();

// ==== Matrices =============================================================================================
// Projections map the near plane to depth -1 and the far plane to 0 (the console's convention).

void LoadProjection(const float matrix[4][4], ProjectionType type);
void LoadPositionMatrix(const float matrix[3][4], uint32_t slot);
void LoadNormalMatrix(const float matrix[3][3], uint32_t slot);
void SetCurrentMatrix(uint32_t slot);

// Matrix helpers (the console's matrix library). Angles in degrees.
void MakePerspective(float matrix[4][4], float fovYDegrees, float aspect, float nearZ, float farZ);
void MakeOrtho(float matrix[4][4], float top, float bottom, float left, float right, float nearZ, float farZ);
void MakeLookAt(float matrix[3][4], const float cameraPosition[3], const float up[3], const float target[3]);
void MakeIdentity34(float matrix[3][4]);
void Concat34(const float a[3][4], const float b[3][4], float result[3][4]);
// False when the matrix cannot be inverted (the result is then left alone).
bool Inverse34(const float matrix[3][4], float result[3][4]);
void Transpose34(const float matrix[3][4], float result[3][4]);

// ==== Vertices ===============================================================================================

enum class Attribute : uint8_t { Position, Normal, Colour0, Colour1, TexCoord0, TexCoord1, Count };
enum class InputType : uint8_t { None, Direct, Index8, Index16 };
enum class ComponentCount : uint8_t { XY, XYZ, Rgb, Rgba, S, ST, Nrm };
enum class ComponentType : uint8_t { U8, S8, U16, S16, F32, Rgb565, Rgb8, Rgbx8, Rgba4, Rgba6, Rgba8 };
enum class Primitive : uint8_t { Quads, Triangles, TriangleStrip, TriangleFan, Lines, LineStrip, Points };

constexpr uint32_t kVertexFormatCount = 8;

void ClearVertexDescription();
void SetVertexDescription(Attribute attribute, InputType type);
void SetVertexAttributeFormat(uint8_t format, Attribute attribute, ComponentCount count, ComponentType type,
                              uint8_t fractionBits);
void InvalidateVertexCache();

// ---- Vertex arrays and display lists ---------------------------------------------------------------------
// An attribute described as Index8 or Index16 is fetched from its array: element i starts at base + i x
// stride and is read as the attribute's format says. Array data and display lists are in the console's
// memory order (big-endian), byte for byte as the files store them. size is the array's length in bytes;
// an element that does not lie wholly inside it is never read.
void SetArray(Attribute attribute, const void* base, uint8_t stride, uint32_t size);

// The display-list command bytes the decoder knows. A draw command carries the vertex format in its low
// three bits and is followed by a 16-bit vertex count and the vertices, each attribute in the order of
// Attribute as the current vertex description gives it (direct data, or a 1- or 2-byte index). The
// register loads are skipped with their payloads: CP 1 + 4 bytes, XF 4 bytes (value n in its top half)
// + 4 (n + 1) bytes, indexed XF 4 bytes, BP 4 bytes.
enum DisplayListOpcode : uint8_t {
    kDlNop = 0x00,
    kDlLoadCpRegister = 0x08,
    kDlLoadXfRegister = 0x10,
    kDlLoadIndexedA = 0x20,
    kDlLoadIndexedB = 0x28,
    kDlLoadIndexedC = 0x30,
    kDlLoadIndexedD = 0x38,
    kDlInvalidateVertexCache = 0x48,
    kDlLoadBpRegister = 0x61,
    kDlDrawQuads = 0x80,
    kDlDrawQuads2 = 0x88,
    kDlDrawTriangles = 0x90,
    kDlDrawTriangleStrip = 0x98,
    kDlDrawTriangleFan = 0xA0,
    kDlDrawLines = 0xA8,
    kDlDrawLineStrip = 0xB0,
    kDlDrawPoints = 0xB8,
};
constexpr uint8_t kDlVertexFormatMask = 0x07;

enum class DisplayListResult : uint8_t {
    Complete,         // every command was carried out
    UnknownOpcode,    // a byte that is no command: the rest of the list is not read
    Truncated,        // a command or its vertices run past the list's end
    IndexOutOfRange,  // an index reaches past its array (or the attribute has no array)
    BadFormat,        // the vertex format of a draw has no size for an attribute the description sends
};
// Decodes the list and draws what it holds, exactly as Begin ... End would. Every command, count and
// index is checked before it is used; on the first fault the draw being decoded is dropped and the rest of
// the list is not read (the draws before it stay drawn). The decode is logged as one CallDisplayList
// entry (size, draws issued, result) after the draws it produced.
DisplayListResult CallDisplayList(const void* list, uint32_t size);

// Immediate vertices: Begin, then per vertex its attributes in the order position, normal, colours,
// texture coordinates, then End.
void Begin(Primitive primitive, uint8_t format, uint16_t vertexCount);
void Position2f(float x, float y);
void Position3f(float x, float y, float z);
void Position3s16(int16_t x, int16_t y, int16_t z);
void Normal3f(float x, float y, float z);
void Colour4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// One RGBA8 word: red in the top byte.
void Colour1u32(uint32_t rgba);
void TexCoord2f(float s, float t);
void TexCoord2s16(int16_t s, int16_t t);
void End();

// ==== Lighting channels, texture coordinates and colour-combiner stages ======================================

enum class ColourSource : uint8_t { Register, Vertex };
// How a light's direction enters a lit channel: not at all, N.L as it is (a light may subtract), or
// N.L clamped at 0.
enum class DiffuseFn : uint8_t { None, Sign, Clamp };
// Attenuation: specular (by the light's half-angle), spot (angle and distance), or none.
enum class AttnFn : uint8_t { Specular, Spot, None };
void SetNumChans(uint8_t count);
// channel 0: colour 0, 1: alpha 0, 2: colour 1, 3: alpha 1, 4: colour and alpha 0, 5: both of 1.
// A lit channel is material x clamp(ambient + the sum of its lights); lightMask holds LightBit(i) of the
// lights it uses.
void SetChanCtrl(uint8_t channel, bool lighting, ColourSource ambientSource, ColourSource materialSource,
                 uint32_t lightMask, DiffuseFn diffuse = DiffuseFn::None, AttnFn attenuation = AttnFn::None);
void SetChanAmbColour(uint8_t channel, Colour colour);
void SetChanMatColour(uint8_t channel, Colour colour);

// ---- Hardware lights -----------------------------------------------------------------------------------------
// Positions and directions are in view space (the space the position matrix maps to). Normals are turned
// into view space by the normal matrix of the current slot; loading a position matrix also loads its
// linear part as that slot's normal matrix, until LoadNormalMatrix replaces it.
constexpr uint32_t kLightCount = 8;
constexpr uint32_t LightBit(uint32_t index) { return 1u << index; }

struct LightObj {
    float position[3] = {};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    Colour colour;
    float angleAttenuation[3] = {1.0f, 0.0f, 0.0f};     // a0 + a1 cos + a2 cos^2
    float distanceAttenuation[3] = {1.0f, 0.0f, 0.0f};  // k0 + k1 d + k2 d^2 (cos for specular lights)
};

void InitLightPos(LightObj* light, float x, float y, float z);
void InitLightDir(LightObj* light, float x, float y, float z);
// A specular light: it shines along direction from infinitely far, and halfAngle is the direction whose
// cosine with the normal drives the attenuation.
void InitSpecularDirHA(LightObj* light, float directionX, float directionY, float directionZ, float halfAngleX,
                       float halfAngleY, float halfAngleZ);
void InitLightColour(LightObj* light, Colour colour);
void InitLightAttn(LightObj* light, float a0, float a1, float a2, float k0, float k1, float k2);
void InitLightAttnA(LightObj* light, float a0, float a1, float a2);
void InitLightAttnK(LightObj* light, float k0, float k1, float k2);
// Loads the light into the hardware light whose LightBit is given (one bit).
void LoadLightObj(const LightObj* light, uint32_t lightBit);

constexpr uint8_t kTexCoordNull = 0xFF;
constexpr uint8_t kTexMapNull = 0xFF;
constexpr uint8_t kColourNull = 0xFF;
constexpr uint8_t kColourChannel0 = 0;  // colour 0 with alpha 0
constexpr uint8_t kColourChannel1 = 1;  // colour 1 with alpha 1
constexpr uint8_t kColourZero = 2;

enum class TexGenSource : uint8_t { Position, Normal, TexCoord0, TexCoord1 };
// A 2 x 4 matrix gives (s, t) directly; a 3 x 4 one gives (s, t, q) and the coordinate is (s / q, t / q).
enum class TexMtxType : uint8_t { Mtx2x4, Mtx3x4 };
constexpr uint32_t kTexMtxCount = 10;
constexpr uint8_t kTexMtxIdentity = 0xFF;
void SetNumTexGens(uint8_t count);
// The coordinate is the source (x, y, z, 1) for positions and normals, in the vertex's own space, or
// (s, t, 1, 1) for texture coordinates, through a texture matrix slot 0-9 or the identity.
void SetTexCoordGen(uint8_t texCoord, TexGenSource source, uint8_t matrix = kTexMtxIdentity,
                    TexMtxType type = TexMtxType::Mtx2x4);
// Loads a texture matrix slot (0-9); a 2 x 4 matrix uses the first two rows.
void LoadTexMtx(const float matrix[3][4], uint32_t slot, TexMtxType type);
void SetNumIndStages(uint8_t count);
// Indirect lookups: an indirect stage reads a map at a coordinate; a combiner stage that uses it replaces
// its own coordinate by matrix x (the indirect texel's intensity, alpha and 0, as bytes 0-255) x
// 2^scaleExponent, in texels of the map it samples (its own coordinate wrapped to 0, so the offset alone
// addresses the map). The general shader draws stages with indirect lookups.
constexpr uint32_t kIndStageCount = 4;
void SetIndTexOrder(uint8_t indStage, uint8_t texCoord, uint8_t texMap);
void SetIndTexMtx(uint8_t matrix, const float offsets[2][3], int8_t scaleExponent);
void SetTevIndirect(uint8_t stage, uint8_t indStage, uint8_t matrix);
// As SetTevIndirect, but the offset moves the stage's own coordinate (in texels of the map it samples)
// instead of replacing it. Biased: the indirect bytes count from -128. addPrevious: the offset of the
// stage before it (with an indirect lookup in the same draw) is added, so two lookups can stack.
void SetTevIndirectOffset(uint8_t stage, uint8_t indStage, uint8_t matrix, bool biased, bool addPrevious);
// The stage addresses its map by its own coordinate again.
void SetTevDirect(uint8_t stage);

enum class TevColourArg : uint8_t {
    PrevColour, PrevAlpha, Colour0, Alpha0, Colour1, Alpha1, Colour2, Alpha2,
    TexColour, TexAlpha, RasColour, RasAlpha, One, Half, Konst, Zero,
};
enum class TevAlphaArg : uint8_t { PrevAlpha, Alpha0, Alpha1, Alpha2, TexAlpha, RasAlpha, Konst, Zero };
enum class TevOp : uint8_t { Add, Subtract };
enum class TevBias : uint8_t { Zero, AddHalf, SubtractHalf };
enum class TevScale : uint8_t { One, Two, Four, Half };
enum class TevRegister : uint8_t { Prev, Reg0, Reg1, Reg2 };
enum class TevMode : uint8_t { Modulate, Decal, Blend, Replace, PassColour };
// Constant selections: fixed fractions, or a component of one of the four constant colours.
enum class KonstSel : uint8_t {
    One, SevenEighths, ThreeQuarters, FiveEighths, Half, ThreeEighths, Quarter, Eighth,
    K0Rgb, K1Rgb, K2Rgb, K3Rgb,
    K0R, K1R, K2R, K3R, K0G, K1G, K2G, K3G, K0B, K1B, K2B, K3B, K0A, K1A, K2A, K3A,
};
enum class ColourComponent : uint8_t { Red, Green, Blue, Alpha };

// The console's colour combiner has sixteen stages: the level geometry's three lights take nine of them
// ahead of the material's.
constexpr uint32_t kMaxTevStages = 16;
constexpr uint32_t kTexMapCount = 8;

void SetNumTevStages(uint8_t count);
void SetTevOrder(uint8_t stage, uint8_t texCoord, uint8_t texMap, uint8_t colourChannel);
// A preset combination of inputs and operations.
void SetTevOp(uint8_t stage, TevMode mode);
// Each stage computes d (op) ((1 - c) a + c b) + bias, times the scale, optionally clamped to 0..1.
void SetTevColourIn(uint8_t stage, TevColourArg a, TevColourArg b, TevColourArg c, TevColourArg d);
void SetTevAlphaIn(uint8_t stage, TevAlphaArg a, TevAlphaArg b, TevAlphaArg c, TevAlphaArg d);
void SetTevColourOp(uint8_t stage, TevOp op, TevBias bias, TevScale scale, bool clamp, TevRegister out);
void SetTevAlphaOp(uint8_t stage, TevOp op, TevBias bias, TevScale scale, bool clamp, TevRegister out);
void SetTevColour(TevRegister reg, Colour colour);
void SetTevKColour(uint8_t index, Colour colour);
void SetTevKColourSel(uint8_t stage, KonstSel selection);
void SetTevKAlphaSel(uint8_t stage, KonstSel selection);
void SetTevSwapMode(uint8_t stage, uint8_t rasterTable, uint8_t textureTable);
void SetTevSwapModeTable(uint8_t table, ColourComponent red, ColourComponent green, ColourComponent blue,
                         ColourComponent alpha);

// ==== Fog ===================================================================================================
// Fog blends the fragment's colour towards the fog colour by an amount from its eye distance z:
// t = (z - start) / (end - start) clamped to 0..1; Linear: t; Exp: 1 - 2^(-8t); Exp2: 1 - 2^(-8t^2);
// ReverseExp: 2^(-8(1 - t)); ReverseExp2: 2^(-8(1 - t)^2). The near and far planes are those of the
// projection the fog was set for; alpha is not fogged.
enum class FogType : uint8_t { None, Linear, Exp, Exp2, ReverseExp, ReverseExp2 };
void SetFog(FogType type, float startZ, float endZ, float nearZ, float farZ, Colour colour);

// ==== Textures ============================================================================================

enum class TexelFormat : uint8_t {
    I4 = 0,
    I8 = 1,
    IA4 = 2,
    IA8 = 3,
    RGB565 = 4,
    RGB5A3 = 5,
    RGBA8 = 6,
    CI4 = 8,
    CI8 = 9,
    CI14X2 = 10,
    CMPR = 14,
};
enum class Wrap : uint8_t { Clamp, Repeat, Mirror };
enum class Filter : uint8_t { Near, Linear, NearMipNear, LinearMipNear, NearMipLinear, LinearMipLinear };

// A texture object: where the texels are and how they are read.
struct TexObj {
    const uint8_t* image = nullptr;
    uint32_t imageSize = 0;  // bytes the texels take
    uint16_t width = 0;
    uint16_t height = 0;
    TexelFormat format = TexelFormat::I8;
    Wrap wrapS = Wrap::Clamp;
    Wrap wrapT = Wrap::Clamp;
    Filter minFilter = Filter::Linear;
    Filter magFilter = Filter::Linear;
    bool mipmap = false;
    float lodBias = 0.0f;
};

// Whether the format has a texel decoder on the host (the palette formats have none).
bool IsDecodableFormat(TexelFormat format);
// Bytes the texels of one image take (tiles rounded up); 0 for an unknown format.
uint32_t GetTexelDataSize(TexelFormat format, uint16_t width, uint16_t height);
// Decodes one image into RGBA8 (width x height x 4 bytes, rows top to bottom) as the sampler reads it:
// intensity formats give (I, I, I, I) or (I, I, I, A), colour formats without alpha give alpha 255.
// False, with the output untouched, when the format is unknown or the data is short.
bool DecodeTexels(TexelFormat format, uint16_t width, uint16_t height, const uint8_t* data, size_t dataSize,
                  uint8_t* rgbaOut);

void InitTexObj(TexObj* object, const void* image, uint16_t width, uint16_t height, TexelFormat format, Wrap wrapS,
                Wrap wrapT, bool mipmap);
void InitTexObjLod(TexObj* object, Filter minFilter, Filter magFilter, float lodBias);
uint16_t GetTexObjWidth(const TexObj* object);
uint16_t GetTexObjHeight(const TexObj* object);
void LoadTexObj(const TexObj* object, uint8_t map);
void InvalidateTextureCache();

// ==== Texture-palette (TPL) files ==========================================================================
// Big-endian: version word, image count, offset of the image table; each table entry holds the offsets
// of an image header and of a palette header (0: none). Image header: height (u16), width (u16), format,
// data offset, wrap s, wrap t, min filter, mag filter (u32 each), lod bias (f32), edge lod, min lod,
// max lod, unpacked (one byte each). Offsets count from the file's start.

constexpr uint32_t kTplVersion = 0x0020AF30u;
constexpr uint32_t kTplImageHeaderSize = 36;
constexpr uint32_t kTplPaletteHeaderSize = 12;
constexpr uint16_t kTplMaxDimension = 1024;

// Binds a loaded file. The console turns the file's offsets into addresses; on a 64-bit host an address
// does not fit the file's 32-bit fields, so the offsets stay and are resolved against the file at use,
// and the file's bytes are never written. Every offset, count and size is checked against the file's
// length: a file that fails the checks is refused (false). The version word is the caller's to check.
bool TplBind(uint8_t* file, uint32_t fileSize);
// The number of images of a bound file (0 when it was not bound or is malformed).
uint32_t TplGetImageCount(const uint8_t* file, uint32_t fileSize);
// Fills a texture object from one image of a bound file; false (object untouched) when the image does
// not exist, its format has no decoder or its texels do not fit the file.
bool TplGetTexObj(const uint8_t* file, uint32_t fileSize, uint32_t image, TexObj* object);

}  // namespace console::gfx
