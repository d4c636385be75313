// The server half of a player's double: the second body the hologram decoy needs. Every server player
// owns one from its creation on. It is hidden and frozen while the decoy is off (state 2), holds the
// player's kneeling body while the player is projected as a hologram (state 0, when the damage it takes
// is passed on to the player) and stands as the decoy the AI shoots at once the player is back in his
// body (state 1, when damage does nothing to it). Its state changes only through the owner's 0x808F.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerEntity_Actor.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerActor_DummyTolvo : public KX_ServerEntity_Actor {
public:
    static constexpr uint16_t kClassification = 0x803B;
    static constexpr int32_t kCharType = KX_Msg_DummyTolvo_Create::kCharacterType;
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr float kDecoyHealth = 100.0f;
    static constexpr uint16_t kMessageDied = 0x8091;
    static constexpr uint16_t kMessageCreateRequest = 87;

    // A double of no owner (a level record's); GUID 999 asks for a run-time GUID.
    explicit KX_ServerActor_DummyTolvo(uint32_t guid);
    // The double of a player: health 0, frozen, off.
    KX_ServerActor_DummyTolvo(uint32_t ownerGuid, uint32_t guid);
    ~KX_ServerActor_DummyTolvo() override;

    // A double made with no owner, then its save block read from the stream's record (a block it cannot
    // read leaves the stream in error). Null when memory runs out.
    static KX_ServerActor_DummyTolvo* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    static KX_ServerActor_DummyTolvo* FindLive(uint32_t guid) { return s_xList.FindObject(guid, false); }

    // Version 0: the state and the owner, then the actor's block.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Another version is refused (the reader is put in error) rather than misread. Health is 0 after a
    // load whatever was saved: the owner's next state message gives it back.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    // The owner's state message (applied when whole, always passed on to the client twins), damage
    // (passed to the owner while the double holds his body) and the create request; the rest to the actor.
    bool HandleMessage(const Tavik_Message* message) override;
    // The actor update, active exactly while the decoy is on.
    void MakeClientUpdateMessage() override;
    // 0x8044 of 56 bytes: the actor's create fields, the owner and the state.
    void MakeCreateMessage() override;
    // Tells the owner (0x8091), whose decoy then flickers out, then the actor's death.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    // Always out at once: the double never dies of the fire it was handed.
    void StopBeingOnFire(bool fireBurntOut) override;
    bool IsActive() const override { return m_uState != DECOY_MODE_NONE; }

    // Applies a state, place and heading as the owner's state message does.
    void ApplyState(uint32_t state, const Tavik_Vector_3& position, const Tavik_Vector_3& euler);

    uint32_t GetState() const { return m_uState; }
    uint32_t GetOwnerGUID() const { return m_uOwnerGUID; }

    static Tavik_Hashed_List<KX_ServerActor_DummyTolvo> s_xList;

private:
    uint32_t m_uState = DECOY_MODE_NONE;
    uint32_t m_uOwnerGUID = 999;
};
