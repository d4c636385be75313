/*
 * Builds and runs the client side of a dropship with four riders on ropes and a two-part turret.
 * Create reads the create message, Build hangs the figures, ropes and turret on the hull, and
 * HandleMessage then changes clips, seats, pose and effect state. Update turns that state into
 * sound, effects and turret angles while the dropship is alive and not hidden by a cutscene.
 * UpdateSounds and UpdateEffects both take the speed from m_xPreviousPosition, so Update moves it
 * on after they have run. Death and cutscenes stop the sounds and effects, and the way back starts
 * them again through StartEngineAndDamageEffects.
 */
#include "game/vehicles/KX_ClientVehicle_Virud.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <utility>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr uint32_t kTrailEffect = 0xB8D633C8u;
constexpr uint32_t kEngineEffect = 0x901F1CACu;
constexpr uint32_t kDamageEffect = 0x3F62D51Fu;
constexpr uint32_t kDustEffect = 0x9D998689u;
constexpr uint16_t kEffectFlags = 0x32F;
constexpr uint16_t kDamageEffectFlags = 0x0F;
constexpr uint32_t kTrailMarkers[2] = {0xAD7175EDu, 0x0113A8F6u};
constexpr uint32_t kEngineMarkers[2] = {0x3016C1B3u, 0xD317D5F0u};
constexpr uint32_t kSergeantHead = 0x687F1E9Cu;
constexpr uint32_t kSoldierHead = 0xAD913FBBu;
constexpr uint32_t kHeadBone = 0xC4E5F934u;
constexpr uint32_t kRopeSkin = 0xC9B5F217u;
constexpr uint32_t kTurretBaseSkin = 0xBDF1BE55u;
constexpr uint32_t kTurretGunSkin = 0xBAC0D5A3u;
constexpr uint32_t kTurretGunMarker = 0xEC24958Du;
constexpr uint32_t kCannonWeapon = 11;
constexpr uint32_t kAnimRequestDropEnded = 57;
constexpr uint16_t kMessageDeath = 0x804F;
constexpr uint16_t kMessageRespawn = 0x804D;
constexpr float kTurretTurnRate = 0.5f;
constexpr float kPi = 3.14159265f;
constexpr float kDustFollowSpeed = 6.0f;
constexpr float kDustLeash = 2.0f;
constexpr float kDustBelowGround = 3.0f;

// Effects are kept as ids because one can be gone by the time it is wanted. Both an id of 0 and a
// lost effect come back as null.
Tavik_PFX_Entity_Effect* Effect(uint32_t id) { return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr; }

uint32_t MakeEffect(uint32_t templateHash, uint16_t flags) {
    // Made at the origin with no orientation of its own; UpdateEffects puts it at its marker
    // later.
    return Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(), templateHash, nullptr, flags);
}

void StopEffect(uint32_t id) {
    if (Tavik_PFX_Entity_Effect* const effect = Effect(id)) {
        effect->Stop(false);
    }
}

void StartEffect(uint32_t id) {
    if (Tavik_PFX_Entity_Effect* const effect = Effect(id)) {
        effect->Start();
    }
}

float Length(const Tavik_Vector_3& vector) {
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

// A figure playing its clip (looping or once) on a skin, or null.
Tavik_Animation* MakeFigure(uint32_t skin, uint32_t clip, bool looped) {
    // The caller owns the figure until AddAttachment or LinkAnimation accepts it. When either
    // returns false the figure is still the caller's and has to be deleted, as Build does at each
    // failure.
    auto* const figure = new (std::nothrow) Tavik_Animation(skin);
    if (figure != nullptr) {
        figure->StartAnim(clip, looped, false, false);
    }
    return figure;
}

// One angle a step nearer its goal, across the wrap where that is shorter.
float TurnTowards(float current, float goal, float step) {
    const float apart = std::fabs(goal - current);
    // Closer than 0.01 the angle rests. The step is not cut to the gap: from 0.015 away, a step of
    // 0.0167 lands about 0.0017 past the goal, which is inside the band and ends the movement.
    if (apart > 0.01f && apart < kPi) {
        current += goal > current ? step : -step;
    } else if (apart > kPi && apart < 2.0f * kPi - 0.01f) {
        // The gap is more than half a turn, so the angle moves away from the goal's number and
        // through the wrap. From -3.0 to 3.0 with a step of 0.1 it goes to -3.1, then to -3.2,
        // which wraps to about 3.08.
        current += goal > current ? -step : step;
    }
    return Tavik_Maths::WrapAngle(current, -kPi);
}

}  // namespace

// The row is the seat number. The same number indexes m_auRiders, the rider arrays of the create
// message and the server's s_axSeats, so the rows have to stay in that order.
const KX_ClientVehicle_Virud::SeatLook KX_ClientVehicle_Virud::s_axSeatLooks[kSeatCount] = {
    {0x06825FC2u, 0xC593B4CBu, 0x3FD2E597u, 0xC8D91827u, 0xC7EAA602u},
    {0xC206D6B5u, 0xC593B4C8u, 0x3D1AB808u, 0xC8D91824u, 0xC7EAA5FFu},
    {0xC206D6B6u, 0xC593B4C9u, 0x3ECF90A7u, 0xC8D91825u, 0xC7EAA600u},
    {0xC206D6B7u, 0xC593B4CAu, 0x40846946u, 0xC8D91826u, 0xC7EAA601u},
};

Tavik_Hashed_List<KX_ClientVehicle_Virud> KX_ClientVehicle_Virud::s_xList(4);

KX_ClientVehicle_Virud::KX_ClientVehicle_Virud() : KX_ClientVehicle_Virud(kClassification) {}

KX_ClientVehicle_Virud::KX_ClientVehicle_Virud(uint16_t classification) : KX_ClientActor_Vehicle(classification) {
    // Both constructors come through here, so a derived dropship joins the two lists as well. The
    // destructor takes it out of both.
    s_xList.AddToList(this);
    KX_HUD_Radar::s_xFlakCannonRadarList.AddToList(this);
}

KX_ClientVehicle_Virud::~KX_ClientVehicle_Virud() {
    // Out of the lists first, so that neither keeps a pointer to a dropship being taken apart.
    s_xList.Remove(this);
    KX_HUD_Radar::RemoveFromFlakCannonRadarList(this);
    Tavik_Sound_System::DestroySound(m_iEngineSoundA);
    Tavik_Sound_System::DestroySound(m_iEngineSoundB);
    Tavik_Sound_System::DestroySound(m_iDamageSound);
    for (uint32_t id : {m_auTrailEffects[0], m_auTrailEffects[1], m_auEngineEffects[0], m_auEngineEffects[1],
                        m_uDamageEffect, m_uDustEffect}) {
        StopEffect(id);
    }
}

KX_ClientVehicle_Virud* KX_ClientVehicle_Virud::Create(const uint8_t* data, uint32_t size) {
    Tavik_Message message;
    message.m_usID = KX_Msg_Virud_Create::kMessageID;
    // The raw bytes are wrapped in a message so that the usual reader can check and unpack them.
    // The cast only fits the pointer to the field's type, and null data counts as size 0.
    message.m_pData = const_cast<uint8_t*>(data);
    message.m_uSize = data != nullptr ? size : 0;
    KX_Msg_Virud_Create create;
    if (!Tavik_MessageData::Read(message, create)) {
        return nullptr;  // a short create message builds nothing
    }
    return Create(&create);
}

KX_ClientVehicle_Virud* KX_ClientVehicle_Virud::Create(const KX_Msg_Virud_Create* message) {
    if (message == nullptr) {
        return nullptr;
    }
    auto* const virud = new (std::nothrow) KX_ClientVehicle_Virud();
    if (virud == nullptr) {
        return nullptr;
    }
    // Build goes first, so the riders, their ropes and the turret are hung on the hull before
    // Initialise places it.
    virud->Build(*message);
    virud->Initialise(message->m_xPosition, 0.0f, message->m_fHealth, KX_ServerVehicle_Virud::kSkin);
    Tavik_Matrix_3x3 orientation;
    orientation.FromEuler(Tavik_Euler_3(message->m_xEuler.x, message->m_xEuler.y, message->m_xEuler.z));
    // Initialise takes a yaw and nothing more, so it gets 0, and the full orientation with pitch
    // and roll is set here.
    virud->TeleportTo(message->m_xPosition, orientation);
    for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
        virud->m_auRiders[seat] = message->m_auRiderGuids[seat];
        // The figure and rope of a seat that is not marked as configured are made all the same and
        // then hidden. That lets a later seats message show the figure without building it.
        if ((message->m_uConfigured & KX_Msg_Virud_Create::ConfiguredBit(seat)) == 0 && virud->m_pxAttachments != nullptr) {
            virud->m_pxAttachments->HideAttachment(s_axSeatLooks[seat].m_uAttachment, true);
            virud->m_pxAttachments->HideAttachment(s_axSeatLooks[seat].m_uRopeId, true);
        }
    }
    return virud;
}

// The result is a tree: the hull carries the figures, the ropes and the turret base, each figure
// carries a head and perhaps a weapon, and the base carries the gun. A part that cannot be made or
// hung is left out and the rest goes on. The clip, the weapon and the effects at the end are set
// up even when there is nothing to hang parts on.
void KX_ClientVehicle_Virud::Build(const KX_Msg_Virud_Create& message) {
    SetSkin(KX_ServerVehicle_Virud::kSkin);
    Tavik_Animation* const model = m_pxAnimation;
    if (m_pxAttachments != nullptr && model != nullptr) {
        for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
            const uint32_t skin = message.m_auRiderSkins[seat];
            if (skin == 0) {
                continue;  // an empty seat: no figure and no rope
            }
            const SeatLook& look = s_axSeatLooks[seat];
            Tavik_Animation* const figure = MakeFigure(skin, look.m_uSeatedAnim, true);
            if (figure == nullptr) {
                continue;
            }
            if (message.m_auRiderTextures[seat] != 0) {
                figure->SetSkinTexture(Tavik_Texture_Management::GetIndexFromHashID(message.m_auRiderTextures[seat]));
            }
            // A figure that cannot be hung takes its whole seat with it: the continue below also
            // skips the head, the weapon and the rope.
            if (!m_pxAttachments->AddAttachment(model, look.m_uAttachment, look.m_uMarker, figure)) {
                delete figure;
                continue;
            }
            const bool sergeantHead = skin == KX_NameID::kRivuSarge || skin == Tavik_GetHashID("rivu_marine");
            Tavik_Animation* const head =
                MakeFigure(sergeantHead ? kSergeantHead : kSoldierHead, Tavik_GetHashID("standard_rest_anim"), true);
            // Head and weapon are linked with id 0, since nothing here looks them up again. The
            // turret parts get ids of their own because UpdateTurret has to find them.
            if (head != nullptr && !figure->LinkAnimation(head, kHeadBone, true, 0)) {
                delete head;
            }
            if (message.m_auRiderWeaponSkins[seat] != 0) {
                Tavik_Animation* const weapon =
                    MakeFigure(message.m_auRiderWeaponSkins[seat], Tavik_GetHashID("standard_rest_anim"), true);
                if (weapon != nullptr && !figure->LinkAnimation(weapon, Tavik_GetHashID("hand_right"), true, 0)) {
                    delete weapon;
                }
            }
            // The rope waits at the start of its clip until a drop lowers it.
            Tavik_Animation* const rope = MakeFigure(kRopeSkin, look.m_uRopeAnim, false);
            if (rope != nullptr) {
                if (Tavik_AnimationStatus* const primary = rope->GetPrimaryStatus()) {
                    primary->SetPaused(true);
                }
                // The ropes all hang from the one centre marker and are told apart by m_uRopeId.
                if (!m_pxAttachments->AddAttachment(model, look.m_uRopeId, kCentreMarker, rope)) {
                    delete rope;
                }
            }
        }
        Tavik_Animation* const base = MakeFigure(kTurretBaseSkin, Tavik_GetHashID("standard_rest_anim"), true);
        if (base != nullptr) {
            // The gun is made only once the base is hung, so a failure here has a single model to
            // delete.
            if (model->LinkAnimation(base, kTurretMarker, true, static_cast<int>(kTurretBaseId))) {
                Tavik_Animation* const gun = MakeFigure(kTurretGunSkin, Tavik_GetHashID("standard_rest_anim"), true);
                if (gun != nullptr && !base->LinkAnimation(gun, kTurretGunMarker, true, static_cast<int>(kTurretGunId))) {
                    delete gun;
                }
            } else {
                delete base;
            }
        }
    }
    SetPrimaryAnim(kCruiseAnimation, true, 0.0f, 0.0f, false, false, true);
    // The hull casts no projected shadow.
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
    SetCurrentWeapon(kCannonWeapon);
    // Trails, engines and dust are made once and afterwards started and stopped. The damage effect
    // is not made here: UpdateEffects creates it when the health first falls low enough.
    for (uint32_t& trail : m_auTrailEffects) {
        trail = MakeEffect(kTrailEffect, kEffectFlags);
    }
    for (uint32_t& engine : m_auEngineEffects) {
        engine = MakeEffect(kEngineEffect, kEffectFlags);
    }
    // The dust gets a direction, straight up, in place of a matrix, as it follows the ground and
    // not the tilt of the hull.
    m_uDustEffect = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 1.0f, 0.0f),
                                                    kDustEffect, nullptr, kEffectFlags);
}

// ---- Seats --------------------------------------------------------------------------------------------

uint32_t KX_ClientVehicle_Virud::SeatOfRider(uint32_t guid) const {
    // Seat 0 is tried last, so a guid held by seat 0 and another seat gives the other one: riders
    // {7, 7, 3, 4} give seat 1 for guid 7. A guid without a seat gives kSeatCount, which callers
    // must test before using it as an index.
    for (uint32_t seat : {1u, 2u, 3u, 0u}) {
        if (m_auRiders[seat] == guid) {
            return seat;
        }
    }
    return kSeatCount;
}

Tavik_AnimationAttachment* KX_ClientVehicle_Virud::GetPassengerAttachment(uint32_t passengerGuid) const {
    if (m_pxAnimation == nullptr) {
        return nullptr;
    }
    const uint32_t seat = SeatOfRider(passengerGuid);
    const uint32_t id = seat < kSeatCount ? s_axSeatLooks[seat].m_uAttachment : 0;
    return m_pxAnimation->GetAttachmentByID(static_cast<int>(id));
}

void KX_ClientVehicle_Virud::HidePassengerAttachment(uint32_t passengerGuid) {
    const Tavik_AnimationAttachment* const attachment = GetPassengerAttachment(passengerGuid);
    if (attachment != nullptr && m_pxAttachments != nullptr) {
        // The guid stays in m_auRiders, so the seat can still be found by it after the figure is
        // hidden.
        m_pxAttachments->HideAttachment(static_cast<uint32_t>(attachment->GetID()), true);
    }
}

bool KX_ClientVehicle_Virud::GetMarkerWorld(uint32_t marker, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const {
    // The last argument asks for the marker in world space. Without a model both outputs are left
    // as they came in, so callers that need a fallback fill them with the hull's own place first.
    return m_pxAnimation != nullptr && m_pxAnimation->GetMarkerLocationFromHash(marker, &position, &orientation, true);
}

void KX_ClientVehicle_Virud::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    out = GetMarkerWorld(kCentreMarker, position, orientation) ? position : GetCurrentPosition();
}

void KX_ClientVehicle_Virud::GetBB(Tavik_Bounding_Box& box, bool world) const {
    GetPredefinedBB(7, box, world, 20.0f);  // the box reaches below the hull
}

// ---- Effects and sounds -------------------------------------------------------------------------------


void KX_ClientVehicle_Virud::SetPFXState(KX_Virud_PFXState state) {
    // Each call starts the blend from the beginning, even for the state already set. Cruise and
    // idle set the state time to its full length, so no countdown runs. Boost sets it to 0, and
    // UpdateEffects counts it up and then returns to cruise.
    m_fEffectBlendTime = 0.0f;
    switch (state) {
        case KX_VIRUD_PFX_CRUISE:
            m_fEffectSpeedTarget = 1.0f;
            m_fEffectSizeTarget = 1.0f;
            m_fEffectStateTime = kEffectStateTime;
            break;
        case KX_VIRUD_PFX_IDLE:
            m_fEffectSpeedTarget = 0.0f;
            m_fEffectSizeTarget = 0.2f;
            m_fEffectStateTime = kEffectStateTime;
            break;
        case KX_VIRUD_PFX_BOOST:
            m_fEffectSpeedTarget = 3.0f;
            m_fEffectSizeTarget = 1.0f;
            m_fEffectStateTime = 0.0f;
            break;
        default:
            // A value outside the three states restarts the blend but keeps the earlier targets.
            break;
    }
}

void KX_ClientVehicle_Virud::StopSoundsAndEffects() {
    // The handles keep their old numbers. UpdateSounds asks whether a handle is in use instead of
    // comparing it with -1, and creates a new sound when it is not.
    Tavik_Sound_System::DestroySound(m_iEngineSoundA);
    Tavik_Sound_System::DestroySound(m_iEngineSoundB);
    Tavik_Sound_System::DestroySound(m_iDamageSound);
    StopEffect(m_auTrailEffects[0]);
    StopEffect(m_auTrailEffects[1]);
    // This has to go with the two stops above: with the flag left set, UpdateEffects would take
    // the trails as running and not start them again at speed.
    m_bTrailsRunning = false;
    StopEffect(m_auEngineEffects[0]);
    StopEffect(m_auEngineEffects[1]);
    StopEffect(m_uDamageEffect);
    StopEffect(m_uDustEffect);
}

// Trails and dust are left out because UpdateEffects starts them by itself from speed and height.
// Volume 0 makes the engines fade in again, and a shake timer of 0 brings a camera shake in the
// next update.
void KX_ClientVehicle_Virud::StartEngineAndDamageEffects() {
    StartEffect(m_auEngineEffects[0]);
    StartEffect(m_auEngineEffects[1]);
    StartEffect(m_uDamageEffect);
    m_fSoundVolume = 0.0f;
    m_fShakeTimer = 0.0f;
}

void KX_ClientVehicle_Virud::Revive() {
    StartEngineAndDamageEffects();
    Tavik_Euler_3 angles;
    angles.FromMatrix(GetCurrentOrientation());
    // The turret starts in line with the hull and not where it pointed at death. UpdateTurret
    // turns x and y but leaves z, so the roll set here stays with the gun.
    m_xTurretAngles = Tavik_Vector_3(angles.x, angles.y, angles.z);
}

void KX_ClientVehicle_Virud::UpdateSounds(const Tavik_Vector_3& soundPosition) {
    const float frameTime = Tavik_Timers::s_fGameTime;
    m_fSoundVolume = std::fmin(m_fSoundVolume + frameTime, 1.0f);
    // The loop goes over the addresses of the members, so a new handle is stored in the right one,
    // and the address also tells which sound id belongs to it.
    for (int32_t* handle : {&m_iEngineSoundA, &m_iEngineSoundB}) {
        const uint32_t id = handle == &m_iEngineSoundA ? kEngineSoundA : kEngineSoundB;
        if (!Tavik_Sound_System::SoundHandleIsInUse(*handle)) {
            *handle = Tavik_Sound_System::Create3dSound(id, &soundPosition, -1.0f, -1.0f);
            // The volume is set before the sound plays, or a fade from 0 would open with a moment
            // at the sound's own volume.
            Tavik_Sound_System::SetSoundVolume(*handle, m_fSoundVolume);
            Tavik_Sound_System::PlaySound(*handle, true);
        } else {
            Tavik_Sound_System::SetSoundVolume(*handle, m_fSoundVolume);
            Tavik_Sound_System::SetSoundPosition(*handle, soundPosition, false);
        }
    }
    if (GetHealth() < kDamagedHealth) {
        if (!Tavik_Sound_System::SoundHandleIsInUse(m_iDamageSound)) {
            m_iDamageSound = Tavik_Sound_System::PlayLoopingSound(kDamageSound, &soundPosition, -1.0f, -1.0f);
        } else {
            Tavik_Sound_System::SetSoundPosition(m_iDamageSound, soundPosition, false);
        }
    }
    // The engines rise and fall as the dropship comes and goes, heard by the only local player.
    if (KX_Settings::s_uNumberOfLocalPlayers != 1) {
        return;
    }
    const KX_ClientActor_Player* const listener = KX_ClientActor_Player::GetListEntry(0);
    if (listener == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Vector_3 offset = listener->GetCurrentPosition() - position;
    const float distance = Length(offset);
    // Written as a negated test so that a distance that is not a number returns here too, along
    // with 0, which would be divided by below.
    if (!(distance > 0.0f)) {
        return;
    }
    const float frame = Tavik_Timers::GetGameTimeSlice();
    // The velocity comes from the movement since the last update. One unit in 0.05 seconds gives
    // 20 a second, and straight at the listener v is then 40. A frame of no length counts as
    // standing still.
    const Tavik_Vector_3 velocity = frame > 0.0f ? (position - m_xPreviousPosition) * (1.0f / frame) : Tavik_Vector_3{};
    const float v = 2.0f * (velocity.x * offset.x + velocity.y * offset.y + velocity.z * offset.z) / distance;
    m_fLastPitch = DopplerPitch(v);
    Tavik_Sound_System::SetSoundPitch(m_iEngineSoundA, m_fLastPitch);
    Tavik_Sound_System::SetSoundPitch(m_iEngineSoundB, m_fLastPitch);
    Tavik_Sound_System::SetSoundPitch(m_iDamageSound, m_fLastPitch);
}

void KX_ClientVehicle_Virud::UpdateEffects() {
    const float dt = Tavik_Timers::GetGameTimeSlice();
    const Tavik_Vector_3 position = GetCurrentPosition();
    // Speed needs a time to divide by, so in a frame of no length the trails stay as they are.
    if (dt > 0.0f) {
        const float speed = Length(position - m_xPreviousPosition) / dt;
        // The flag makes this act when the speed crosses kTrailSpeed, so the effects are not
        // started or stopped anew in every update.
        if (speed < kTrailSpeed && m_bTrailsRunning) {
            StopEffect(m_auTrailEffects[0]);
            StopEffect(m_auTrailEffects[1]);
            m_bTrailsRunning = false;
        } else if (speed >= kTrailSpeed && !m_bTrailsRunning) {
            StartEffect(m_auTrailEffects[0]);
            StartEffect(m_auTrailEffects[1]);
            m_bTrailsRunning = true;
        }
    }
    const Tavik_Matrix_3x3 model = m_xBodyOrientation;
    for (uint32_t index = 0; index < 2; ++index) {
        // Each pass places one trail and one engine effect. They are moved while stopped too,
        // which keeps them at the dropship for when they start.
        for (const auto& [id, marker] : {std::pair{m_auTrailEffects[index], kTrailMarkers[index]},
                                         std::pair{m_auEngineEffects[index], kEngineMarkers[index]}}) {
            Tavik_PFX_Entity_Effect* const effect = Effect(id);
            if (effect == nullptr) {
                continue;
            }
            // The hull's position and orientation serve as the fallback when the model cannot give
            // the marker.
            Tavik_Vector_3 where = position;
            Tavik_Matrix_3x3 facing = model;
            GetMarkerWorld(marker, where, facing);
            effect->SetPosition(where, facing, false);
        }
    }
    if (m_fShakeTimer > 0.0f) {
        m_fShakeTimer -= dt;
    }
    // The timer runs on after death but starts no shake then; the death handling has switched the
    // shake off.
    if (m_fShakeTimer <= 0.0f && !IsDead()) {
        m_fShakeTimer = kShakeInterval;
        ShakeCameras(true);
    }
    m_fEffectBlendTime = std::fmin(m_fEffectBlendTime + dt, kEffectBlendTime);
    Tavik_PFX_Entity_Effect* const first = Effect(m_auEngineEffects[0]);
    Tavik_PFX_Entity_Effect* const second = Effect(m_auEngineEffects[1]);
    if (first != nullptr && second != nullptr) {
        // The share t grows from 0 to 1 and is taken of what is still left, so the change gathers
        // pace and ends exactly on the target. From a speed of 1 towards 3, t = 0.5 gives 2.0, and
        // t = 0.6 in the next update gives 2.6.
        const float t = m_fEffectBlendTime / kEffectBlendTime;
        first->m_fVelocityScale += t * (m_fEffectSpeedTarget - first->m_fVelocityScale);
        first->m_fSizeScale += t * (m_fEffectSizeTarget - first->m_fSizeScale);
        second->m_fVelocityScale = first->m_fVelocityScale;
        second->m_fSizeScale = first->m_fSizeScale;
    }
    if (m_fEffectStateTime < kEffectStateTime) {
        m_fEffectStateTime += dt;
        if (m_fEffectStateTime > kEffectStateTime) {
            m_fEffectStateTime = kEffectStateTime;
            SetPFXState(KX_VIRUD_PFX_CRUISE);  // a boost ends after three seconds
        }
    }
    // Dust on the ground below, while it is near enough to blow it up.
    if (m_pxAnimation != nullptr) {
        float height = 0.0f;
        const float groundY = m_pxAnimation->GetGroundYPosition(&height, kDustProbe);
        const float wanted = groundY - kDustBelowGround;
        // A height of 0 means none has been taken yet: the dust then goes straight to its place
        // instead of sliding there from 0.
        if (m_fDustHeight == 0.0f) {
            m_fDustHeight = wanted;
        } else {
            const float step = kDustFollowSpeed * dt;
            const float change = wanted - m_fDustHeight;
            m_fDustHeight += std::fabs(change) <= step ? change : (change > 0.0f ? step : -step);
            // The leash holds the dust within 2 of its place when the ground changes faster than
            // it can follow. With the ground at 10 the place is 7; dust at 20 with dt 0.05 steps
            // to 19.7 and is then pulled to 9.
            m_fDustHeight = std::fmax(std::fmin(m_fDustHeight, wanted + kDustLeash), wanted - kDustLeash);
        }
        if (Tavik_PFX_Entity_Effect* const dust = Effect(m_uDustEffect)) {
            dust->SetPosition(Tavik_Vector_3(position.x, m_fDustHeight, position.z), false);
            // The plane lies 2 above the dust and faces down: for ground at 10 and settled dust at
            // 7 it is at 9, one below the ground.
            dust->SetCollisionPlane(Tavik_Vector_3(position.x, m_fDustHeight + kDustLeash, position.z),
                                    Tavik_Vector_3(0.0f, -1.0f, 0.0f));
            if (height > kDustHeight && dust->m_uState == Tavik_PFX_Effect::STATE_RUNNING) {
                dust->Stop(false);
                // Forgetting the height makes the next start take the ground found then, not the
                // ground the dropship left.
                m_fDustHeight = 0.0f;
            } else if (height < kDustHeight && dust->m_uState != Tavik_PFX_Effect::STATE_RUNNING) {
                dust->Start();
            }
        }
    }
    if (GetHealth() < kDamagedHealth) {
        Tavik_Vector_3 where = position;
        Tavik_Matrix_3x3 facing = model;
        GetMarkerWorld(kCentreMarker, where, facing);
        // The death message clears this id as well. Update does not come here while the dropship
        // is dead, so a new effect waits until it lives again with its health below
        // kDamagedHealth.
        Tavik_PFX_Entity_Effect* const damage = Effect(m_uDamageEffect);
        if (damage != nullptr) {
            damage->SetPosition(where, facing, false);
        } else if (m_uDamageEffect != 0) {
            m_uDamageEffect = 0;  // gone: a new one is made next time
        } else {
            m_uDamageEffect = Tavik_PFX_Entity_Effect::Create(where, facing, kDamageEffect, nullptr, kDamageEffectFlags);
        }
    }
}

void KX_ClientVehicle_Virud::UpdateTurret() {
    if (m_pxAnimation == nullptr) {
        return;
    }
    // The gun hangs on the base and not on the hull, so it is found in two steps. If either part
    // is missing the whole turret is left alone.
    Tavik_AnimationAttachment* const base = m_pxAnimation->GetAttachmentByID(static_cast<int>(kTurretBaseId));
    Tavik_Animation* const baseModel = base != nullptr ? base->GetAttachedAnimation() : nullptr;
    Tavik_AnimationAttachment* const gun =
        baseModel != nullptr ? baseModel->GetAttachmentByID(static_cast<int>(kTurretGunId)) : nullptr;
    if (gun == nullptr) {
        return;
    }
    Tavik_Vector_3 basePosition;
    Tavik_Matrix_3x3 baseOrientation;
    const bool placed = GetMarkerWorld(kTurretMarker, basePosition, baseOrientation);
    if (m_uGunTarget == 999) {
        Tavik_Euler_3 angles;
        angles.FromMatrix(GetCurrentOrientation());
        // Without a target the gun takes the hull's yaw and a pitch pi/8, or 22.5 degrees, less
        // than the hull's: a hull pitch of 0.1 gives about -0.293.
        m_xTurretGoal = Tavik_Vector_3(angles.x - 0.392699f, angles.y, 0.0f);
    } else if (const KX_ClientEntity_Actor* const target = KX_ClientEntity_Actor::s_xList.FindObject(m_uGunTarget); target && placed) {
        Tavik_Matrix_3x3 towards;
        // The aim is taken from the base's marker, so a target counts only when that marker was
        // found. Otherwise the earlier goal stays, and the turret goes on turning to it.
        Tavik_Maths::OrientationFromDirection(towards, target->GetCurrentPosition() - basePosition);
        Tavik_Euler_3 angles;
        angles.FromMatrix(towards);
        m_xTurretGoal = Tavik_Vector_3(angles.x, angles.y, 0.0f);
    }
    // Pitch and yaw each get the full step, so the nearer one arrives first. A frame time of 0.05
    // gives a step of 0.025.
    const float step = kTurretTurnRate * Tavik_Timers::s_fGameTime;
    m_xTurretAngles.x = TurnTowards(m_xTurretAngles.x, m_xTurretGoal.x, step);
    m_xTurretAngles.y = TurnTowards(m_xTurretAngles.y, m_xTurretGoal.y, step);
    Tavik_Euler_3 markerAngles;
    markerAngles.FromMatrix(baseOrientation);
    Tavik_Matrix_3x3 baseFacing;
    // The base takes only its yaw from the turret and keeps the marker's pitch and roll, so it
    // stays seated on the hull. The gun below takes the turret's pitch as well. Both are set in
    // world terms, which is why the yaw goes into each.
    baseFacing.FromEuler(Tavik_Euler_3(markerAngles.x, m_xTurretAngles.y, markerAngles.z));
    base->SetWorldRelativeOrientation(baseFacing);
    Tavik_Matrix_3x3 gunFacing;
    gunFacing.FromEuler(Tavik_Euler_3(m_xTurretAngles.x, m_xTurretAngles.y, m_xTurretAngles.z));
    gun->SetWorldRelativeOrientation(gunFacing);
}

// ---- Frame and messages -------------------------------------------------------------------------------

void KX_ClientVehicle_Virud::Update() {
    KX_ClientEntity_Actor::Update();
    if (!IsDead()) {
        if (ShouldBeInvisibleDueToCutscene()) {
            // The flag limits the stop to the first update of the cutscene and tells the first one
            // after it to start things again.
            if (!m_bHiddenByCutscene) {
                StopSoundsAndEffects();
                m_bHiddenByCutscene = true;
            }
        } else {
            if (m_bHiddenByCutscene) {
                StartEngineAndDamageEffects();
                m_bHiddenByCutscene = false;
            }
            const Tavik_Vector_3 position = GetCurrentPosition();
            // A previous position of zero means no sample yet. Without this, a dropship built at
            // (1000, 0, 0) would seem to have flown 1000 units in its first frame and would start
            // its trails at once.
            if (m_xPreviousPosition == Tavik_Vector_3(0.0f, 0.0f, 0.0f)) {
                m_xPreviousPosition = position;
            }
            Tavik_Vector_3 soundPosition = position;
            Tavik_Matrix_3x3 unused;
            GetMarkerWorld(kCentreMarker, soundPosition, unused);
            UpdateSounds(soundPosition);
            UpdateEffects();
            UpdateTurret();
            // Moved on last: any earlier and the sounds and effects above would measure a speed of
            // 0.
            m_xPreviousPosition = position;
        }
    }
    // Dead or alive, a rope that has played out goes back to the view test.
    if (m_pxAttachments != nullptr) {
        for (const SeatLook& look : s_axSeatLooks) {
            Tavik_Animation* const rope = m_pxAttachments->GetAnimAttachment(look.m_uRopeId);
            if (rope != nullptr && rope->HasFinished(0)) {
                // The bit operation widens the flags to int, so the result is cast back to their
                // 16 bits.
                rope->m_usInstanceFlags = static_cast<uint16_t>(rope->m_usInstanceFlags & ~Tavik_Animation::INSTANCE_NO_FRUSTUM_TEST);
            }
        }
    }
}

bool KX_ClientVehicle_Virud::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_MSG_VIRUD_ABSEIL:
            if (m_pxAttachments != nullptr) {
                for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
                    if (Tavik_Animation* const figure = m_pxAttachments->GetAnimAttachment(s_axSeatLooks[seat].m_uAttachment)) {
                        // The riders' clips come from the server's seat table and the ropes' from
                        // this class's own, both by the same seat number.
                        figure->StartAnim(KX_ServerVehicle_Virud::s_axSeats[seat].m_uAbseilAnim, false, false, false);
                    }
                    if (Tavik_Animation* const rope = m_pxAttachments->GetAnimAttachment(s_axSeatLooks[seat].m_uRopeId)) {
                        rope->StartAnim(s_axSeatLooks[seat].m_uRopeAnim, false, false, false);
                        // A lowered rope reaches far below the hull: it is drawn without its own view
                        // test until it has played out.
                        rope->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_FRUSTUM_TEST;
                    }
                }
            }
            SetPFXState(KX_VIRUD_PFX_IDLE);
            SetPrimaryAnim(kDropAnimation, true, true, 0.0f, false, false, true);
            return true;
        case KX_MSG_VIRUD_LANDED:
            if (m_pxAttachments != nullptr) {
                // The riders get their disembark clips. The ropes and the effect state are not
                // touched here.
                for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
                    if (Tavik_Animation* const figure = m_pxAttachments->GetAnimAttachment(s_axSeatLooks[seat].m_uAttachment)) {
                        figure->StartAnim(KX_ServerVehicle_Virud::s_axSeats[seat].m_uDisembarkAnim, false, false, false);
                    }
                }
            }
            SetPrimaryAnim(kDropAnimation, true, 0.1f, 0.0f, false, false, true);
            return true;
        case KX_MSG_VIRUD_CREATE:
            // Create has already used this message to build the dropship, so it is taken as
            // handled and not passed to the vehicle.
            return true;
        case KX_MSG_VIRUD_PFX_STATE: {
            KX_Msg_Virud_PFXState state;
            if (Tavik_MessageData::Read(*message, state)) {
                // The value is cast without a range check; SetPFXState copes with an unknown one
                // through its default case.
                SetPFXState(static_cast<KX_Virud_PFXState>(state.m_uValue));
            }
            return true;
        }
        case KX_MSG_VIRUD_PASSENGER_GONE: {
            KX_Msg_Virud_PassengerGone gone;
            if (Tavik_MessageData::Read(*message, gone) && m_pxAttachments != nullptr) {
                // The message carries the attachment id itself, not a seat number or a guid, so no
                // lookup is needed.
                m_pxAttachments->HideAttachment(gone.m_uValue, true);
            }
            return true;
        }
        case KX_MSG_VIRUD_SEATS: {
            KX_Msg_Virud_Seats seats;
            if (Tavik_MessageData::Read(*message, seats) && m_pxAttachments != nullptr) {
                // Each of the low four bits stands for a seat: 0x5 shows seats 0 and 2. A seat
                // whose bit is clear is left as it is, not hidden.
                const uint32_t mask = seats.m_uValue & 0xF;
                for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
                    if ((mask & (1u << seat)) == 0) {
                        continue;
                    }
                    m_pxAttachments->HideAttachment(s_axSeatLooks[seat].m_uAttachment, false);
                    if (Tavik_Animation* const figure = m_pxAttachments->GetAnimAttachment(s_axSeatLooks[seat].m_uAttachment)) {
                        // The figure may still hold the end of its abseil or disembark clip, so it
                        // goes back to its looping seated one.
                        figure->StartAnim(s_axSeatLooks[seat].m_uSeatedAnim, true, false, false);
                    }
                }
            }
            return true;
        }
        case KX_Msg_Virud_ClientUpdate::kMessageID: {
            // Taken before the actor handles the message, since that may change the health; the
            // comparison further down needs the state from before.
            const bool wasDead = IsDead();
            KX_Msg_Virud_ClientUpdate update;
            const bool whole = Tavik_MessageData::Read(*message, update);
            // A short update gives no gun target, pose or drop flag, but the actor still gets to
            // handle the message.
            if (whole) {
                m_uGunTarget = update.m_uGunTarget;
                const KX_Message_Actor_ClientUpdate& actor = update.m_xVehicle.m_xActor;
                ProcessPose(update.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_xVehicle.m_fRoll, message->m_fTime);
            }
            // The actor part's position is always zero and its sample carries the same time: the
            // interpolator keeps the one above.
            KX_ClientEntity_Actor::HandleMessage(message);
            // Without an interpolator the actor's zero position would have been applied directly,
            // so the true pose is set again after it.
            if (whole && GetInterpolator() == nullptr) {
                const KX_Message_Actor_ClientUpdate& actor = update.m_xVehicle.m_xActor;
                ProcessPose(update.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_xVehicle.m_fRoll, message->m_fTime);
            }
            // Only a change between dead and alive acts here, so the run of ordinary updates does
            // not keep stopping or restarting the effects.
            if (!wasDead && IsDead()) {
                StopSoundsAndEffects();
                ShakeCameras(false);
            } else if (wasDead && !IsDead()) {
                Revive();
            }
            if (whole && update.m_xVehicle.m_xActor.m_xAnimFlags.CheckFlag(kAnimRequestDropEnded)) {
                SetPrimaryAnim(kCruiseAnimation, true, true, 0.0f, false, false, true);
            }
            return true;
        }
        case kMessageDeath: {
            ShakeCameras(false);
            StopSoundsAndEffects();
            if (Tavik_PFX_Entity_Effect* const damage = Effect(m_uDamageEffect)) {
                // The stop above would let the damage effect be started again. It is ended
                // outright, and the id is cleared so that a later life makes a new one.
                damage->m_uState = Tavik_PFX_Effect::STATE_DEAD;
            }
            m_uDamageEffect = 0;
            return KX_ClientActor_Vehicle::HandleMessage(message);
        }
        case kMessageRespawn: {
            // The respawn message gives the client its health back at once, so no later update sees the
            // dropship come back to life: the revival is done here.
            const bool wasDead = IsDead();
            const bool handled = KX_ClientActor_Vehicle::HandleMessage(message);
            // The dropship may have died in the middle of a drop, so the hull goes back to its
            // cruise clip even when it was not dead.
            SetPrimaryAnim(kCruiseAnimation, true, 0.0f, 0.0f, false, false, true);
            // The test keeps a dropship that was already alive from having its engine volume and
            // turret reset.
            if (wasDead && !IsDead()) {
                Revive();
            }
            return handled;
        }
        default:
            return KX_ClientActor_Vehicle::HandleMessage(message);
    }
}
