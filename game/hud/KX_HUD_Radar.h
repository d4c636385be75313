// The circular radar of a player's HUD: a top-down disc turned so that the view heading points up, on
// which nearby entities appear as dots when the sweeping ring reaches them and then fade, markers stay
// lit (pinned to the rim when out of range), height differences show as arrows and soldiers show a
// facing arc. Entities that want to be seen join one of the two static lists; the mode (none, a
// machine-gun emplacement, the train gun, the flak cannon) chooses the list, the range and the colour.
// The radar is the upgradeable object of type 0 of its player.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/weapons/KX_Upgradeable_Object.h"

class KX_ClientEntity_HittableObject;
class KX_HUD;
class Tavik_Entity_Renderable;

class KX_HUD_Radar : public KX_Upgradeable_Object {
public:
    static constexpr uint32_t kMaxBlips = 32;
    static constexpr uint32_t kFlagSwept = 0x80000000u;
    static constexpr uint32_t kFlagSeen = 0x40000000u;
    static constexpr uint32_t kFlagHasStatus = 0x20000000u;
    static constexpr uint32_t kFlagMarker = 0x10000000u;
    static constexpr float kDiscRadius = 50.0f;
    static constexpr float kFadePerSecond = 0.4f;
    static constexpr float kStatusBlinkTime = 5.0f;
    static constexpr uint32_t kPlacement = 0x9009;

    enum MODE : int32_t { MODE_NORMAL = 0, MODE_MACHINE_GUN = 1, MODE_TRAIN_GUN = 2, MODE_FLAK_CANNON = 3 };

    struct Blip {
        Tavik_RGBA m_xColour;
        float m_fBrightness = 0.0f;
        float m_fFlash = 0.0f;
        uint32_t m_uFlags = 0;
        Tavik_Entity_Renderable* m_pxEntity = nullptr;
        KX_ClientEntity_HittableObject* m_pxHittable = nullptr;
        int32_t m_iStatus = 0;
        KX_HUD_Radar* m_pxRadar = nullptr;

        void Update();
        void Render() const;
    };

    explicit KX_HUD_Radar(KX_HUD* hud);
    ~KX_HUD_Radar() override;

    void Update();
    void Render();
    void Reset();
    const Tavik_RGBA& GetColour() const;
    bool AddBlip(const Tavik_Entity_Renderable* entity, const KX_ClientEntity_HittableObject* hittable, bool marker);
    // A change of mode empties the radar and scans the whole list again. Update sets the mode from the
    // emplacement the owner mans; a radar without an owner keeps the mode it is given.
    void SetMode(MODE mode);
    // The mode of a player manning the gun emplacement of that GUID: the flak cannon watches the air, the
    // train gun and every other gun the ground further out; no gun (999 or none found) is the normal mode.
    static MODE ModeForEmplacement(uint32_t emplacementGuid);
    MODE GetMode() const { return m_eMode; }
    float GetRange() const;
    float GetSweep() const { return m_fSweep; }
    uint32_t GetNumBlips() const { return m_uNumBlips; }
    const Blip* GetBlip(uint32_t index) const { return index < m_uNumBlips ? &m_axBlips[index] : nullptr; }
    const Blip* FindBlip(const Tavik_Entity_Renderable* entity) const;
    void SetCentre(const Tavik_Vector_3& centre) { m_xCentre = centre; }
    void SetView(const Tavik_Matrix_3x3& view) { m_xView = view; }

    // Takes the entity off the list (only marks its node while the list is being walked) and every local
    // player's radar loses its blip; nothing when it is not listed.
    static void RemoveFromRadarList(Tavik_Entity_Renderable* entity);
    static void RemoveFromFlakCannonRadarList(Tavik_Entity_Renderable* entity);

    static Tavik_Hashed_List<Tavik_Entity_Renderable> s_xRadarList;
    static Tavik_Hashed_List<Tavik_Entity_Renderable> s_xFlakCannonRadarList;
    static const Tavik_Vector_2 g_xRadarPos;
    static const Tavik_Vector_2 dbg_xRadarDisplayOrigin;
    static const Tavik_RGBA dbg_xDefaultColour;
    static const Tavik_RGBA dbg_xMachineGunColour;
    static const Tavik_RGBA dbg_xFlakCannonColour;

private:
    void RemoveBlipAt(uint32_t index);
    void ForgetEntity(const Tavik_Entity_Renderable* entity);
    float GetHeading(Tavik_Vector_3& forward) const;
    bool OwnerControlsDecoy() const;
    uint32_t OwnerGuid() const;

    Blip m_axBlips[kMaxBlips];
    uint32_t m_uNumBlips = 0;
    Tavik_Vector_3 m_xCentre;
    Tavik_Matrix_3x3 m_xView;
    KX_HUD* m_pxHUD = nullptr;
    float m_fSweep = 0.0f;
    MODE m_eMode = MODE_NORMAL;
    bool m_bFullScan = true;
    // Every live radar, so that an entity leaving the lists leaves every blip at once.
    KX_HUD_Radar* m_pxNextRadar = nullptr;
    static KX_HUD_Radar* s_pxFirstRadar;
};
