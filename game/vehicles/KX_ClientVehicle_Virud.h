// The troop dropship, client half, made from its create message (0x807D). It draws the dropship with its
// riders seated in it as figures on the model (each with a head, a weapon and a rope), plays their
// abseil or disembark animations when the server starts a drop and hides a figure when the server puts
// that rider down; it turns a small turret towards the cannon's target and runs the engine, trail, dust
// and damage effects, the engine sounds with a Doppler pitch and a periodic camera shake. The server
// reads its figures to learn where and when a rider's drop ended.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class Tavik_AnimationAttachment;
class Tavik_PFX_Entity_Effect;
struct KX_Msg_Virud_Create;

// The engine effects' states: cruising, idling (hover or landing), boosting away for three seconds.
enum KX_Virud_PFXState : uint32_t {
    KX_VIRUD_PFX_CRUISE = 0,
    KX_VIRUD_PFX_IDLE = 1,
    KX_VIRUD_PFX_BOOST = 2,
};

class KX_ClientVehicle_Virud : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8024;
    static constexpr uint32_t kSeatCount = 4;

    static constexpr uint32_t kEngineSoundA = 1751;
    static constexpr uint32_t kEngineSoundB = 1750;
    static constexpr uint32_t kDamageSound = 1754;
    static constexpr float kDamagedHealth = 100.0f;
    static constexpr float kTrailSpeed = 5.0f;
    static constexpr float kDustHeight = 10.0f;
    static constexpr float kDustProbe = 15.0f;
    static constexpr float kShakeInterval = 10.0f;
    static constexpr float kEffectBlendTime = 1.5f;
    static constexpr float kEffectStateTime = 3.0f;

    static constexpr uint32_t kCentreMarker = 0x2C929929u;
    static constexpr uint32_t kTurretMarker = 0x00019140u;
    static constexpr uint32_t kTurretBaseId = 0x84B0405Au;
    static constexpr uint32_t kTurretGunId = 0xBBB08D8Eu;
    static constexpr uint32_t kCruiseAnimation = 0x6C7B7CB7u;
    static constexpr uint32_t kDropAnimation = 0x35F68A53u;

    // What each seat's figure is called and hangs from.
    struct SeatLook {
        uint32_t m_uAttachment;
        uint32_t m_uMarker;
        uint32_t m_uSeatedAnim;
        uint32_t m_uRopeId;
        uint32_t m_uRopeAnim;
    };
    static const SeatLook s_axSeatLooks[kSeatCount];

    KX_ClientVehicle_Virud();
    ~KX_ClientVehicle_Virud() override;
    // Made from the data of its create message; null without data (or with too little of it) or memory.
    static KX_ClientVehicle_Virud* Create(const uint8_t* data, uint32_t size);
    static KX_ClientVehicle_Virud* Create(const KX_Msg_Virud_Create* message);

    // The live Virud with the GUID: destroyed ones and removed list entries are skipped.
    static KX_ClientVehicle_Virud* FindVirud(uint32_t guid) { return s_xList.FindObject(guid); }

    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    // Box 7 reaching 20 units below the hull.
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;

    // The seat attachment carrying the actor with the GUID (seats 1, 2, 3, then 0); with no match, the
    // attachment of id 0.
    virtual Tavik_AnimationAttachment* GetPassengerAttachment(uint32_t passengerGuid) const;
    // Stops drawing the passenger with the GUID in its seat (its ragdoll takes over).
    virtual void HidePassengerAttachment(uint32_t passengerGuid);
    // The centre marker's world position, or the position without the marker; every aim point is the
    // same, so the index is not used.
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;

    void SetPFXState(KX_Virud_PFXState state);
    void StopSoundsAndEffects();


    uint32_t GetGunTarget() const { return m_uGunTarget; }
    uint32_t GetRider(uint32_t seat) const { return seat < kSeatCount ? m_auRiders[seat] : 999; }
    bool AreTrailsRunning() const { return m_bTrailsRunning; }
    float GetDustHeight() const { return m_fDustHeight; }
    uint32_t GetDustEffect() const { return m_uDustEffect; }
    uint32_t GetDamageEffect() const { return m_uDamageEffect; }
    uint32_t GetEngineEffect(uint32_t which) const { return which < 2 ? m_auEngineEffects[which] : 0; }
    int32_t GetEngineSound(uint32_t which) const { return which == 0 ? m_iEngineSoundA : m_iEngineSoundB; }
    int32_t GetDamageSound() const { return m_iDamageSound; }
    float GetEngineSpeedTarget() const { return m_fEffectSpeedTarget; }
    float GetEngineSizeTarget() const { return m_fEffectSizeTarget; }
    float GetEffectStateTime() const { return m_fEffectStateTime; }
    float GetLastPitch() const { return m_fLastPitch; }
    const Tavik_Vector_3& GetTurretAngles() const { return m_xTurretAngles; }

    // Every live Virud, 4 buckets by GUID.
    static Tavik_Hashed_List<KX_ClientVehicle_Virud> s_xList;

protected:
    explicit KX_ClientVehicle_Virud(uint16_t classification);
    // The figures, heads, weapons, ropes and turret from the create message, the cruise animation, the
    // cannon and the effects.
    void Build(const KX_Msg_Virud_Create& message);
    void UpdateEffects();
    void UpdateTurret();
    void UpdateSounds(const Tavik_Vector_3& soundPosition);
    void StartEngineAndDamageEffects();
    // Back to life: the engine and damage effects start again and the turret lines up with the hull.
    void Revive();
    // A marker's world position and orientation on the dropship's model; false without it.
    bool GetMarkerWorld(uint32_t marker, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;
    // The seat whose rider has the GUID, tested 1, 2, 3, 0; kSeatCount when none.
    uint32_t SeatOfRider(uint32_t guid) const;

    int32_t m_iEngineSoundA = -1;
    int32_t m_iEngineSoundB = -1;
    int32_t m_iDamageSound = -1;
    uint32_t m_auTrailEffects[2] = {};
    uint32_t m_auEngineEffects[2] = {};
    uint32_t m_uDamageEffect = 0;
    uint32_t m_uDustEffect = 0;
    Tavik_Vector_3 m_xPreviousPosition;
    float m_fShakeTimer = 0.0f;
    float m_fEffectBlendTime = kEffectBlendTime;
    float m_fEffectSpeedTarget = 1.0f;
    float m_fEffectSizeTarget = 1.0f;
    float m_fEffectStateTime = kEffectStateTime;
    float m_fDustHeight = 0.0f;
    float m_fSoundVolume = 0.0f;
    Tavik_Vector_3 m_xTurretAngles;
    Tavik_Vector_3 m_xTurretGoal;
    uint32_t m_uGunTarget = 999;
    uint32_t m_auRiders[kSeatCount] = {999, 999, 999, 999};
    bool m_bTrailsRunning = false;
    bool m_bHiddenByCutscene = false;
    bool m_bWasDead = false;
    float m_fLastPitch = 1.0f;
};
