/*
 * Adds to the ordinary client drone a hum that sounds while the drone shows, and an arc with a
 * sound for each zap message. Create builds the drone and then feeds it the same update, so the
 * message's state is applied before the caller gets the pointer. Zap messages end here, while
 * others pass down to the client drone. The hum lives in one handle, with -1 for none, which
 * Update and the destructor both test before they destroy a sound.
 */
#include "game/machines/KX_ClientEntity_DecapitatorLeader.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"

KX_ClientEntity_DecapitatorLeader::KX_ClientEntity_DecapitatorLeader() { m_usClassification = kClassification; }

KX_ClientEntity_DecapitatorLeader::~KX_ClientEntity_DecapitatorLeader() {
    if (m_iHumSound != -1) {
        Tavik_Sound_System::DestroySound(m_iHumSound);
    }
}

KX_ClientEntity_DecapitatorLeader* KX_ClientEntity_DecapitatorLeader::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_Decapitator_ClientUpdate>(message)) {
        return nullptr;
    }
    // A lead drone carries no coronas.
    KX_ClientEntity_DecapitatorLeader* const leader = new (std::nothrow) KX_ClientEntity_DecapitatorLeader();
    if (leader != nullptr) {
        leader->HandleMessage(message);
    }
    return leader;
}

const char16_t* KX_ClientEntity_DecapitatorLeader::GetClassName() const {
    return Tavik_LocalisedText::GetString(kClassNameText);
}

bool KX_ClientEntity_DecapitatorLeader::HandleMessage(const Tavik_Message* message) {
    // Null takes the base path as well, so the ID is not read through a null pointer.
    if (message == nullptr || message->m_usID != KX_Msg_DecapitatorLeader_Zap::kMessageID) {
        return KX_ClientEntity_Decapitator::HandleMessage(message);
    }
    KX_Msg_DecapitatorLeader_Zap zap;
    if (!Tavik_MessageData::Read(*message, zap)) {
        return true;
    }
    KX_ClientEntity_HittableObject* const target = KX_ClientEntity_HittableObject::s_xList.FindObject(zap.m_uTarget);
    // The target may be unknown on this client. The zap then has no arc and no sound, but still
    // counts as handled.
    if (target == nullptr) {
        return true;
    }
    Tavik_Vector_3 end;
    target->GetAutoTargetPosition(end, 0);
    Tavik_Vector_3 start = GetCurrentPosition();
    // The arc starts at the drone's own position unless the model can supply the marker.
    if (const Tavik_Animation* const animation = GetAnimation()) {
        Tavik_Vector_3 marker;
        if (animation->GetMarkerLocationFromHash(kArcMarker, &marker, nullptr, true)) {
            start = marker;
        }
    }
    m_iLastArc = KX_ElectricArc_System::CreateArc(start, end, kArcLife, true, false);
    const Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Sound_System::PlayOneShotSound(kZapSound, &position, -1.0f, -1.0f, 1.0f, 1.0f);
    return true;
}

void KX_ClientEntity_DecapitatorLeader::Update() {
    KX_ClientEntity_Decapitator::Update();
    const Tavik_Vector_3 position = GetCurrentPosition();
    if (GetInvisibleFlags() != 0) {
        if (m_iHumSound != -1) {
            Tavik_Sound_System::DestroySound(m_iHumSound);
            m_iHumSound = -1;
        }
    } else if (m_iHumSound == -1) {
        // A start that yields -1 leaves the handle empty, so the next visible update tries again.
        m_iHumSound = Tavik_Sound_System::PlayLoopingSound(kHumSound, &position, -1.0f, -1.0f);
    } else {
        Tavik_Sound_System::SetSoundPosition(m_iHumSound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
    }
}
