// The scrambler grenade (entity type 0x801E): no blast. When its fuse runs out it scrambles for 4 s
// (6 s from upgrade level 2) within 12 units (18 from level 2); machines and NPCs near it look for it and
// react. The clients hide it while it scrambles (message 0x809C). Upgradeable (object type 8).
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"
#include "game/weapons/KX_Upgradeable_Object.h"

class KX_ServerEntity_ScramblerGrenade : public KX_ServerEntity_Grenade,
                                         public KX_Upgradeable_Object {
public:
    static constexpr uint16_t kClassification = 0x801E;
    static constexpr uint32_t kModelHash = 0x65AC7E54;
    static constexpr uint32_t kUpgradeType = 8;
    static constexpr uint32_t kScramblingEffect = 0x0CB153A1;
    static constexpr uint16_t kMessageScrambling = 0x809C;
    static constexpr uint32_t kChunkVersion = 1;

    KX_ServerEntity_ScramblerGrenade(uint32_t ownerGuid, uint32_t guid);
    explicit KX_ServerEntity_ScramblerGrenade(uint32_t guid) : KX_ServerEntity_ScramblerGrenade(999, guid) {}
    // A save or level record: owned by nobody until the record names the thrower; null (the stream in
    // error) when the record cannot be read.
    static KX_ServerEntity_ScramblerGrenade* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_ScramblerGrenade(guid), data);
    }
    ~KX_ServerEntity_ScramblerGrenade() override;

    // The scrambling radius.
    float GetBlastRadius() const override;
    KX_DamageBlock GetDamage() const override;
    float GetScramblingDuration() const;
    // First expiry: starts scrambling; second: the grenade goes, with no blast.
    void TimerReachedZero() override;

    // The upgrade levels' own save record (const) stays callable beside the entity's.
    using KX_Upgradeable_Object::GetChunkBufferSize;
    using KX_Upgradeable_Object::FillInChunkBuffer;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 1 and 0; any other refuses the record (reader in error).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    bool IsScrambling() const { return m_bScrambling; }
    // What the AI reads: whether it has gone off and scrambles.
    bool HasGoneOff() const { return m_bScrambling; }
    void SetGoneOff() { m_bScrambling = true; }

    static Tavik_Hashed_List<KX_ServerEntity_ScramblerGrenade> s_xList;

private:
    void SendScrambling();

    bool m_bScrambling = false;
};
