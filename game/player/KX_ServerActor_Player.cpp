#include "game/player/KX_ServerActor_Player.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<KX_ServerActor_Player> KX_ServerActor_Player::s_xList(8);

KX_ServerActor_Player::KX_ServerActor_Player(uint32_t guid) : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ServerActor_Player::~KX_ServerActor_Player() { s_xList.Remove(this); }

KX_ServerActor_Player* KX_ServerActor_Player::Create(uint32_t guid, const Tavik_Vector_3& position,
                                                     const Tavik_Matrix_3x3& orientation, bool flag) {
    KX_ServerActor_Player* const player = new (std::nothrow) KX_ServerActor_Player(guid);
    if (player == nullptr) {
        return nullptr;
    }
    player->m_xPosition = position;
    player->m_xOrientation = orientation;
    player->m_bStartFlag = flag;
    return player;
}

KX_ServerActor_Player* KX_ServerActor_Player::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerActor_Player* const player = new (std::nothrow) KX_ServerActor_Player(guid);
    if (player != nullptr && !player->m_xCreationData.Keep(data)) {
        data.SetError();
    }
    return player;
}

KX_ServerActor_Player* KX_ServerActor_Player::FindLive(uint32_t guid) { return s_xList.FindObject(guid, false); }

void KX_ServerActor_Player::RestoreHealth() {
    if (m_fHealth < m_fRestoreHealth) {
        m_fHealth = m_fRestoreHealth;
    }
}

void KX_ServerActor_Player::MakeDeadByMessage(const Tavik_Message* /*damageMessage*/) {
    m_bDead = true;
    m_fHealth = 0.0f;
}
