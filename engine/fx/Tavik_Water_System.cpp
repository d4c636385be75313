/*
 * Keeps a table of water packets and a block of raw control words, advances the animation values
 * and chooses which packets are drawn. A packet is allocated into the table, its vertex list is
 * sized and then filled, and from then on it counts only while its module is visible to the
 * current camera. Update reads rates from the controls and writes one derived word back into them.
 * Render and the height query both walk the table from the end, so the order of the table matters
 * and removal preserves it. Initialise must run before the control defaults apply, and Shutdown
 * releases the table itself.
 */
#include "engine/fx/Tavik_Water_System.h"

#include <bit>
#include <cmath>
#include <new>

#include "engine/core/Tavik_Round.h"
#include "engine/fx/Tavik_Chunk_WaterControl.h"
#include "engine/fx/Tavik_Chunk_WaterPacket.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_Water_System::Env_Water_Controls Tavik_Water_System::s_xEnvController;
// Null until Initialise points it at s_xEnvController; Update copes with both states.
Tavik_Water_System::Env_Water_Controls* Tavik_Water_System::s_pxController = nullptr;
Tavik_Water_Packet** Tavik_Water_System::s_ppxWaterPackets = nullptr;
uint32_t Tavik_Water_System::s_uNumberOfWaterPackets = 0;
// Slots allocated in the pointer array, at least s_uNumberOfWaterPackets; only the slots below
// that count hold live packets.
uint32_t Tavik_Water_System::s_uWaterPacketCapacity = 0;
float Tavik_Water_System::s_fWaterCycleTime1 = 0.0f;
float Tavik_Water_System::s_fWaterCycleTime2 = 0.0f;
float Tavik_Water_System::s_fWaterCycleTime3 = 0.0f;
float Tavik_Water_System::s_afBasePassUVOffset[2] = {0.0f, 0.0f};

namespace {

// Rounds first and clamps afterwards, so the result fits in eight bits and cannot spill into a
// neighbouring channel when AddVertex shifts it: -3.0 gives 0, 127.5 gives 128 and 300.0 gives
// 255.
uint32_t ColourByte(float fValue) {
    const int32_t iValue = Tavik_RoundHalfAwayFromZero(fValue);
    return static_cast<uint32_t>(iValue < 0 ? 0 : (iValue > 255 ? 255 : iValue));
}

}  // namespace

// ---- Vertex lists ------------------------------------------------------------------------------------------

bool Tavik_Platform_Water_Packet::SetVertexCount(uint32_t uCount) {
    // The old list goes before the new one is requested, and both counts drop to zero with it. A
    // failed allocation therefore leaves an empty list to which AddVertex adds nothing.
    delete[] m_pxVertices;
    m_pxVertices = nullptr;
    m_uVertexCount = 0;
    m_uNumAdded = 0;
    if (uCount == 0) {
        return true;
    }
    m_pxVertices = new (std::nothrow) Tavik_GX_Water_Vertex[uCount];
    if (m_pxVertices == nullptr) {
        return false;
    }
    // Set only once the array exists, because AddVertex uses this count as its sole bound before
    // writing.
    m_uVertexCount = uCount;
    return true;
}

void Tavik_Platform_Water_Packet::AddVertex(float fX, float fY, float fZ, float fRed, float fGreen, float fBlue,
                                            float fU, float fV) {
    if (m_uNumAdded >= m_uVertexCount) {
        return;
    }
    Tavik_GX_Water_Vertex& xVertex = m_pxVertices[m_uNumAdded++];
    xVertex.m_fX = fX;
    xVertex.m_fY = fY;
    xVertex.m_fZ = fZ;
    // Red lands in the top byte and alpha is fixed at 0xFF: red 255, green 128, blue 0 packs to
    // 0xFF8000FF.
    xVertex.m_uColour = (ColourByte(fRed) << 24) | (ColourByte(fGreen) << 16) | (ColourByte(fBlue) << 8) | 0xFFu;
    xVertex.m_fU = fU;
    xVertex.m_fV = fV;
}

// ---- Controls ----------------------------------------------------------------------------------------------

float Tavik_Water_System::Env_Water_Controls::GetFloat(uint32_t uWord) const {
    // The words are stored as plain 32-bit patterns, so a float is recovered bit for bit, not
    // converted. A word must be read with the accessor of the type it was written with: the
    // integer 14 read here would be a tiny fraction, not 14.0. An index past the last word reads
    // 0.0.
    return uWord < NUM_CONTROL_WORDS ? std::bit_cast<float>(m_auWords[uWord]) : 0.0f;
}

void Tavik_Water_System::Env_Water_Controls::SetFloat(uint32_t uWord, float fValue) {
    if (uWord < NUM_CONTROL_WORDS) {
        m_auWords[uWord] = std::bit_cast<uint32_t>(fValue);
    }
}

int32_t Tavik_Water_System::Env_Water_Controls::GetSigned(uint32_t uWord) const {
    return uWord < NUM_CONTROL_WORDS ? static_cast<int32_t>(m_auWords[uWord]) : 0;
}

void Tavik_Water_System::Env_Water_Controls::SetSigned(uint32_t uWord, int32_t iValue) {
    if (uWord < NUM_CONTROL_WORDS) {
        m_auWords[uWord] = static_cast<uint32_t>(iValue);
    }
}

// Fills every word from the float table, then overwrites the words that hold integers. The order
// matters: run the other way round, the loop would wipe the flag, the -1 texture handles and the
// 14 in word 34 back to zero bits.
void Tavik_Water_System::Env_Water_Controls::SetDefaults() {
    static constexpr float kFloats[NUM_CONTROL_WORDS] = {
        0.15f, 0.4f,  0.1f,  0.05f,   0.0f,   0.15f, 0.05f, 0.057f, 0.05f, -6.0f, 6.0f,  3.0f,
        1000.f, 500.f, 40.f, 1600.f,  0.7f,   0.3f,  128.f, 200.f,  0.0f,  0.7f,  -0.3f, 0.7f,
        0.0f,  0.0f,  0.0f,  0.0f,    0.0f,   0.0f,  0.5f,  0.5f,   1.0f,  -1.4f, 0.0f,  1.0f,
        0.0f,  15.0f, 100.f, 1.0f,    30.0f,  60.0f, 0.0f,  0.0f,   1.0f,  1.0f,  0.0f};
    for (uint32_t u = 0; u < NUM_CONTROL_WORDS; ++u) {
        SetFloat(u, kFloats[u]);
    }
    SetFlag(1);
    SetSigned(24, 0);
    SetSigned(25, 0);
    SetSigned(26, 0);
    for (uint32_t u = 0; u < NUM_TEXTURES; ++u) {
        SetSigned(WORD_FIRST_TEXTURE + u, -1);
    }
    SetSigned(WORD_SIGNED_34, 14);
}

// ---- System ------------------------------------------------------------------------------------------------

void Tavik_Water_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("WTPK"), &Tavik_RunChunkReader<Tavik_Chunk_WaterPacket>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("WTCN"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_WaterControl>);
    s_xEnvController.SetDefaults();
    s_pxController = &s_xEnvController;
    // Empties the table but keeps its array, so a repeated start reuses the room already
    // allocated.
    FreePackets();
    s_afBasePassUVOffset[0] = s_afBasePassUVOffset[1] = 0.0f;
    s_xEnvController.SetFloat(44, 1.0f);
    s_xEnvController.SetFloat(45, 1.0f);
}

// The three wave cycles and the controls carry on unchanged; only the packets and the texture
// scroll start afresh.
void Tavik_Water_System::Reset() {
    FreePackets();
    s_afBasePassUVOffset[0] = s_afBasePassUVOffset[1] = 0.0f;
}

void Tavik_Water_System::Shutdown() {
    // The packets go first, since they can be reached only through the array deleted next. Zeroing
    // the capacity as well makes a later AllocateWaterPacket start again with a new array.
    FreePackets();
    delete[] s_ppxWaterPackets;
    s_ppxWaterPackets = nullptr;
    s_uWaterPacketCapacity = 0;
}

namespace {

void AdvanceCycle(float& fCycle, float fStep) {
    fCycle += fStep;
    if (fCycle > 1.0f) {
        fCycle -= 1.0f;
    }
}

}  // namespace

void Tavik_Water_System::Update(float fTimeStep) {
    // Before the first start-up the controls are the zeroed static ones.
    Env_Water_Controls& xControls = s_pxController != nullptr ? *s_pxController : s_xEnvController;
    // Words 0 to 2 are the cycles' rates per unit of time step; with the default 0.15 in word 0, a
    // step of 0.5 moves the first cycle by 0.075.
    AdvanceCycle(s_fWaterCycleTime1, fTimeStep * xControls.GetFloat(0));
    AdvanceCycle(s_fWaterCycleTime2, fTimeStep * xControls.GetFloat(1));
    AdvanceCycle(s_fWaterCycleTime3, fTimeStep * xControls.GetFloat(2));
    for (uint32_t uAxis = 0; uAxis < 2; ++uAxis) {
        const float fOffset = s_afBasePassUVOffset[uAxis] + fTimeStep * xControls.GetFloat(42 + uAxis);
        // Dropping the whole part keeps the offset small however long the level runs. The sign
        // survives, so a scroll with a negative rate goes from -1.25 to -0.25.
        s_afBasePassUVOffset[uAxis] = fOffset - std::trunc(fOffset);
    }
    // The defaults give 0.7 + 0.04811 * (6 + 6) * 0.3, about 0.873, whose reciprocal exceeds 1 and
    // is capped at 1.0. With word 16 at 1.5 the divisor is about 1.673 and the factor about 0.598.
    // A divisor of zero or less skips the division and yields 1.0.
    const float fDivisor = xControls.GetFloat(16) + 0.04811f * (std::fabs(xControls.GetFloat(9)) +
                                                                 std::fabs(xControls.GetFloat(10))) *
                                                        std::fabs(xControls.GetFloat(17));
    xControls.SetFloat(Env_Water_Controls::WORD_BRIGHTNESS, fDivisor > 0.0f ? std::fmin(1.0f, 1.0f / fDivisor) : 1.0f);
}

bool Tavik_Water_System::IsPacketVisible(const Tavik_Water_Packet& xPacket) {
    // The module index comes from the level file: it is checked before it picks a visibility byte.
    const Tavik_Module_Handler& xModules = Tavik_Module_System::s_xHandler;
    // A packet whose index was left at its default 0xFFFFFFFF stops here whatever the module
    // count.
    if (xPacket.m_uModuleIndex >= static_cast<uint32_t>(xModules.GetNumModules())) {
        return false;
    }
    return xModules.IsModuleVisibleForCurrentCamera(static_cast<int32_t>(xPacket.m_uModuleIndex));
}

bool Tavik_Water_System::IsAnyWaterVisible() {
    for (uint32_t uPacket = 0; uPacket < s_uNumberOfWaterPackets; ++uPacket) {
        if (s_ppxWaterPackets[uPacket] != nullptr && IsPacketVisible(*s_ppxWaterPackets[uPacket])) {
            return true;
        }
    }
    return false;
}

// Visibility depends on the current camera, so each camera is selected before the packets are
// tested, and the caller's camera is put back at the end. With no packets the platform set-up is
// skipped altogether.
void Tavik_Water_System::Render() {
    if (s_uNumberOfWaterPackets == 0) {
        return;
    }
    Platform_BeginRender();
    const uint32_t uSavedCamera = Tavik_Camera::s_uCameraIndex;
    for (int32_t iCamera = 0; iCamera < Tavik_Camera::s_iNumberOfCameras && iCamera < 4; ++iCamera) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        Platform_ApplyCamera();
        // The test comes before the decrement, so three packets are visited as 2, 1, 0 and the
        // unsigned index is never used after wrapping.
        for (uint32_t uPacket = s_uNumberOfWaterPackets; uPacket-- > 0;) {
            if (s_ppxWaterPackets[uPacket] != nullptr && IsPacketVisible(*s_ppxWaterPackets[uPacket])) {
                Platform_Render(s_ppxWaterPackets[uPacket]->m_xPlatformPacket);
            }
        }
    }
    Tavik_Camera::SetCurrentCamera(uSavedCamera);
    Platform_EndRender();
}

// Packets are looked at in the order the water pass draws them, the last read first: of two visible
// surfaces, the one read later gives the height.
float Tavik_Water_System::GetVisibleWaterYPosition() {
    // The current camera decides the answer, so the caller selects it beforehand. A result of 0.0
    // can also be a real surface at that height; IsAnyWaterVisible tells the two cases apart.
    for (uint32_t uPacket = s_uNumberOfWaterPackets; uPacket-- > 0;) {
        const Tavik_Water_Packet* const pxPacket = s_ppxWaterPackets[uPacket];
        if (pxPacket != nullptr && IsPacketVisible(*pxPacket)) {
            return pxPacket->m_fSurfaceHeight;
        }
    }
    return 0.0f;
}

// The table owns the packet it returns, until FreeWaterPacket or FreePackets deletes it. Growth
// copies pointers only, so packets handed out earlier keep their addresses.
Tavik_Water_Packet* Tavik_Water_System::AllocateWaterPacket() {
    if (s_uNumberOfWaterPackets == s_uWaterPacketCapacity) {
        const uint32_t uCapacity = s_uWaterPacketCapacity == 0 ? 8 : s_uWaterPacketCapacity * 2;
        // Capacity runs 8, 16, 32 and so on; doubling 0x80000000 would wrap to 0, which this test
        // turns into a failure.
        if (uCapacity <= s_uWaterPacketCapacity) {
            return nullptr;
        }
        Tavik_Water_Packet** const ppxPackets = new (std::nothrow) Tavik_Water_Packet*[uCapacity];
        if (ppxPackets == nullptr) {
            return nullptr;
        }
        for (uint32_t u = 0; u < s_uNumberOfWaterPackets; ++u) {
            ppxPackets[u] = s_ppxWaterPackets[u];
        }
        // The old array is released only after the new one is filled, so a failed allocation
        // leaves the table usable.
        delete[] s_ppxWaterPackets;
        s_ppxWaterPackets = ppxPackets;
        s_uWaterPacketCapacity = uCapacity;
    }
    Tavik_Water_Packet* const pxPacket = new (std::nothrow) Tavik_Water_Packet;
    if (pxPacket != nullptr) {
        s_ppxWaterPackets[s_uNumberOfWaterPackets++] = pxPacket;
    }
    return pxPacket;
}

// A pointer that is not in the table is ignored, and the pointer is compared before it is deleted.
void Tavik_Water_System::FreeWaterPacket(Tavik_Water_Packet* pxPacket) {
    for (uint32_t u = 0; u < s_uNumberOfWaterPackets; ++u) {
        if (s_ppxWaterPackets[u] == pxPacket) {
            delete pxPacket;
            // Closing the gap by shifting, not by moving the last packet in, keeps the read order
            // that drawing and the height query follow. Later packets drop by one index.
            for (uint32_t v = u + 1; v < s_uNumberOfWaterPackets; ++v) {
                s_ppxWaterPackets[v - 1] = s_ppxWaterPackets[v];
            }
            --s_uNumberOfWaterPackets;
            return;
        }
    }
}

Tavik_Water_Packet* Tavik_Water_System::GetWaterPacket(uint32_t uIndex) {
    return uIndex < s_uNumberOfWaterPackets ? s_ppxWaterPackets[uIndex] : nullptr;
}

// Deleting a packet also releases its vertices through the destructor of its platform part. The
// array and capacity stay for the next level; old pointers remain in it, but the loops stop at the
// count, now 0.
void Tavik_Water_System::FreePackets() {
    for (uint32_t u = 0; u < s_uNumberOfWaterPackets; ++u) {
        delete s_ppxWaterPackets[u];
    }
    s_uNumberOfWaterPackets = 0;
}
