// The submarine, client half: the body as the server's updates and animation changes show it, a
// hostile blip on the radar and a Vidu Raziza lock-on target. When the server changes it to the
// sinking animation it throws random explosions over its hull for five to ten seconds.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

struct Tavik_Message;

class KX_ClientEntity_Submarine : public KX_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8043;
    static constexpr float kStartHealth = 400.0f;
    static constexpr uint32_t kBlipColour = 0xFFFF4040u;
    static constexpr int32_t kBox = 14;
    static constexpr uint16_t kMessageChangeAnimation = 8;
    static constexpr float kSinkEffectsMin = 5.0f;
    static constexpr float kSinkEffectsSpread = 5.0f;
    static constexpr float kSmallChance = 0.075f;
    static constexpr float kLargeChance = 0.15f;
    static constexpr uint32_t kExplosionTemplates[2] = {0x526175CDu, 0xDD7B873Eu};
    static constexpr uint16_t kExplosionCameras = 15;

    enum ExplosionType : uint32_t { EXPLOSION_SMALL = 0, EXPLOSION_LARGE = 1 };

    // Health 400; on the radar, the Vidu Raziza's list and the update list.
    KX_ClientEntity_Submarine();
    ~KX_ClientEntity_Submarine() override;
    // The submarine of the message's source, given its first update; null without a message or memory.
    static KX_ClientEntity_Submarine* Create(const Tavik_Message* message);

    uint32_t GetBlipColour() const override { return kBlipColour; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    // The change to the sinking animation starts (or restarts) the sinking effects.
    bool HandleMessage(const Tavik_Message* message) override;
    // Runs the sinking effects down, with a chance of each explosion every tenth of a second.
    void Update() override;

    // An explosion at a random point of the hull (box 14's plan, up to half its width high), turned at random.
    void CreateExplosion(ExplosionType type);
    // Where an explosion of the random values goes: the position plus the offset mapped by the
    // orientation's rows.
    static Tavik_Vector_3 ExplosionPoint(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                         float width, float length, float r1, float r2, float r3);

    float GetSinkEffectsTimer() const { return m_fSinkEffectsTimer; }
    void SetSinkEffectsTimer(float seconds) { m_fSinkEffectsTimer = seconds; }

private:
    float m_fSinkEffectsTimer = 0.0f;
};
