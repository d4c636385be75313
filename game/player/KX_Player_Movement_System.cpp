#include "game/player/KX_Player_Movement_System.h"

#include <cstring>

#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Move.h"

namespace {
constexpr int32_t kStandingBox = 2;
constexpr int32_t kCrouchedBox = 3;
}  // namespace

KX_Player_Movement_System::~KX_Player_Movement_System() {
    m_pxCurrentMove = nullptr;
    for (uint32_t index = 0; index < m_uNumMoves; ++index) {
        delete m_apxMoves[index];
    }
}

bool KX_Player_Movement_System::Own(KX_Player_Move* move) {
    if (move == nullptr) {
        return false;
    }
    if (m_uNumMoves >= kMaxMoves) {
        delete move;
        return false;
    }
    m_apxMoves[m_uNumMoves++] = move;
    return true;
}

bool KX_Player_Movement_System::AddMove(KX_Player_Move* move) {
    if (!Own(move)) {
        return false;
    }
    m_apxRegistered[m_uNumRegistered++] = move;
    return true;
}

bool KX_Player_Movement_System::AddFollowUpMove(KX_Player_Move* move) { return Own(move); }

KX_Player_Move* KX_Player_Movement_System::GetRegisteredMove(uint32_t index) const {
    return index < m_uNumRegistered ? m_apxRegistered[index] : nullptr;
}

KX_Player_Move* KX_Player_Movement_System::FindMove(const char* name) const {
    for (uint32_t index = 0; index < m_uNumMoves; ++index) {
        if (name != nullptr && std::strcmp(m_apxMoves[index]->GetName(), name) == 0) {
            return m_apxMoves[index];
        }
    }
    return nullptr;
}

void KX_Player_Movement_System::Update() {
    if (m_pxCurrentMove != nullptr) {
        if (!m_pxCurrentMove->Update()) {
            m_pxCurrentMove->Stop();
            m_pxCurrentMove = nullptr;
        }
        return;
    }
    for (uint32_t index = 0; index < m_uNumRegistered; ++index) {
        if (m_apxRegistered[index]->ShouldStart()) {
            StartMove(m_apxRegistered[index]);
            return;
        }
    }
}

void KX_Player_Movement_System::StartMove(KX_Player_Move* move) {
    if (m_pxCurrentMove != nullptr) {
        m_pxCurrentMove->Stop();
    }
    m_pxCurrentMove = move;
    if (move != nullptr) {
        move->Start();
    }
}

void KX_Player_Movement_System::Reset() { StartMove(nullptr); }

void KX_Player_Movement_System::HandlePlayerDeath() { StartMove(nullptr); }

bool KX_Player_Movement_System::MoveAllowsPosing() const { return true; }

uint16_t KX_Player_Movement_System::GetRunningMoveFlags() const {
    return m_pxCurrentMove != nullptr ? m_pxCurrentMove->GetFlags() : 0;
}

void KX_Player_Movement_System::ToggleRunningMoveFlags(uint16_t bits) {
    if (m_pxCurrentMove != nullptr) {
        m_pxCurrentMove->SetFlags(static_cast<uint16_t>(m_pxCurrentMove->GetFlags() ^ bits));
    }
}

bool KX_Player_Movement_System::CanPlayerStandAtPosition(Tavik_Vector_3& place, bool& mustCrouch) const {
    mustCrouch = false;
    if (m_pxPlayer == nullptr) {
        return false;
    }
    place = m_pxPlayer->GetCurrentPosition();
    const Tavik_Dynamic_Object* const body = m_pxPlayer->GetClientBody();
    const int32_t ignored = body != nullptr ? body->GetRawHandle() : -1;
    const uint32_t guid = m_pxPlayer->GetGuid();
    const Tavik_Collision_Object* const standing = Tavik_Dynamic_Extents::GetCollisionObject(kStandingBox, 0, guid);
    if (standing == nullptr || Tavik_Dynamics_System::CanPlaceBoxAt(place, *standing, ignored)) {
        return true;
    }
    const Tavik_Collision_Object* const crouched = Tavik_Dynamic_Extents::GetCollisionObject(kCrouchedBox, 0, guid);
    if (crouched != nullptr && Tavik_Dynamics_System::CanPlaceBoxAt(place, *crouched, ignored)) {
        mustCrouch = true;
        return true;
    }
    return false;
}
