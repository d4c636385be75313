/*
 * Blends a rider's aim over his running animation and lets all SandRs share one schedule of
 * shouts. Each living SandR checks the two shared times in its frame update; the first to find one
 * passed has a random living SandR shout and sets the next time, so the others stay quiet.
 * UpdateWeaponAnims works through the layer handles, where -1 means the layer is not on the model.
 * Death drops the attachments and stops the shouts.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC_SandR.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_ServerCutscene_ClientAttachment.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_ClientActor_Sounds_SandR.h"
#include "game/vehicles/KX_WaveNPC_RandomPick.h"
#include "game/weapons/KX_Weapon.h"

// For both times 0 means not yet set: the constructor draws a time only then, so later SandRs
// leave the running schedule alone.
float KX_ClientEntity_WaveNPC_SandR::s_fNextBattleCryTime = 0.0f;
float KX_ClientEntity_WaveNPC_SandR::s_fNextGruntTime = 0.0f;
// Counted anew by each GetRandomSAndR call, so between calls it can lag behind the number alive.
uint32_t KX_ClientEntity_WaveNPC_SandR::s_uNumSAndRs = 0;

namespace {

constexpr float kSandRPi = 3.14159265f;
// The group's next cry or grunt comes after a pause from one to three seconds.
constexpr float kShoutMinimumPause = 1.0f;
constexpr float kShoutPauseRange = 2.0f;

bool IsAliveState(KX_ClientNPC_State state) {
    return state == KX_CLIENTNPC_STATE_DEFAULT || state == KX_CLIENTNPC_STATE_HIT;
}

}  // namespace

KX_ClientEntity_WaveNPC_SandR::KX_ClientEntity_WaveNPC_SandR(const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC(update) {
    m_pxClientWeapon = KX_Weapon::CreateClientWeapon(KX_WEAPON_RIVU_RIFLE, GetGuid());
    const float now = Tavik_Timers::s_fLocalScaledTime;
    if (s_fNextBattleCryTime == 0.0f) {
        s_fNextBattleCryTime = now + kShoutMinimumPause + kShoutPauseRange * RandomFraction();
    }
    if (s_fNextGruntTime == 0.0f) {
        s_fNextGruntTime = now + kShoutMinimumPause + kShoutPauseRange * RandomFraction();
    }
}

void KX_ClientEntity_WaveNPC_SandR::ResetLevel() {
    s_fNextBattleCryTime = 0.0f;
    s_fNextGruntTime = 0.0f;
    s_uNumSAndRs = 0;
}

// Goes through the list twice, first to size the array and then to fill it. Both passes must apply
// the same kind and state tests, or the count would not fit the entries.
KX_ClientEntity_WaveNPC_SandR* KX_ClientEntity_WaveNPC_SandR::GetRandomSAndR() {
    s_uNumSAndRs = 0;
    for (Tavik_Hashed_List_It<KX_ClientEntity_WaveNPC> it(s_xWaveNPCClientList, false); !it.Done(); it.Next(false)) {
        const KX_ClientEntity_WaveNPC* const npc = it.GetCurrent();
        if (npc->GetKind() == kKindSandR && IsAliveState(npc->GetState())) {
            ++s_uNumSAndRs;
        }
    }
    // The living SandRs in list order. Without room for them the pick still takes its draw and finds none.
    KX_ClientEntity_WaveNPC_SandR** const living =
        s_uNumSAndRs != 0 ? new (std::nothrow) KX_ClientEntity_WaveNPC_SandR*[s_uNumSAndRs] : nullptr;
    uint32_t count = 0;
    if (living != nullptr) {
        for (Tavik_Hashed_List_It<KX_ClientEntity_WaveNPC> it(s_xWaveNPCClientList, false);
             !it.Done() && count < s_uNumSAndRs; it.Next(false)) {
            auto* const sandr = dynamic_cast<KX_ClientEntity_WaveNPC_SandR*>(it.GetCurrent());
            if (sandr != nullptr && sandr->GetKind() == kKindSandR && IsAliveState(sandr->GetState())) {
                living[count++] = sandr;
            }
        }
    }
    // The pick reads the array, so it comes before the delete; the result points to the NPC itself
    // and outlives the array.
    KX_ClientEntity_WaveNPC_SandR* const chosen = KX_WaveNPC_RandomPick::Pick(living, count);
    delete[] living;
    return chosen;
}

void KX_ClientEntity_WaveNPC_SandR::ShoutFromGroup(uint32_t first, uint32_t count, float& nextTime, float now) {
    if (KX_ClientEntity_WaveNPC_SandR* const shouter = GetRandomSAndR()) {
        // With first 1803 and count 5, a draw of 4 gives 1807, the last cry.
        const uint32_t id = first + RandomBelow(count);
        if (KX_ClientActor_Sounds* const sounds = shouter->GetSoundSet()) {
            sounds->PlayGeneralSoundWithMinimumVolume(id, kCryMinimumVolume, false, 1.0f);
        }
    }
    // Set even when nobody could shout, or every living SandR would try again each frame. The
    // reference writes straight to the shared time.
    nextTime = now + kShoutMinimumPause + kShoutPauseRange * RandomFraction();
}

void KX_ClientEntity_WaveNPC_SandR::ClientPerFrameUpdate() {
    KX_ClientEntity_WaveNPC::ClientPerFrameUpdate();
    // Read after the base's update, so a state changed there counts in this same frame.
    if (!IsAliveState(m_eState)) {
        return;
    }
    const float now = Tavik_Timers::s_fLocalScaledTime;
    if (now > s_fNextBattleCryTime) {
        ShoutFromGroup(kFirstBattleCry, kBattleCryCount, s_fNextBattleCryTime, now);
    }
    if (now > s_fNextGruntTime) {
        ShoutFromGroup(kFirstGrunt, kGruntCount, s_fNextGruntTime, now);
    }
}

void KX_ClientEntity_WaveNPC_SandR::UpdateWeaponAnims() {
    Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        return;
    }
    struct AimLayer {
        int32_t iSlot;
        uint32_t uAnim;
        int iPriority;
    };
    static constexpr AimLayer kAimLayers[] = {
        {kLayerRunAim, kRunAimAnim, 0}, {kLayerRunAimLeft, kRunAimLeftAnim, 1}, {kLayerRunAimRight, kRunAimRightAnim, 2}};
    for (const AimLayer& layer : kAimLayers) {
        int32_t& handle = m_aiAnimLayerHandles[layer.iSlot];
        // A layer that could not be added keeps -1 and is tried again on the next call.
        if (handle == -1) {
            handle = model->AddOneShotAnim2(layer.uAnim, 1.0f, kLayerMode, 0.0f);
            if (handle != -1) {
                model->ChangeOneShotAnimPriority(handle, layer.iPriority);
            }
        }
    }
    UpdateHandHeldGun(kGunSkin);

    // The body's yaw from its orientation (y points down), the aim's from the server's quaternion.
    const Tavik_Matrix_3x3 body = GetCurrentOrientation();
    // Minus this element is the sine of the pitch. Away from the poles, m[0][2] and m[2][2] are
    // the yaw's sine and cosine, both scaled by the pitch's cosine. At the poles that scale is 0
    // and they hold no direction, so the yaw comes from other elements.
    const float sinePitch = -body.m[1][2];
    float bodyYaw = 0.0f;
    if (sinePitch >= 1.0f) {
        bodyYaw = std::atan2(body.m[0][1], body.m[2][1]);
    } else if (sinePitch <= -1.0f) {
        bodyYaw = std::atan2(-body.m[2][0], body.m[0][0]);
    } else {
        bodyYaw = std::atan2(body.m[0][2], body.m[2][2]);
    }
    const Tavik_Quat& aim = m_xWeaponOrientation;
    const float aimYaw = std::atan2(2.0f * (aim.x * aim.z + aim.w * aim.y), 1.0f - 2.0f * (aim.x * aim.x + aim.y * aim.y));
    // Both yaws lie within half a turn of 0, so one correction is enough. An aim of 170 degrees
    // and a body at -170 differ by 340, which becomes -20: a short turn to the left.
    float turn = aimYaw - bodyYaw;
    if (turn < -kSandRPi) {
        turn += 2.0f * kSandRPi;
    }
    if (turn > kSandRPi) {
        turn -= 2.0f * kSandRPi;
    }
    // A turn of 49.5 degrees (0.864) gives a weight of 0.5; beyond 99 degrees it stays at 1.
    float weight = std::fabs(turn) / kFullAimAngle;
    weight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
    const int32_t left = m_aiAnimLayerHandles[kLayerRunAimLeft];
    const int32_t right = m_aiAnimLayerHandles[kLayerRunAimRight];
    if (turn < 0.0f) {
        model->ChangeOneShotAnimWeighting(left, weight);
        model->ChangeOneShotAnimWeighting(right, 0.0f);
    } else if (turn > 0.0f) {
        model->ChangeOneShotAnimWeighting(right, weight);
        model->ChangeOneShotAnimWeighting(left, 0.0f);
    }

    // A reference into the handle array, so the shoot layer is added once per burst, and the -1
    // written on removal lets the next burst add it again.
    int32_t& shoot = m_aiAnimLayerHandles[kLayerShoot];
    if (m_bFiring && shoot == -1) {
        shoot = model->AddOneShotAnim2(kShootAnim, 1.0f, kLayerMode, 0.0f);
    } else if (!m_bFiring && shoot != -1) {
        model->RemoveOneShotAnim(shoot);
        shoot = -1;
    }
}

void KX_ClientEntity_WaveNPC_SandR::ChangeStateTo(KX_ClientNPC_State state) {
    KX_ClientEntity_WaveNPC::ChangeStateTo(state);
    if (state != KX_CLIENTNPC_STATE_DEAD) {
        return;
    }
    // Asks for the first attachment anew each time, since the removal changes the list; the loop
    // ends only because each pass takes one away.
    while (const Tavik_ServerCutscene_ClientAttachment* const attachment = GetFirstAttachment()) {
        RemoveAttachment(attachment->m_uId);
    }
    if (m_pxSoundSet != nullptr) {
        // Which shout is playing is not recorded, so every ID of both ranges is stopped.
        for (uint32_t cry = 0; cry < kBattleCryCount; ++cry) {
            m_pxSoundSet->StopGeneralSound(kFirstBattleCry + cry);
        }
        for (uint32_t grunt = 0; grunt < kGruntCount; ++grunt) {
            m_pxSoundSet->StopGeneralSound(kFirstGrunt + grunt);
        }
    }
}

void KX_ClientEntity_WaveNPC_SandR::SetupSound() {
    // Frees the earlier set, so a repeated call does not leak. A failed allocation leaves null,
    // which is why ChangeStateTo tests the pointer.
    delete m_pxSoundSet;
    m_pxSoundSet = new (std::nothrow) KX_ClientActor_Sounds_SandR(kSoundSlots);
}

uint32_t KX_ClientEntity_WaveNPC_SandR::GetHitEffectHashID(KX_WEAPON_ID /*weapon*/, int32_t hitLocation) const {
    if (hitLocation >= kFirstArmourLocation && hitLocation <= kLastArmourLocation) {
        return kArmourHitEffect;
    }
    return KX_ClientActor_Human::GetStandardHitPFXHashID(false);
}
