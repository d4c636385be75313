#include "game/actors/KX_ClientActor_EMP.h"

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

namespace {

// Whom a zap strikes.
struct KX_Msg_EMP_Zap : Tavik_Payload<KX_Msg_EMP_Zap, KX_ClientActor_EMP::kMessageZap, 4> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uTargetGuid);
    }
    uint32_t m_uTargetGuid = 999;
};

constexpr float kSparkOffset = 0.2f;
constexpr float kHandReach = 0.3f;
constexpr float kDeviceDrop = 0.7f;

}  // namespace

KX_ClientActor_EMP::KX_ClientActor_EMP() : KX_ClientActor_EMP(kClassification) {}

KX_ClientActor_EMP::KX_ClientActor_EMP(uint16_t classification) : KX_ClientActor_Human(classification) {
    m_uAnimState = 0;
}

KX_ClientActor_EMP::~KX_ClientActor_EMP() { EndZap(); }

const char16_t* KX_ClientActor_EMP::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }

void KX_ClientActor_EMP::GetEMPPosition(Tavik_Vector_3& out) const {
    Tavik_Vector_3 marker;
    Tavik_Matrix_3x3 markerOrientation;
    if (m_pxAnimation == nullptr ||
        !m_pxAnimation->GetMarkerLocationFromHash(kDeviceMarker, &marker, &markerOrientation, false)) {
        out = GetCurrentPosition();
        return;
    }
    const Tavik_Matrix_3x3 device = GetBodyOrientation() * markerOrientation;
    out = GetCurrentPosition() + GetBodyOrientation() * marker + device * Tavik_Vector_3{0.0f, -kDeviceDrop, 0.0f};
}

// The sparks end and the crackle stops; the spark's id stays until the effect system lets it go.
void KX_ClientActor_EMP::EndZap() {
    if (Tavik_PFX_Entity_Effect* const sparks = Tavik_PFX_System::s_xHandler.GetEffect(m_uSparkEffect)) {
        sparks->Stop(true);
    }
    if (m_iZapSound != -1) {
        Tavik_Sound_System::DestroySound(m_iZapSound);
        m_iZapSound = -1;
    }
}

void KX_ClientActor_EMP::ResetSFX(bool keep) {
    if (!keep) {
        EndZap();
    }
    KX_ClientActor_Human::ResetSFX(keep);
}

bool KX_ClientActor_EMP::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ClientActor_Human::HandleMessage(message);
    }
    switch (message->m_usID) {
        case KX_Msg_Actor_Death::kMessageID:
            if (TestActorFlag(kFlagDead)) {
                return true;
            }
            KX_ClientActor_Human::HandleMessage(message);
            ResetSFX(false);
            return true;
        case 0x8043: {
            const bool handled = KX_ClientActor_Human::HandleMessage(message);
            // It never crouches, whatever the update says.
            SetHumanFlag(kHumanFlagCrouched, false);
            return handled;
        }
        case kMessageZap: {
            KX_Msg_EMP_Zap zap;
            if (Tavik_MessageData::Read(*message, zap)) {
                m_uZapTarget = zap.m_uTargetGuid;
                m_fZapTimer = kZapTime;
            }
            return true;
        }
        default:
            return KX_ClientActor_Human::HandleMessage(message);
    }
}

void KX_ClientActor_EMP::Update() {
    KX_ClientActor_Human::Update();
    if (m_fZapTimer <= 0.0f || m_uZapTarget == 999) {
        EndZap();
        return;
    }
    m_fZapTimer -= Tavik_Timers::s_fGameTime;
    const KX_ClientEntity_HittableObject* const target = KX_ClientEntity_HittableObject::s_xList.FindObject(m_uZapTarget);
    // A target that is gone leaves the zap where it was until its time runs out.
    if (target == nullptr) {
        return;
    }
    Tavik_Vector_3 end;
    target->GetAutoTargetPosition(end, 0);
    Tavik_Vector_3 start = GetCurrentPosition();
    Tavik_Vector_3 direction{0.0f, 0.0f, 1.0f};
    Tavik_Vector_3 hand;
    Tavik_Matrix_3x3 handOrientation;
    if (m_pxAnimation != nullptr &&
        m_pxAnimation->GetMarkerLocationFromHash(kHandMarker, &hand, &handOrientation, false)) {
        start = GetCurrentPosition() + GetBodyOrientation() * hand;
        direction = (GetBodyOrientation() * handOrientation) * Tavik_Vector_3{1.0f, 0.0f, 0.0f};
        start = start + direction * kHandReach;
    }
    const Tavik_Vector_3 middle = start + (end - start) * 0.5f;
    if (m_iZapSound == -1) {
        m_iZapSound = Tavik_Sound_System::PlayLoopingSound(kZapSound, &middle, -1.0f, -1.0f);
    } else {
        Tavik_Sound_System::SetSoundPosition(m_iZapSound, middle, Tavik_Sound_System::s_b3dSoundEQDefault);
    }
    const Tavik_Vector_3 sparkPosition = start + direction * kSparkOffset;
    Tavik_PFX_Entity_Effect* const sparks =
        m_uSparkEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uSparkEffect) : nullptr;
    if (m_uSparkEffect == 0) {
        m_uSparkEffect = Tavik_PFX_Entity_Effect::Create(sparkPosition, direction, kSparkTemplate, nullptr, 0xF);
    } else if (sparks != nullptr) {
        sparks->SetPosition(sparkPosition, false);
    } else {
        m_uSparkEffect = 0;
    }
}
