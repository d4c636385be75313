// The graphics stand-in's recorder and its controls: every call into the drawing library is logged as
// a command (state changes, texture binds, matrix loads, draws with their vertices, copies, draw-sync
// tokens). Tests read the log and drive the simulated hardware step by step; the executor that draws
// the commands with OpenGL is switched on here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_arena.h"

namespace console::gfx {

enum class Op : uint16_t {
    // Display
    ConfigureDisplay, SetNextFrameBuffer, SetBlack, DisplayFlush,
    // Processor
    InitGpu, SetDrawSync, FlushCommands, DrawDone, EnableBreakPoint, DisableBreakPoint, SetCurrentThread,
    // State
    SetViewport, SetScissor, SetZMode, SetZCompareLocation, SetZScaleOffset, SetBlendMode, SetAlphaCompare,
    SetCullMode, SetDither, SetColourUpdate, SetAlphaUpdate, SetPixelFormat, SetLineWidth,
    // Copies
    SetCopyClear, SetCopyFilter, SetDispCopySrc, SetDispCopyDst, SetDispCopyYScale, SetDispCopyGamma, CopyDisp,
    // Matrices
    LoadProjection, LoadPositionMatrix, LoadNormalMatrix, SetCurrentMatrix,
    // Vertices
    ClearVertexDescription, SetVertexDescription, SetVertexAttributeFormat, InvalidateVertexCache, Draw,
    // Channels, coordinates, combiner
    SetNumChans, SetChanCtrl, SetChanAmbColour, SetChanMatColour, SetNumTexGens, SetTexCoordGen, SetNumIndStages,
    SetNumTevStages, SetTevOrder, SetTevOp, SetTevColourIn, SetTevAlphaIn, SetTevColourOp, SetTevAlphaOp,
    SetTevColour, SetTevKColour, SetTevKColourSel, SetTevKAlphaSel, SetTevSwapMode, SetTevSwapModeTable,
    // Textures
    LoadTexObj, InvalidateTextureCache,
    // Vertex arrays, display lists, lights, texture matrices, fog
    SetArray, CallDisplayList, LoadLightObj, LoadTexMtx, SetFog,
    // Copies into textures and indirect lookups
    SetTexCopySrc, SetTexCopyDst, CopyTex, PixModeSync, SetIndTexOrder, SetIndTexMtx, SetTevIndirect, SetTevDirect,
    SetTevIndirectOffset,
    Count
};

const char* OpName(Op op);

// One vertex as drawn: missing attributes stay zero.
struct Vertex {
    float position[3] = {};
    float normal[3] = {};
    uint8_t colour[2][4] = {};
    float texCoord[2][2] = {};
};

// A draw's vertices, kept in the recorder's own recycled memory rather than the game's heap.
using VertexList = std::vector<Vertex, detail::PoolAllocator<Vertex>>;

// One logged call. The meaning of the integer and float arguments is the call's own, in the order of
// its parameters; Describe() prints them by name.
struct Command {
    Op op = Op::Count;
    int32_t i[12] = {};
    float f[16] = {};
    const void* pointer = nullptr;  // frame buffer, texel data, FIFO address
    VertexList vertices;            // Draw only
    std::string Describe() const;
};

// ---- The log -----------------------------------------------------------------------------------------
// State changes and draws are recorded by each thread without a lock and reach the processor (and the
// log) in one go when the thread next makes any other call, these included, or copies its frame.
// Holds the calls since ClearLog. Unless kept across frames, each copy to a display buffer ends the
// frame and the log starts again, so it never grows past one frame.
const std::vector<Command>& GetLog();
void ClearLog();
void KeepLogAcrossFrames(bool keep);
// The log's entries of one kind, and the descriptions of all entries whose name starts with a prefix.
std::vector<Command> GetLogged(Op op);
std::vector<std::string> DescribeLog(const std::vector<std::string>& prefixes = {});

// ---- Simulated hardware (tests) ----------------------------------------------------------------------
// With a lazy processor, commands wait in the FIFO until Idle, DrawDone or StepGpu lets it run, so that
// the CPU can get ahead of it.
void SetLazyGpu(bool lazy);
// Lets the processor execute at most count commands (stopping at an armed breakpoint).
void StepGpu(uint32_t count);
// One retrace now, whatever the clock says.
void StepRetrace();
// Bytes issued into the CPU FIFO that the processor has not executed yet.
uint32_t GetPendingFifoBytes();
// The buffer the display shows now, and how many new pictures it has shown (black ones not counted).
const void* GetDisplayedBuffer();
uint64_t GetDisplayedFrameCount();
// Puts the simulated hardware back to its power-on state (not the executor).
void ResetHardware();

// ---- The executor ------------------------------------------------------------------------------------
// Draws the commands with OpenGL 3.3 through EGL without a window (Mesa's software renderer where there
// is no GPU). Started by InitGpu when frames are written (--frames-out without --headless-null), or by a
// test. Returns whether it runs; false when EGL or OpenGL cannot be set up.
bool StartExecutor();
bool IsExecutorRunning();
// Draws what is queued, ends the executor's thread and forgets its textures and pictures; a later
// StartExecutor begins again from nothing (benchmarks and tests that draw leave no executor behind).
void StopExecutor();
// The last image copied into a display buffer, RGBA8 rows top to bottom (waits for the executor).
// False when the executor is not running or nothing was copied there. While frames are written with
// --frame-every above 1, only the frames written are drawn and copied: a buffer keeps the last of those.
bool ReadDisplayBuffer(const void* buffer, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height);
// Waits until the executor has drawn everything issued so far (and written any PNG it was asked for).
void FinishExecutor();
// Whether combiner set-ups are drawn with programs specialised to them (the default) or all with the
// general shader; both give the same picture, to the rounding of the last step. Takes effect in order
// with the commands around it.
void UseSpecialisedShaders(bool use);
// The specialised programs the executor has built so far (waits for the executor).
uint32_t GetSpecialisedShaderCount();
// Blocks of memory the recorder has taken from the host for commands and vertices: once a frame's
// worth has been seen, recording more frames like it takes none.
uint64_t GetRecorderHostBlocks();

}  // namespace console::gfx
