/*
 * Brackets each picture between BeginFrame and EndFrame and holds the static state that the
 * renderers share, leaving device work to the Platform_* functions. Initialise registers the
 * readers of two level chunks before it starts the platform half. BeginFrame zeroes the
 * statistics, and draw code then adds to them through the frame.
 */
#include "engine/render/Tavik_Render.h"

#include <cstring>

#include "engine/render/Tavik_Chunk_LightVisibilities.h"
#include "engine/render/Tavik_Chunk_RenderSettings.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_Render_States Tavik_Render::CurrentStates;
Tavik_Overlay_Quad Tavik_Render::Overlay;
int32_t Tavik_Render::s_aiNumberOfTrianglesRendered[kNumTriangleCounters] = {};
int32_t Tavik_Render::s_iNumTriPassesRendered = 0;
int32_t Tavik_Render::s_iNumberOfPatchesRendered = 0;
uint32_t Tavik_Render::s_uNumParticlesRendered = 0;
uint32_t Tavik_Render::s_uNumSmoothSkinsRendered = 0;
uint32_t Tavik_Render::s_uNumHierarchiesRendered = 0;
uint32_t Tavik_Render::s_uNumShapesRendered = 0;
int32_t Tavik_Render::s_eRenderStyle = 0;
bool Tavik_Render::s_bCurrentlyRendering = false;
bool Tavik_Render::s_bEnableScreenClear = true;
bool Tavik_Render::s_bCutsceneHasCameraControl = false;
bool Tavik_Render::s_bRenderMirrored = false;
bool Tavik_Render::s_bRenderForWidescreen = false;
Tavik_Vector_2 Tavik_Render::s_xSubPixelOffset;
Tavik_String Tavik_Render::s_xReflectanceMapTextureName;
int32_t Tavik_Render::s_iReflectanceMapTextureIndex = -1;

void Tavik_Render::Initialise() {
    s_bCutsceneHasCameraControl = false;
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("REND"), &Tavik_RunChunkReader<Tavik_Chunk_RenderSettings>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LVIS"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_LightVisibilities>);
    Platform_Initialise();
}

void Tavik_Render::EarlyShutdown() { Platform_EarlyShutdown(); }

void Tavik_Render::LateShutdown() { Platform_LateShutdown(); }

void Tavik_Render::Reset() {
    Platform_Reset();
    // Index and name are dropped together, so neither outlives the reset; SetReflectanceMapName
    // has to run again to give a new index.
    s_iReflectanceMapTextureIndex = -1;
    s_xReflectanceMapTextureName.Clear();
}

void Tavik_Render::BeginFrame() {
    std::memset(s_aiNumberOfTrianglesRendered, 0, sizeof s_aiNumberOfTrianglesRendered);
    s_iNumTriPassesRendered = 0;
    s_iNumberOfPatchesRendered = 0;
    s_uNumParticlesRendered = 0;
    s_uNumSmoothSkinsRendered = 0;
    s_uNumHierarchiesRendered = 0;
    s_uNumShapesRendered = 0;
    // Set before the platform call here and cleared after the one in EndFrame, so the flag also
    // covers the platform's own frame start and end.
    s_bCurrentlyRendering = true;
    Platform_BeginFrame();
}

void Tavik_Render::EndFrame() {
    Platform_EndFrame();
    s_bCurrentlyRendering = false;
}

void Tavik_Render::FlushDisplay() { Platform_FlushDisplay(); }

// Remembering the flag lets these objects nest: an inner one finds it already false, flushes
// nothing and puts false back, and the outer one restores true.
Tavik_Render::UnsqueezedDrawing::UnsqueezedDrawing() : m_bWasSqueezed(s_bRenderForWidescreen) {
    if (m_bWasSqueezed) {
        FlushDisplay();
    }
    s_bRenderForWidescreen = false;
}

Tavik_Render::UnsqueezedDrawing::~UnsqueezedDrawing() {
    if (m_bWasSqueezed) {
        // What was drawn unsqueezed has to go out before the flag turns true again.
        FlushDisplay();
    }
    s_bRenderForWidescreen = m_bWasSqueezed;
}

namespace {

// Adds as unsigned because signed overflow is undefined in C++: 2147483647 plus 1 becomes
// -2147483648.
int32_t WrappingSum(int32_t iCount, uint32_t uAdded) {
    return static_cast<int32_t>(static_cast<uint32_t>(iCount) + uAdded);
}

}  // namespace

void Tavik_Render::AddTrianglesRendered(uint32_t uCounter, uint32_t uTriangles) {
    // A counter of 11 or more skips the table, yet its triangles still count in the pass total
    // below.
    if (uCounter < kNumTriangleCounters) {
        s_aiNumberOfTrianglesRendered[uCounter] = WrappingSum(s_aiNumberOfTrianglesRendered[uCounter], uTriangles);
    }
    s_iNumTriPassesRendered = WrappingSum(s_iNumTriPassesRendered, uTriangles);
}

void Tavik_Render::Render2DLine(const Tavik_Vector_2& xFrom, const Tavik_Vector_2& xTo, uint32_t uARGB) {
    Platform_Render2DLine(xFrom, xTo, uARGB);
}

void Tavik_Render::SetReflectanceMapName(const char* pszName) {
    // The very buffer already held is kept as it is.
    if (pszName == nullptr || pszName != s_xReflectanceMapTextureName.GetText()) {
        // A copy that cannot be made leaves the name empty, so the default map is used.
        if (!s_xReflectanceMapTextureName.Set(pszName != nullptr ? pszName : "")) {
            s_xReflectanceMapTextureName.Clear();
        }
    }
    // The fallback name is used only for the registration; the held name stays empty. Registration
    // runs on every call, even when the name is unchanged, so it uses the reset group current at
    // that moment.
    const char* pszHeld = s_xReflectanceMapTextureName.GetTextOrEmpty();
    const char* pszRegistered = pszHeld[0] != '\0' ? pszHeld : kDefaultReflectanceMapName;
    s_iReflectanceMapTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(
        pszRegistered, Tavik_Texture_Management::s_uCurResetGroup, nullptr);
}
