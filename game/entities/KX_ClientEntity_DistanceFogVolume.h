// Level entity type 0x8015: a sphere inside which the distance fog changes, client half. Each frame
// every volume reports how strongly it applies at the current camera (fully inside the inner radius,
// fading to nothing at the outer one); the strongest report wins (ties go to the volume updated first)
// and ApplyFogSettings, once a frame after the entity update, blends the winner's fog with the level's
// base fog, only when the blend or the winner changed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_DistanceFogVolume.h"

class Tavik_Chunk_Stream;

class KX_ClientEntity_DistanceFogVolume : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 0x8015;

    // The level's base fog: red, green, blue, near plane, far plane, value at the far plane, sky box factor.
    struct FogSettings {
        float m_afColour[3] = {0.0f, 0.0f, 0.0f};
        float m_fNearPlane = 0.0f;
        float m_fFarPlane = 0.0f;
        float m_fValueAtFarPlane = 0.0f;
        float m_fSkyboxFogBlendFactor = 0.0f;
    };

    // Registers the volume, puts it on the updateable list, reads the record at the stream's position
    // (a short one leaves the stream in error) and takes the engine's current fog as the base fog.
    KX_ClientEntity_DistanceFogVolume(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ClientEntity_DistanceFogVolume() override;

    // The factory's way in: null (stream in error, nothing kept) when the record is short.
    static KX_ClientEntity_DistanceFogVolume* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // Reports the blend at the current camera (one 0.0 on leaving the outer sphere, none outside it).
    void Update() override;

    // Sets the engine fog from the frame's strongest report, when it differs from the last one applied.
    static void ApplyFogSettings();
    // Before a level's entities are made (a load, a reload or a restart): the base fog goes back in when a
    // volume's blend is in force, and the frame's report and the last applied blend are forgotten, so a
    // volume made again (or another with the same GUID) applies its fog again.
    static void ResetLevel();

    // The blend this volume gives at a camera position.
    float GetBlendAt(const Tavik_Vector_3& camera) const;
    const KX_DistanceFogVolumeData& GetData() const { return m_xData; }
    bool IsInside() const { return m_bInside; }

    static FogSettings s_xInitialFogSettings;
    static float s_fHighestLerp;
    static uint32_t s_uFogFrameStamp;
    static uint32_t s_uGuidWithHighestLerp;
    static float s_fLastHighestLerp;
    static uint32_t s_uLastGuidWithHighestLerp;
    static Tavik_Hashed_List<KX_ClientEntity_DistanceFogVolume> s_xList;

private:
    void Report(float blend) const;
    static void SetFog(const FogSettings& settings);

    KX_DistanceFogVolumeData m_xData;
    bool m_bInside = false;
};
