/*
 * Owns the level's array of lights and the ambient colours, and turns the static lights into
 * photons for the photon system. Lights are added in two steps: ReserveLights makes room, then
 * AllocateLight hands out the next record without ever growing the array. MakeStaticPhotonsList
 * works from the records as they stand when it is called, so it has to run after they are filled
 * in, and again if they change.
 */
#include "engine/render/Tavik_Lighting_System.h"

#include <new>

#include "engine/render/Tavik_Chunk_Lights.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

int32_t Tavik_Lighting_System::NumberOfActiveLights = 0;
Tavik_Light* Tavik_Lighting_System::LightStorage = nullptr;
int32_t Tavik_Lighting_System::s_iLightStorageSize = 0;
float Tavik_Lighting_System::AmbientR = 20.0f;
float Tavik_Lighting_System::AmbientG = 20.0f;
float Tavik_Lighting_System::AmbientB = 20.0f;
float Tavik_Lighting_System::s_fBottomAmbientR = 0.0f;
float Tavik_Lighting_System::s_fBottomAmbientG = 0.0f;
float Tavik_Lighting_System::s_fBottomAmbientB = 0.0f;
bool Tavik_Lighting_System::s_bUseHemisphereAmbient = false;
float Tavik_Lighting_System::s_fEntityAmbientR = 0.0f;
float Tavik_Lighting_System::s_fEntityAmbientG = 0.0f;
float Tavik_Lighting_System::s_fEntityAmbientB = 0.0f;
uint32_t Tavik_Lighting_System::s_uEntityAmbientRGB = 0;

void Tavik_Lighting_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LITE"), &Tavik_RunChunkReader<Tavik_Chunk_Lights>);
    Tavik_Photon_System::Initialise();
}

void Tavik_Lighting_System::Shutdown() {
    FreeLights();
    Tavik_Photon_System::Shutdown();
}

void Tavik_Lighting_System::Reset() {
    FreeLights();
    AmbientR = AmbientG = AmbientB = 20.0f;
    s_fBottomAmbientR = s_fBottomAmbientG = s_fBottomAmbientB = 0.0f;
    s_bUseHemisphereAmbient = false;
    s_fEntityAmbientR = s_fEntityAmbientG = s_fEntityAmbientB = 0.0f;
    s_uEntityAmbientRGB = 0;
    // With no lights left this leaves no static photons.
    MakeStaticPhotonsList();
    Tavik_Photon_System::Reset();
}

// Makes room for uCount more lights, cut down to what MAX_LIGHTS still allows; a cut request still
// returns true, so callers must also check AllocateLight for null. Growing moves the records to a
// new block, so a pointer from AllocateLight must not be kept across this call.
bool Tavik_Lighting_System::ReserveLights(uint32_t uCount) {
    const uint32_t uRoom = static_cast<uint32_t>(MAX_LIGHTS - NumberOfActiveLights);
    int32_t iWanted = NumberOfActiveLights + static_cast<int32_t>(uCount < uRoom ? uCount : uRoom);
    if (iWanted <= s_iLightStorageSize) {
        return true;
    }
    // Growing by doubling lets a reader reserve light by light as the records arrive.
    if (iWanted < 2 * s_iLightStorageSize) {
        // With 8 records stored in room for 8, reserving one more wants 9 and is raised to 16, or
        // to MAX_LIGHTS if that is less.
        iWanted = 2 * s_iLightStorageSize < MAX_LIGHTS ? 2 * s_iLightStorageSize : MAX_LIGHTS;
    }
    // A second light chunk grows the storage rather than replacing it, so the records already handed
    // out stay inside it and the count never runs past it.
    Tavik_Light* const pxStorage = new (std::nothrow) Tavik_Light[iWanted];
    if (pxStorage == nullptr) {
        // Nothing has been freed yet, so the existing lights and their count remain usable after a
        // failure.
        return false;
    }
    for (int32_t i = 0; i < NumberOfActiveLights; ++i) {
        pxStorage[i] = LightStorage[i];
    }
    delete[] LightStorage;
    LightStorage = pxStorage;
    s_iLightStorageSize = iWanted;
    return true;
}

// Returns null when the reserved room is used up. The record is set back to defaults, and it
// counts as active at once, before the caller has filled it in.
Tavik_Light* Tavik_Lighting_System::AllocateLight() {
    if (LightStorage == nullptr || NumberOfActiveLights >= s_iLightStorageSize || NumberOfActiveLights >= MAX_LIGHTS) {
        return nullptr;
    }
    Tavik_Light* const pxLight = &LightStorage[NumberOfActiveLights++];
    *pxLight = Tavik_Light();
    return pxLight;
}

// Rebuilds the static photons from scratch. The old ones are freed first, so if no light qualifies
// or the allocation fails, the photon system is left without static photons.
void Tavik_Lighting_System::MakeStaticPhotonsList() {
    Tavik_Photon_System::FreeStaticPhotons();
    // Shared by the counting and the filling pass, which must agree exactly: the block is sized
    // from the count, and the second pass writes without a bounds check.
    auto BecomesPhoton = [](const Tavik_Light& xLight) {
        return (xLight.m_uFlags & Tavik_Light::FLAG_STATIC) != 0 && xLight.m_fRange > 0.0f;
    };
    uint32_t uCount = 0;
    for (int32_t iLight = 0; iLight < NumberOfActiveLights; ++iLight) {
        if (BecomesPhoton(LightStorage[iLight])) {
            ++uCount;
        }
    }
    if (uCount == 0) {
        return;
    }
    Tavik_Photon* const pxPhotons = static_cast<Tavik_Photon*>(Tavik_Malloc(sizeof(Tavik_Photon) * uCount));
    if (pxPhotons == nullptr) {
        return;
    }
    uint32_t uPhoton = 0;
    for (int32_t iLight = 0; iLight < NumberOfActiveLights; ++iLight) {
        const Tavik_Light& xLight = LightStorage[iLight];
        if (!BecomesPhoton(xLight)) {
            continue;
        }
        // The block is raw memory, so each photon is constructed in place before its fields are
        // set.
        Tavik_Photon* const pxPhoton = new (&pxPhotons[uPhoton++]) Tavik_Photon();
        pxPhoton->m_uFlags = Tavik_Photon::FLAG_ON | Tavik_Photon::FLAG_STATIC;
        if ((xLight.m_uFlags & Tavik_Light::FLAG_BOX) != 0) {
            pxPhoton->m_uFlags |= Tavik_Photon::FLAG_BOX;
            pxPhoton->m_xBoundingBox = xLight.m_xBoundingBox;
        }
        if ((xLight.m_uFlags & Tavik_Light::FLAG_SHADOW_VOLUME) != 0) {
            pxPhoton->m_uFlags |= Tavik_Photon::FLAG_SHADOW_VOLUME;
            // A shadow volume has no colour of its own here; its strength travels in all three
            // colour fields, and FLAG_SHADOW_VOLUME tells the two meanings apart.
            pxPhoton->m_fRed = pxPhoton->m_fGreen = pxPhoton->m_fBlue = xLight.m_fShadowStrength;
        } else {
            // A colour value of 255 at intensity 1 comes out as 0.5, and at intensity 2 as 1.
            const float fScale = xLight.m_fIntensity / 255.0f * 0.5f;
            pxPhoton->m_fRed = xLight.m_fRed * fScale;
            pxPhoton->m_fGreen = xLight.m_fGreen * fScale;
            pxPhoton->m_fBlue = xLight.m_fBlue * fScale;
        }
        pxPhoton->m_xPosition = xLight.m_xPosition;
        pxPhoton->m_fRange = xLight.m_fRange;
    }
    // The storage and the count must be set before the tree is built, since BuildStaticPhotonTree
    // is passed neither.
    Tavik_Photon_System::s_pxStaticPhotonStorage = pxPhotons;
    Tavik_Photon_System::s_uNumberOfStaticPhotons = uCount;
    // Without a tree (no memory for one) queries test every static photon.
    Tavik_Photon_System::BuildStaticPhotonTree();
}

// Clearing the size and count along with the pointer makes AllocateLight return null until room is
// reserved again, and lets this be called repeatedly.
void Tavik_Lighting_System::FreeLights() {
    delete[] LightStorage;
    LightStorage = nullptr;
    s_iLightStorageSize = 0;
    NumberOfActiveLights = 0;
}
