#include "game/weapons/KX_ServerEntity_StickyGrenade.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/weapons/KX_ServerEntity_FragGrenade.h"

namespace {
constexpr uint32_t kHighLevel = 2;
}

KX_ServerEntity_StickyGrenade::KX_ServerEntity_StickyGrenade(uint32_t ownerGuid, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_Grenade(kModelHash, guid, kClassification),
      KX_Upgradeable_Object(kUpgradeType, ownerGuid, 1) {
    m_fTimer = kLooseLifeTime;
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
}

KX_DamageBlock KX_ServerEntity_StickyGrenade::GetDamage() const {
    return GetUpgradeLevel(0) >= kHighLevel ? KX_ServerEntity_FragGrenade::s_xHighPlayerDamage
                                            : KX_ServerEntity_FragGrenade::s_xLowPlayerDamage;
}

void KX_ServerEntity_StickyGrenade::ProcessImpact() {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
}

void KX_ServerEntity_StickyGrenade::OnLaunch() {
    int count = 0;
    KX_ServerEntity_Projectile* soonest = nullptr;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(s_xList, false); !it.Done(); it.Next(false)) {
        KX_ServerEntity_Projectile* const projectile = it.GetCurrent();
        if (projectile->IsDestroyed() || projectile->GetClassification() != kClassification ||
            projectile->GetFirerGuid() != GetFirerGuid()) {
            continue;
        }
        ++count;
        // The first found wins a tie.
        if (soonest == nullptr || projectile->GetTimer() < soonest->GetTimer()) {
            soonest = projectile;
        }
    }
    if (count > kMaxPerThrower && soonest != nullptr) {
        soonest->TimerReachedZero();
    }
}

uint32_t KX_ServerEntity_StickyGrenade::GetChunkBufferSize() {
    return 20 + KX_ServerEntity_Projectile::GetChunkBufferSize() + KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_ServerEntity_StickyGrenade::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(0) && WriteProjectileBlock(writer) && KX_Upgradeable_Object::FillInChunkBuffer(writer) &&
           writer.WriteU32(m_uStuckTo) && writer.WriteU32(m_uSeekTarget) &&
           writer.WriteU32(static_cast<uint32_t>(m_iBone)) && writer.WriteU32(m_uHitPart);
}

bool KX_ServerEntity_StickyGrenade::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    uint32_t bone = 0;
    // Only version 0 carries the four words; another would leave a grenade with nothing of its own read.
    const bool read = reader.ReadU32(version) && version == 0 && ReadProjectileBlock(reader) &&
                      KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader) && reader.ReadU32(m_uStuckTo) &&
                      reader.ReadU32(m_uSeekTarget) && reader.ReadU32(bone) && reader.ReadU32(m_uHitPart);
    if (!read) {
        reader.SetError();
        return false;
    }
    m_iBone = static_cast<int32_t>(bone);
    SetUpgradeOwner(GetFirerGuid());
    return true;
}
