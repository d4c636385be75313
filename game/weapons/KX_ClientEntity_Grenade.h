// A thrown grenade, client half; also the base of the incendiary, scrambler and sticky grenades. While
// its own fuse runs it ticks, rising in pitch and volume towards the end, and a grenade an NPC threw
// leaves a trail.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"

struct Tavik_Message;

class KX_ClientEntity_Grenade : public KX_ClientEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x8002;
    static constexpr uint32_t kTickSound = 1367;
    static constexpr uint32_t kNPCTrailEffect = 0x722B241F;
    // The client's own fuse: the tick always runs over two seconds, whoever threw the grenade.
    static constexpr float kFuse = 2.0f;

    // Takes the classification the message carries (0x8002 when it carries none) and keeps its data.
    explicit KX_ClientEntity_Grenade(const Tavik_Message& message);
    // Ends the tick and lets the trail die out.
    ~KX_ClientEntity_Grenade() override;
    // The client twin of the message's source entity, started from the message, which also says whether
    // a player threw it; null without a message or memory.
    static KX_ClientEntity_Grenade* Create(const Tavik_Message* message);

    // The projectile's update, then the tick and the trail.
    void Update() override;

    // The time the tick's rise is spread over.
    virtual float GetMaxLifeTime() const { return kFuse; }
    // The trail's effect template; 0 for none (a player's grenade leaves none).
    virtual uint32_t GetTrailEffectHashID() const { return m_bFiredByPlayer ? 0 : kNPCTrailEffect; }
    virtual Tavik_Vector_3 GetTrailEffectPosition() const { return GetCurrentPosition(); }

    int32_t GetTickSound() const { return m_iTickSound; }
    uint32_t GetTrailEffect() const { return m_uTrailEffect; }
    float GetFuseLeft() const { return m_fFuseLeft; }
    bool IsTickEnabled() const { return m_bTickEnabled; }
    bool IsFiredByPlayer() const { return m_bFiredByPlayer; }

protected:
    KX_ClientEntity_Grenade(const Tavik_Message& message, uint16_t classification);
    // Starts the twin from the message and takes its fired-by-a-player byte.
    bool StartGrenadeFromMessage(const Tavik_Message& message, bool takeFiredByPlayer);

    float m_fFuseLeft = kFuse;
    bool m_bTickEnabled = true;

private:
    void UpdateTick();
    void UpdateTrail();

    int32_t m_iTickSound = -1;
    uint32_t m_uTrailEffect = 0;
    // The trail could not be made (no such template, or no room for another effect): a refused effect
    // still holds a slot until the next render pass, so it is not asked for again every frame.
    bool m_bTrailRefused = false;
    bool m_bFiredByPlayer = false;
};
