#include "game/weapons/KX_ClientEntity_StickyGrenade.h"

#include <algorithm>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"

KX_ClientEntity_StickyGrenade::KX_ClientEntity_StickyGrenade(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message, kClassification) {
    m_fFuseLeft = kLooseLife;
}

KX_ClientEntity_StickyGrenade* KX_ClientEntity_StickyGrenade::Create(const Tavik_Message* message) {
    if (message == nullptr) {
        return nullptr;
    }
    KX_ClientEntity_StickyGrenade* const grenade = new (std::nothrow) KX_ClientEntity_StickyGrenade(*message);
    // A stick message (0x808A) for an unknown GUID makes the twin too; only an update starts it moving.
    if (grenade != nullptr && message->m_usID == kMessageUpdate) {
        grenade->StartFromMessage(*message);
    }
    return grenade;
}

bool KX_ClientEntity_StickyGrenade::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_StickyGrenade_Attach::kMessageID) {
        return KX_ClientEntity_Grenade::HandleMessage(message);
    }
    KX_Msg_StickyGrenade_Attach stick;
    if (m_uStuckTo != 999 || !Tavik_MessageData::Read(*message, stick)) {
        return true;
    }
    // The bone comes from outside (a message, or a save through the server): it must be one of the
    // victim's, or nothing sticks.
    const KX_ClientEntity_Actor* const victim = KX_ClientEntity_Actor::s_xList.FindObject(stick.m_uGuid);
    const Tavik_Animation* const animation = victim != nullptr ? victim->GetPosableAnimation() : nullptr;
    const Tavik_Hierarchy_Skin* const skin = animation != nullptr ? animation->GetSkin() : nullptr;
    if (skin == nullptr || stick.m_iBone < 0 || stick.m_iBone >= skin->GetNumBones()) {
        return true;
    }
    m_uStuckTo = stick.m_uGuid;
    m_iBone = stick.m_iBone;
    // Once stuck it goes within four seconds, as the server caps it.
    m_fFuseLeft = std::min(m_fFuseLeft, kStuckLife);
    return true;
}

void KX_ClientEntity_StickyGrenade::Update() {
    m_bTickEnabled = IsStuck();
    KX_ClientEntity_Grenade::Update();
}
