// Level entity type 0x8001: a non-player character, the server actor that owns an AI.
// Not built yet beyond what its AI needs of it: it keeps its creation data, owns its AI (made with it,
// updated every frame while it is active and alive, handed the messages meant for it) and holds the
// fields its AI reads and writes. The actor's own body, damage and client half come later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_AnimFlag.h"

class KX_AI_System;
class KX_Weapon;
class Tavik_Chunk_Stream;
class Tavik_Dynamic_Object;

class KX_ServerActor_NPC : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8001;

    // NPC flags.
    static constexpr uint32_t NPC_FLAG_ACTIVE = 0x80000000u;
    static constexpr uint32_t NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS = 0x00000002u;
    static constexpr uint32_t NPC_FLAG_STICKY_GRENADE_ATTACHED = 0x00000004u;

    // The messages its AI handles.
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageActivate = 3;

    // Makes its AI and becomes its owner.
    explicit KX_ServerActor_NPC(uint32_t uGuid);
    ~KX_ServerActor_NPC() override;

    using Tavik_Entity_Server::InitialiseFromChunkBuffer;
    // Reads the creation data at the stream's position; false when it could not.
    virtual bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);

    // Hands its AI the messages meant for it (the damage message before its own handling).
    bool HandleMessage(const Tavik_Message* message) override;
    // Its AI thinks while it is active and alive.
    void Update() override;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    KX_AI_System* GetAISystem() const { return m_pxAISystem; }

    int32_t GetCharType() const { return m_iCharType; }
    void SetCharType(int32_t charType) { m_iCharType = charType; }
    KX_AnimFlag& GetAnimFlags() { return m_xAnimFlags; }
    const KX_AnimFlag& GetAnimFlags() const { return m_xAnimFlags; }
    uint32_t GetNPCFlags() const { return m_uNPCFlags; }
    void SetNPCFlag(uint32_t flag, bool set) { m_uNPCFlags = set ? (m_uNPCFlags | flag) : (m_uNPCFlags & ~flag); }
    bool IsActive() const { return (m_uNPCFlags & NPC_FLAG_ACTIVE) != 0; }
    uint32_t GetTemplateHash() const { return m_uTemplateHash; }
    void SetTemplateHash(uint32_t hash) { m_uTemplateHash = hash; }
    float GetHealth() const { return m_fHealth; }
    void SetHealth(float health) { m_fHealth = health; }
    float GetFireTimeRemaining() const { return m_fFireTimeRemaining; }
    void SetFireTimeRemaining(float seconds) { m_fFireTimeRemaining = seconds; }
    float GetAirTankLeakTimer() const { return m_fAirTankLeakTimer; }
    void SetAirTankLeakTimer(float seconds) { m_fAirTankLeakTimer = seconds; }
    int32_t GetBBIndex() const { return m_iBBIndex; }
    void SetBBIndex(int32_t index) { m_iBBIndex = index; }
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }

    // Its body; the AI's movement system moves it. The NPC keeps no body of its own yet, so callers
    // that give it one keep it alive.
    Tavik_Dynamic_Object* GetDynamicObject() const { return m_pxDynamicObject; }
    void SetDynamicObject(Tavik_Dynamic_Object* dynamicObject);
    // The body's position when it has one.
    Tavik_Vector_3 GetPosition() const;
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    Tavik_Matrix_3x3 GetOrientation() const;

    // A plain sound through the speech message to its client half.
    void MakeSound(uint32_t soundId);
    // A line of a speech category; the dialogue data that picks the line is the client half's, so the
    // category goes out as the sound.
    void Speak(uint32_t category) {
        m_uLastSpeechCategory = category;
        ++m_uSpeechCount;
        MakeSound(category);
    }
    uint32_t GetLastSpeechCategory() const { return m_uLastSpeechCategory; }
    uint32_t GetSpeechCount() const { return m_uSpeechCount; }
    // The 1-byte status message to its client half.
    void SendStatusUpdateMessage(int32_t status);
    // The static messages the level attached to its first sighting of the player.
    void SendSpottedPlayerStaticMessages() { ++m_uSpottedPlayerMessagesSent; }
    uint32_t GetSpottedPlayerMessagesSent() const { return m_uSpottedPlayerMessagesSent; }

    // A live NPC by GUID; null for 999, a destroyed NPC or one being removed.
    static KX_ServerActor_NPC* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerActor_NPC> s_xList;

private:
    Tavik_EntityCreationData m_xCreationData;
    KX_AI_System* m_pxAISystem = nullptr;
    int32_t m_iCharType = 0;
    KX_AnimFlag m_xAnimFlags;
    uint32_t m_uNPCFlags = NPC_FLAG_ACTIVE;
    uint32_t m_uTemplateHash = 0;
    float m_fHealth = 100.0f;
    float m_fFireTimeRemaining = 0.0f;
    float m_fAirTankLeakTimer = 0.0f;
    int32_t m_iBBIndex = 0;
    uint32_t m_uLastSpeechCategory = 0;
    uint32_t m_uSpeechCount = 0;
    KX_Weapon* m_pxWeapon = nullptr;
    Tavik_Dynamic_Object* m_pxDynamicObject = nullptr;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    uint32_t m_uSpottedPlayerMessagesSent = 0;
};
