#include "game/weapons/KX_ClientEntity_Grenade.h"

#include <algorithm>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_Connection.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

namespace {
constexpr uint16_t kTrailCameras = 0xF;
constexpr uint32_t kLogFlags = 0x1;
// The tick starts at pitch 1 and half volume and ends at pitch 1.5 and full volume.
constexpr float kPitchRise = 0.5f;
constexpr float kStartVolume = 0.5f;
constexpr float kVolumeRise = 0.5f;
}  // namespace

KX_ClientEntity_Grenade::KX_ClientEntity_Grenade(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_Grenade::KX_ClientEntity_Grenade(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_Projectile(message, classification) {}

KX_ClientEntity_Grenade::~KX_ClientEntity_Grenade() {
    Tavik_Sound_System::DestroySound(m_iTickSound);
    Tavik_PFX_Entity_Effect* const trail =
        m_uTrailEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect) : nullptr;
    if (trail != nullptr) {
        trail->Stop(false);
    }
    m_uTrailEffect = 0;
}

bool KX_ClientEntity_Grenade::StartGrenadeFromMessage(const Tavik_Message& message, bool takeFiredByPlayer) {
    if (!StartFromMessage(message)) {
        return false;
    }
    // Grenades are few: each twin's arrival is worth a line.
    KX_Connection::Log(kLogFlags, u"Grenade %u of type 0x%04X appears on the client", GetGuid(),
                       static_cast<uint32_t>(GetClassification()));
    KX_Msg_Projectile_ClientUpdate update;
    if (takeFiredByPlayer && Tavik_MessageData::Read(message, update)) {
        m_bFiredByPlayer = update.m_ucFiredByPlayer != 0;
    }
    return true;
}

KX_ClientEntity_Grenade* KX_ClientEntity_Grenade::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_Projectile_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_Grenade* const grenade = new (std::nothrow) KX_ClientEntity_Grenade(*message);
    if (grenade != nullptr) {
        grenade->StartGrenadeFromMessage(*message, true);
    }
    return grenade;
}

void KX_ClientEntity_Grenade::Update() {
    KX_ClientEntity_Projectile::Update();
    UpdateTick();
    UpdateTrail();
}

void KX_ClientEntity_Grenade::UpdateTick() {
    if (m_fFuseLeft <= 0.0f || !m_bTickEnabled) {
        Tavik_Sound_System::DestroySound(m_iTickSound);
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    if (!Tavik_Sound_System::SoundHandleIsInUse(m_iTickSound)) {
        m_iTickSound = Tavik_Sound_System::PlayLoopingSound(kTickSound, &position, -1.0f, -1.0f);
        if (!Tavik_Sound_System::SoundHandleIsInUse(m_iTickSound)) {
            return;  // a failed start (-1) is tried again next frame
        }
        // The frame that starts the tick counts the fuse too, so the tick ends with the fuse.
    }
    // A negative step (time running back) never winds the fuse up again.
    m_fFuseLeft = std::min(m_fFuseLeft, std::max(m_fFuseLeft - Tavik_Timers::GetGameTimeSlice(), 0.0f));
    Tavik_Sound_System::SetSoundPosition(m_iTickSound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
    const float maxLife = GetMaxLifeTime();
    const float progress = maxLife > 0.0f ? 1.0f - m_fFuseLeft / maxLife : 1.0f;
    Tavik_Sound_System::SetSoundPitch(m_iTickSound, 1.0f + kPitchRise * progress);
    Tavik_Sound_System::SetSoundVolume(m_iTickSound, kStartVolume + kVolumeRise * progress);
}

void KX_ClientEntity_Grenade::UpdateTrail() {
    if (m_uTrailEffect == 0) {
        const uint32_t trailTemplate = GetTrailEffectHashID();
        if (trailTemplate != 0 && !m_bTrailRefused) {
            m_uTrailEffect = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), GetCurrentOrientation(),
                                                             trailTemplate, nullptr, kTrailCameras);
            m_bTrailRefused = m_uTrailEffect == 0;
        }
        if (m_uTrailEffect == 0) {
            return;
        }
        // Made at the origin: moved onto the grenade in the same frame, never drawn a frame at the origin.
    }
    Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect);
    if (trail == nullptr) {
        // The effect ended on its own (or its slot was taken back): none is carried any more.
        m_uTrailEffect = 0;
        return;
    }
    trail->SetPosition(GetTrailEffectPosition(), false);
}
