/*
 * Fills the lighting system from the level's light chunk: ambient colours first, then one light
 * for each record. ReadLights does the reading and may stop part way; Process then rebuilds the
 * static photon list from whatever the store holds. Each record is read whole into a local buffer
 * before a light is allocated, so a short record adds no half-filled light.
 */
#include "engine/render/Tavik_Chunk_Lights.h"

#include <bit>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Round.h"
#include "engine/render/Tavik_Lighting_System.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"

namespace {

// Rounds first and clamps after: 0.5 becomes 127.5 and so 128, while 1.2 becomes 306 and is held
// at 255.
uint32_t PackChannel(float fValue) {
    const int32_t iValue = Tavik_RoundHalfAwayFromZero(fValue * 255.0f);
    return static_cast<uint32_t>(iValue < 0 ? 0 : (iValue > 255 ? 255 : iValue));
}

// Offsets are bytes into a big-endian record. The last field read is the flags word at 80, so the
// record must hold at least 84 bytes.
void ParseLight(const uint8_t* pRecord, Tavik_Light& xLight) {
    auto Float = [pRecord](uint32_t uOffset) { return Tavik_BigEndian::ReadFloat(pRecord + uOffset); };
    xLight.m_xPosition = Tavik_Vector_3(Float(0), Float(4), Float(8));
    for (uint32_t u = 0; u < 3; ++u) {
        xLight.m_afUnused1[u] = Float(12 + 4 * u);
    }
    xLight.m_fRed = Float(24);
    xLight.m_fGreen = Float(28);
    xLight.m_fBlue = Float(32);
    xLight.m_fIntensity = Float(36);
    xLight.m_fRange = Float(40);
    xLight.m_afUnused2[0] = Float(44);
    xLight.m_afUnused2[1] = Float(48);
    xLight.m_fShadowStrength = Float(52);
    xLight.m_xBoundingBox = Tavik_Bounding_Box(Float(56), Float(60), Float(64), Float(68), Float(72), Float(76));
    xLight.m_uFlags = Tavik_BigEndian::ReadU32(pRecord + 80);
    // The base copies keep the position and range as loaded, apart from the fields they are taken
    // from.
    xLight.m_xBasePosition = xLight.m_xPosition;
    xLight.m_fBaseRange = xLight.m_fRange;
    xLight.m_bEnabled = true;
}

}  // namespace

bool Tavik_Chunk_Lights::Process(Tavik_Chunk_Stream& xStream) {
    // The result is held back so that the list is rebuilt after a failed read too; lights stored
    // before the failure are then still covered.
    const bool bRead = ReadLights(xStream);
    Tavik_Lighting_System::MakeStaticPhotonsList();
    return bRead;
}

bool Tavik_Chunk_Lights::ReadLights(Tavik_Chunk_Stream& xStream) {
    // Seven words, checked before the first ambient value is written, so a chunk too short for
    // them leaves all the ambient settings alone.
    if (!Tavik_ChunkHasBytes(xStream, AMBIENT_BYTES)) {
        return false;
    }
    Tavik_Lighting_System::AmbientR = std::bit_cast<float>(m_xHeader.GetExtraWord(1));
    Tavik_Lighting_System::AmbientG = std::bit_cast<float>(m_xHeader.GetExtraWord(2));
    Tavik_Lighting_System::AmbientB = std::bit_cast<float>(m_xHeader.GetExtraWord(3));
    uint32_t uUseHemisphere = 0;
    xStream >> Tavik_Lighting_System::s_fEntityAmbientR >> Tavik_Lighting_System::s_fEntityAmbientG >>
        Tavik_Lighting_System::s_fEntityAmbientB >> Tavik_Lighting_System::s_fBottomAmbientR >>
        Tavik_Lighting_System::s_fBottomAmbientG >> Tavik_Lighting_System::s_fBottomAmbientB >> uUseHemisphere;
    // Red in the high byte, then green, then blue: 1, 0.5 and 0 pack to 0xFF8000.
    Tavik_Lighting_System::s_uEntityAmbientRGB = (PackChannel(Tavik_Lighting_System::s_fEntityAmbientR) << 16) |
                                                 (PackChannel(Tavik_Lighting_System::s_fEntityAmbientG) << 8) |
                                                 PackChannel(Tavik_Lighting_System::s_fEntityAmbientB);
    Tavik_Lighting_System::s_bUseHemisphereAmbient = uUseHemisphere != 0;

    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    // The ambient colours are already in force here and stay so when the count is refused.
    if (!Tavik_ChunkCanHold(xStream, uCount, LIGHT_RECORD_SIZE)) {
        return false;
    }
    // Room is made light by light as the records arrive: in a compressed file the count is only a claim.
    for (uint32_t u = 0; u < uCount; ++u) {
        uint8_t aucRecord[LIGHT_RECORD_SIZE];
        if (!xStream.ReadData(aucRecord, LIGHT_RECORD_SIZE) || !Tavik_Lighting_System::ReserveLights(1)) {
            return false;
        }
        Tavik_Light* const pxLight = Tavik_Lighting_System::AllocateLight();
        if (pxLight == nullptr) {
            return false;
        }
        ParseLight(aucRecord, *pxLight);
    }
    return true;
}
