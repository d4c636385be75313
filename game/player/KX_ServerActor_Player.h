// A player's character, server half.
// Not built yet beyond what joining and checkpoints rely on: the class-wide list of live server players,
// creation at a position, health, the health a restore raises it to, death and the skin. Movement,
// commands, weapons and damage come later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
struct Tavik_Message;

class KX_ServerActor_Player : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8000;

    // The server half of the player with this GUID; null when the memory cannot be had.
    static KX_ServerActor_Player* Create(uint32_t guid, const Tavik_Vector_3& position,
                                         const Tavik_Matrix_3x3& orientation, bool flag);
    // The server half of the player of a level record (type 0x8000): reads and keeps the creation data at
    // the stream's position (a failed read leaves the stream in error). Null when memory runs out.
    static KX_ServerActor_Player* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    // The live (not destroyed) server player with this GUID; 999 finds none.
    static KX_ServerActor_Player* FindLive(uint32_t guid);

    ~KX_ServerActor_Player() override;

    float GetHealth() const { return m_fHealth; }
    void SetHealth(float health) { m_fHealth = health; }
    float GetRestoreHealth() const { return m_fRestoreHealth; }
    void SetRestoreHealth(float health) { m_fRestoreHealth = health; }
    // Raises the health to the restore level.
    void RestoreHealth();
    void MakeDeadByMessage(const Tavik_Message* damageMessage);
    bool IsDead() const { return m_bDead; }
    void SetSkin(uint32_t skin) { m_uSkin = skin; }
    uint32_t GetSkin() const { return m_uSkin; }

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    // The bytes of the level record the player was made from (empty for players made at a position).
    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    static Tavik_Hashed_List<KX_ServerActor_Player>& GetList() { return s_xList; }
    static Tavik_Hashed_List<KX_ServerActor_Player> s_xList;

protected:
    explicit KX_ServerActor_Player(uint32_t guid);

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    bool m_bStartFlag = false;
    float m_fHealth = 100.0f;
    float m_fRestoreHealth = 100.0f;
    bool m_bDead = false;
    uint32_t m_uSkin = 0;
    Tavik_EntityCreationData m_xCreationData;
};
