/*
 * Fires a beam that strikes one entity, jumps on between hostiles and is drawn as electric arcs.
 * On a player's or AI's copy away from the server, FireRound builds the chain in m_auTargets and
 * sends it out. HandleMessage stores that chain on the copies that receive it, and the server or
 * AI copy also deals the damage and forwards the message. While the gun fires, UpdateSFX redraws
 * the links from m_auTargets, passing a running arc slot from one link to the next and keeping one
 * impact effect per link. Update records the old state first, because UpdateSound works by
 * comparing it with the new one.
 */
#include "game/weapons/KX_Weapon_BeamRifle.h"

#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Msg_BeamTargets.h"
#include "game/weapons/KX_WeaponID.h"

const float KX_Weapon_BeamRifle::s_fRange = 15.0f;
const uint32_t KX_Weapon_BeamRifle::s_uClipSize = 99;
const float KX_Weapon_BeamRifle::s_fReloadTime = 0.5f;
const float KX_Weapon_BeamRifle::s_fRateOfFire = 0.2f;
const float KX_Weapon_BeamRifle::s_fMaxRecoil = 0.04f;
const float KX_Weapon_BeamRifle::s_fRecoilIncreasePerRound = 0.0f;
const float KX_Weapon_BeamRifle::s_fRecoilCoolOffRate = 0.0f;
const float KX_Weapon_BeamRifle::s_fIdealCombatRange = 10.0f;
const float KX_Weapon_BeamRifle::s_fMaxCombatRange = 15.0f;
const float KX_Weapon_BeamRifle::s_fNPCBurstPause = 1.5f;
const KX_DamageBlock KX_Weapon_BeamRifle::s_xDamage(0.0f, 0.0f, 0.0f, 0.0f, 10.0f);
// Holds one entry per base state, so the order of the rows matters; the constructor hands the
// table to the base through m_pxSoundTable.
const KX_Weapon::StateSoundData KX_Weapon_BeamRifle::s_axWeaponSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1319, true, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0}, {1312, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},    {0, false, 1.0f, 0.0f, 0}};

namespace {

// More segments than a link's arcs could ever show: a longer link's count is held at this.
constexpr uint32_t kMostLinkSegments = 1u << 20;

constexpr float kPi = 3.14159265f;
// Kept squared so that it compares with LengthSquared without a root; the distance itself is about
// 0.14.
constexpr float kDecalSpacingSquared = 0.02f;
constexpr uint32_t kScorchDecal = 2;
constexpr uint16_t kEffectFlags = 0x0F;
// A beam's damage is dealt straight down the chain, not from a direction of its own.
const Tavik_Vector_3 kBeamDamageDirection(0.0f, 0.0f, 1.0f);

// Handle 0 stands for no effect. A handle that is not 0 can still find nothing, so callers test
// the result for null.
Tavik_PFX_Entity_Effect* FindEffect(uint32_t handle) {
    return handle != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(handle) : nullptr;
}

}  // namespace

KX_Weapon_BeamRifle::KX_Weapon_BeamRifle(uint32_t ownerGuid) : KX_Weapon(ownerGuid, KX_WEAPON_BEAM_RIFLE) {
    m_pxSoundTable = s_axWeaponSounds;
    // An empty slot is marked by -1. The slots must hold it before DrawLink or DestroyAllArcs
    // first reads them, or a stray value would be taken for a live arc.
    for (int32_t& arc : m_aiArcs) {
        arc = -1;
    }
}

// The arcs, impact effects and beam sound live in their own systems and are known here only by
// handle, so they are released before the handles are lost.
KX_Weapon_BeamRifle::~KX_Weapon_BeamRifle() {
    DestroyAllArcs();
    StopAllImpactEffects();
    if (m_iBeamSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iBeamSoundHandle);
        m_iBeamSoundHandle = -1;
    }
}

// A weapon not held by a player reports kNoInventoryAmmo, while a player whose actor or inventory
// cannot be found reports 0 rounds.
uint32_t KX_Weapon_BeamRifle::GetAmmoInInventory() const {
    if (!IsPlayer()) {
        return kNoInventoryAmmo;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    return inventory != nullptr ? inventory->GetNumInInventory(KX_Player_Dazidi::INV_BEAM_RIFLE_AMMO) : 0u;
}

void KX_Weapon_BeamRifle::SetAmmoInInventory(uint32_t rounds) {
    if (!IsPlayer()) {
        return;
    }
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr) {
        inventory->SetNumInInventory(KX_Player_Dazidi::INV_BEAM_RIFLE_AMMO, rounds, false);
    }
}

void KX_Weapon_BeamRifle::Update() {
    // The state has to be copied before the base update. Copied afterwards, a change made in that
    // update would look like no change at all, and UpdateSound would miss the start or end of the
    // beam.
    m_iPreviousState = static_cast<int32_t>(m_uState);
    KX_Weapon::Update();
}

Tavik_LOS_OutputData KX_Weapon_BeamRifle::CastBeam(const Tavik_LOS_InputData& input) {
    // The result is copied out from behind the returned pointer, so a caller's result does not
    // depend on what a later cast does.
    return *Tavik_LOS::TestAgainstEverything(input);
}

Tavik_LOS_OutputData KX_Weapon_BeamRifle::CastBeamAtLevel(const Tavik_LOS_InputData& input) {
    return *Tavik_LOS::TestAgainstEnvironment(input);
}

void KX_Weapon_BeamRifle::AddScorchMark(const Tavik_Vector_3& position, const Tavik_Vector_3& normal) {
    // The size starts at 0.5 and grows with the draw: a draw of 0.4 gives 0.7.
    const float size = 0.5f + 0.5f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    Tavik_Decal_System::AddDecal(position, normal, kScorchDecal, size, 0.0f);
}

// The flag, flash timer and AI sound are set on whichever copy fires. Spending ammo, building the
// chain and sending it are left to a player's or AI's copy off the server; the others return true
// early. False means that copy had no rounds in the weapon.
bool KX_Weapon_BeamRifle::FireRound() {
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = 0.1f;
    MakeGunshotSoundForAI();
    if (IsServer() || (!IsPlayer() && !IsAI())) {
        return true;
    }
    if (m_uAmmoInWeapon == 0) {
        return false;
    }
    const uint32_t usage = GetAmmoUsagePerShot();
    // The count is unsigned, so a plain subtraction could wrap: with 2 rounds left and a usage of
    // 3 the result is held at 0.
    m_uAmmoInWeapon = usage < m_uAmmoInWeapon ? m_uAmmoInWeapon - usage : 0u;

    // The old chain is wiped first because UpdateSFX reads the array without a count and ends the
    // beam at the first empty entry after link 0.
    for (uint32_t& target : m_auTargets) {
        target = kGuidNone;
    }
    Tavik_LOS_InputData input;
    input.Initialise(m_xPosition, m_xOrientation.GetColumn(2), m_uOwnerGuid, GetRange());
    const Tavik_LOS_OutputData first = CastBeam(input);
    if (IsPlayer() && KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, first.m_uEntityGUID != 0);
    }
    uint32_t count = 0;
    const KX_ClientEntity_HittableObject* const struck =
        first.m_uEntityGUID != 0 ? KX_ClientEntity_HittableObject::s_xList.FindObject(first.m_uEntityGUID) : nullptr;
    if (struck != nullptr && struck->IsCurrentlyHittable()) {
        // Whatever the beam strikes first takes it, friend or foe; only the jumps seek out hostiles.
        m_auTargets[count++] = struck->GetGuid();
        Tavik_Vector_3 link;
        // The jump starts from the target's auto-target point, not from where the ray met it;
        // UpdateSFX joins the links at the same kind of point.
        struck->GetAutoTargetPosition(link, 0);
        const float jumpSquared = GetJumpRange() * GetJumpRange();
        // Each pass either adds one target or ends the chain, so there are at most kMaxTargets - 1
        // jumps.
        while (count < kMaxTargets) {
            uint32_t next = kGuidNone;
            Tavik_Vector_3 nextPoint;
            for (Tavik_Hashed_List_It<KX_ClientEntity_HittableObject> it(KX_ClientEntity_HittableObject::s_xList, false);
                 !it.Done(); it.Next(false)) {
                const KX_ClientEntity_HittableObject* const candidate = it.GetCurrent();
                const uint32_t guid = candidate->GetGuid();
                if (guid == m_uOwnerGuid || !candidate->IsHostile(m_uOwnerGuid) ||
                    !candidate->IsCurrentlySuitableForAutoaim(0)) {
                    continue;
                }
                // A target already in the chain is passed over; otherwise two neighbours could
                // hand the beam back and forth until the array was full.
                bool chained = false;
                for (uint32_t index = 0; index < count && !chained; ++index) {
                    chained = m_auTargets[index] == guid;
                }
                if (chained) {
                    continue;
                }
                Tavik_Vector_3 point;
                candidate->GetAutoTargetPosition(point, 0);
                const Tavik_Vector_3 jump = point - link;
                const float distanceSquared = jump.LengthSquared();
                // A distance of zero is refused as well, since the direction below is divided by
                // it. An offset of (3, 0, 4) has a square of 25 and is scaled by 1/5 to (0.6, 0,
                // 0.8).
                if (distanceSquared > jumpSquared || distanceSquared <= 0.0f) {
                    continue;
                }
                Tavik_LOS_InputData hop;
                // The last target's guid takes the place the owner's has in the first cast,
                // because this ray starts at that target.
                hop.Initialise(link, jump * (1.0f / std::sqrt(distanceSquared)), m_auTargets[count - 1], GetRange());
                // The candidate must be what the ray itself reports, so a wall or another body in
                // between rules the jump out. The search does not stop at a match: if two
                // candidates pass, the one later in the list is taken, even when the earlier one
                // is nearer.
                if (CastBeam(hop).m_uEntityGUID == guid) {
                    next = guid;
                    nextPoint = point;
                }
            }
            if (next == kGuidNone) {
                break;
            }
            m_auTargets[count++] = next;
            link = nextPoint;
        }
    }
    if (IsPlayer() && count > 0) {
        const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
        if (KX_HUD* const hud = player != nullptr ? player->GetHUD() : nullptr) {
            hud->RegisterHit();
        }
    }
    // An empty chain is sent too, because the message is also what makes receiving copies ask for
    // the firing state. A null message is simply not sent.
    if (Tavik_Message* const message = KX_Msg_BeamTargets::CreateMsgAndFillInData(m_auTargets, count)) {
        SendMessageFromOwner(message, m_uOwnerGuid);
    }
    return true;
}

// Takes in the chain built by another copy's FireRound. A null message or another message id goes
// to the base class.
bool KX_Weapon_BeamRifle::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_BeamTargets::kMessageID) {
        return KX_Weapon::HandleMessage(message);
    }
    // The local player's copy drew its beam when it fired.
    if (IsPlayer()) {
        return true;
    }
    if (IsServer() || !IsAI()) {
        m_iRequestedState = STATE_FIRING;
    }
    // A message without its chain is a chain of none.
    KX_Msg_BeamTargets chain;
    static_cast<void>(Tavik_MessageData::Read(*message, chain));
    // All kMaxTargets entries are copied, not just the counted ones, so nothing from the previous
    // message stays behind for UpdateSFX to draw.
    for (uint32_t index = 0; index < kMaxTargets; ++index) {
        m_auTargets[index] = chain.m_auTargets[index];
    }
    // Copies that are neither server nor AI stop at storing the chain, which they need only for
    // drawing.
    if (IsServer() || IsAI()) {
        for (uint32_t index = 0; index < chain.m_uCount; ++index) {
            // Each target takes the same damage block; nothing is taken off for its place in the
            // chain.
            KX_Damage_System::DealDamage(m_uOwnerGuid, chain.m_auTargets[index], kBeamDamageDirection, *GetDamage(),
                                         KX_WEAPON_BEAM_RIFLE, 0, 0, Tavik_Vector_3(), 0);
        }
        Tavik_Network::Forward(message, Tavik_Network::ROUTE_CLIENT_ENTITY, m_uOwnerGuid, true);
    }
    return true;
}

// Cuts a link into pieces of kArcSegmentLength, writes the end point of each and returns how many
// it wrote. A link 3.5 pieces long rounds up to 4 segments, the last of them half length.
uint32_t KX_Weapon_BeamRifle::GetLinkSegmentEnds(const Tavik_Vector_3& start, const Tavik_Vector_3& end,
                                                 Tavik_Vector_3* ends, uint32_t capacity) {
    const Tavik_Vector_3 offset = end - start;
    const float length = offset.Length();
    // The far end is where a target stands by the server's messages: a length that is no number draws
    // nothing, and a count of segments past any the arcs could show is held before it becomes an integer
    // (it is only compared after that).
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return 0;
    }
    const Tavik_Vector_3 direction = offset * (1.0f / length);
    const float wanted = std::ceil(length / kArcSegmentLength);
    const uint32_t segments =
        wanted < static_cast<float>(kMostLinkSegments) ? static_cast<uint32_t>(wanted) : kMostLinkSegments;
    // When the room is too small, the link is cut short instead of its segments being stretched.
    const uint32_t drawn = segments < capacity ? segments : capacity;
    for (uint32_t segment = 0; segment < drawn; ++segment) {
        // The last step would overshoot, so it is held at the link's length: in a link of 3.5
        // pieces the fourth end lies at 3.5, not 4.
        const float along = std::fmin(kArcSegmentLength * static_cast<float>(segment + 1), length);
        Tavik_Vector_3 point = start + direction * along;
        // Links of up to three segments stay straight. Longer ones sag by half a sine wave,
        // deepest in the middle, and the final end is left out so that it lies on the target
        // point.
        if (segments > 3 && segment + 1 < segments) {
            point.y -= kArcBow * std::sin(kPi * along / length);
        }
        ends[segment] = point;
    }
    return drawn;
}

// Lays one link into the shared arc slots from the given slot on and returns the next free slot,
// which the caller passes to the following link. Once the slots run out, the rest of the beam is
// not drawn.
uint32_t KX_Weapon_BeamRifle::DrawLink(const Tavik_Vector_3& start, const Tavik_Vector_3& end, uint32_t slot) {
    Tavik_Vector_3 ends[kNumArcs];
    const uint32_t count = GetLinkSegmentEnds(start, end, ends, kNumArcs);
    Tavik_Vector_3 from = start;
    for (uint32_t segment = 0; segment < count && slot < kNumArcs; ++segment, ++slot) {
        // A stored handle may no longer find its arc, in which case a new arc is made and its
        // handle replaces the old one. Arcs still alive are only moved, not made again each frame.
        KX_SFX_ElectricArc* const arc = m_aiArcs[slot] != -1 ? KX_ElectricArc_System::GetArc(m_aiArcs[slot]) : nullptr;
        if (arc != nullptr) {
            arc->m_xStart = from;
            arc->m_xEnd = ends[segment];
        } else {
            m_aiArcs[slot] = KX_ElectricArc_System::CreateArc(from, ends[segment], -2.0f, (slot % 2) == 0, false);
        }
        from = ends[segment];
    }
    return slot;
}

// Keeps at most one effect per link: it makes one if none is running, stops it if none is wanted
// or the kind has to change, and otherwise moves it to the new point.
void KX_Weapon_BeamRifle::UpdateImpactEffect(uint32_t link, uint32_t effect, const Tavik_Vector_3& position,
                                             const Tavik_Vector_3& normal) {
    Tavik_PFX_Entity_Effect* const running = FindEffect(m_auImpactEffects[link]);
    if (running == nullptr) {
        m_auImpactEffects[link] = 0;
        if (effect != 0) {
            m_auImpactEffects[link] = Tavik_PFX_Entity_Effect::Create(position, normal, effect, nullptr, kEffectFlags);
            // Only link 0 can end on the level, so the kind of its spark is the only one
            // remembered.
            if (link == 0) {
                m_ucLevelSpark = effect == kLevelImpactEffect ? 1 : 0;
            }
        }
        return;
    }
    // When link 0 goes from a target to the level, the running effect is of the wrong kind. It is
    // stopped here, and the next call finds none running and makes the level one.
    if (effect == 0 || (link == 0 && effect == kLevelImpactEffect && m_ucLevelSpark == 0)) {
        StopImpactEffect(link);
        return;
    }
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, normal);
    running->SetPosition(position, orientation, false);
}

void KX_Weapon_BeamRifle::StopImpactEffect(uint32_t link) {
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_auImpactEffects[link])) {
        effect->Stop(false);
    }
    // The handle is cleared even if the effect had already gone, so stopping an idle link again
    // does nothing.
    m_auImpactEffects[link] = 0;
}

void KX_Weapon_BeamRifle::StopAllImpactEffects() {
    for (uint32_t link = 0; link < kMaxTargets; ++link) {
        StopImpactEffect(link);
    }
}

void KX_Weapon_BeamRifle::DestroyAllArcs() {
    for (int32_t& arc : m_aiArcs) {
        if (arc != -1) {
            KX_ElectricArc_System::DestroyArc(arc);
            arc = -1;
        }
    }
}

uint32_t KX_Weapon_BeamRifle::GetNumArcsInUse() const {
    uint32_t count = 0;
    for (int32_t arc : m_aiArcs) {
        count += arc != -1 ? 1u : 0u;
    }
    return count;
}

void KX_Weapon_BeamRifle::SetupSFX() {
    // Server and AI copies get no muzzle effect, but arcs and impact effects are cleared on every
    // copy.
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) == 0) {
        // The old glow at the muzzle is stopped and a new one made, asleep until the beam fires.
        if (Tavik_PFX_Entity_Effect* const old = FindMuzzleEffect()) {
            old->Stop(true);
        }
        m_uMuzzleFlashEffect = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f),
                                                               GetMuzzleFlashEffectHash(), nullptr,
                                                               static_cast<uint16_t>(kMuzzleEffectFlags));
        if (Tavik_PFX_Entity_Effect* const made = FindMuzzleEffect()) {
            made->Stop(true);
        }
    }
    DestroyAllArcs();
    StopAllImpactEffects();
}

Tavik_PFX_Entity_Effect* KX_Weapon_BeamRifle::FindMuzzleEffect() const {
    return m_uMuzzleFlashEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uMuzzleFlashEffect) : nullptr;
}

// Start and Stop are called only when the effect's own state disagrees with the weapon's, so a
// beam held for many frames starts it once.
void KX_Weapon_BeamRifle::UpdateMuzzleEffect() {
    Tavik_PFX_Entity_Effect* const muzzle = FindMuzzleEffect();
    if (muzzle == nullptr) {
        return;
    }
    const bool running = muzzle->m_uState == Tavik_PFX_Effect::STATE_RUNNING;
    if (m_uState == STATE_FIRING) {
        // The position is set before the start, since SetupSFX made the effect at the origin and
        // the muzzle may have moved since the last burst.
        muzzle->SetPosition(m_xMuzzlePosition, false);
        if (!running) {
            muzzle->Start();
        }
    } else if (running) {
        muzzle->Stop(true);
    }
}

void KX_Weapon_BeamRifle::UpdateSFX() {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        KX_Weapon::UpdateSFX();
        return;
    }
    UpdateMuzzleEffect();
    if (m_uState != STATE_FIRING) {
        DestroyAllArcs();
        StopAllImpactEffects();
        // Forgetting the last mark keeps the first wall hit of the next burst from being measured
        // against it.
        m_xLastDecalPosition = Tavik_Vector_3();
        return;
    }
    // Each link starts where the one before ended, the first at the muzzle.
    Tavik_Vector_3 start = m_xMuzzlePosition;
    uint32_t slot = 0;
    uint32_t link = 0;
    for (; link < kMaxTargets; ++link) {
        const uint32_t target = m_auTargets[link];
        Tavik_Vector_3 end;
        Tavik_Vector_3 normal;
        uint32_t effect = 0;
        const KX_ClientEntity_HittableObject* const hit =
            target != kGuidNone ? KX_ClientEntity_HittableObject::s_xList.FindObject(target) : nullptr;
        // A target that can no longer be found ends the beam if it is a later link. For the first
        // link the beam is cast into the level instead, so a firing gun still shows one.
        if (target == kGuidNone || hit == nullptr) {
            if (link != 0) {
                break;
            }
            // Into the level along the aim: the beam rests on the wall and scorches it once per spot.
            const Tavik_Vector_3 ahead = m_xOrientation.GetColumn(2);
            Tavik_LOS_InputData input;
            input.Initialise(start, ahead, m_uOwnerGuid, GetRange());
            const Tavik_LOS_OutputData output = CastBeamAtLevel(input);
            normal = output.m_xNormal;
            if (output.m_bHitEnvironment) {
                end = start + ahead * output.m_fDistance;
                // The mark is measured from the last one made, not from the last frame, so a slow
                // sweep still leaves marks. A shift of 0.1 gives 0.01 and adds none; 0.2 gives
                // 0.04 and adds one.
                if ((end - m_xLastDecalPosition).LengthSquared() >= kDecalSpacingSquared) {
                    AddScorchMark(end, normal);
                    m_xLastDecalPosition = end;
                }
                effect = kLevelImpactEffect;
            } else {
                end = start + ahead * GetRange();
            }
        } else {
            hit->GetAutoTargetPosition(end, 0);
            // The effect faces back along the beam, towards where this link began.
            normal = start - end;
            m_xLastDecalPosition = Tavik_Vector_3();
            effect = kTargetImpactEffect;
        }
        slot = DrawLink(start, end, slot);
        UpdateImpactEffect(link, effect, end, normal);
        start = end;
        if (target == kGuidNone) {
            // Link 0 was just drawn and is in use. Without this step the clean-up loop at the end
            // would stop the impact effect that was placed on it a moment ago.
            ++link;
            break;
        }
    }
    // Slots from here on belong to an earlier, longer beam. If the last frame filled 5 slots and
    // this one 3, slots 3 and 4 are emptied.
    for (uint32_t unused = slot; unused < kNumArcs; ++unused) {
        if (m_aiArcs[unused] != -1) {
            KX_ElectricArc_System::DestroyArc(m_aiArcs[unused]);
            m_aiArcs[unused] = -1;
        }
    }
    // After the loop, link is the first one not drawn, so only effects of links that have dropped
    // out are stopped.
    for (; link < kMaxTargets; ++link) {
        StopImpactEffect(link);
    }
}

void KX_Weapon_BeamRifle::UpdateSound() {
    KX_Weapon::UpdateSound();
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        return;
    }
    const bool firing = m_uState == STATE_FIRING;
    // This is the state Update saved before the base update ran.
    const bool wasFiring = m_iPreviousState == static_cast<int32_t>(STATE_FIRING);
    // A sound is made only when firing begins or ends. There is one handle for both, so the start
    // sound is destroyed before the stop sound takes its place, and the other way round.
    if (firing != wasFiring) {
        if (m_iBeamSoundHandle != -1) {
            Tavik_Sound_System::DestroySound(m_iBeamSoundHandle);
        }
        m_iBeamSoundHandle = Tavik_Sound_System::Create3dSound(firing ? kSoundStart : kSoundStop, &m_xPosition, -1.0f, -1.0f);
        if (m_iBeamSoundHandle != -1) {
            Tavik_Sound_System::PlaySound(m_iBeamSoundHandle, false);
        }
    }
    if (m_iBeamSoundHandle != -1) {
        // A playing sound follows the weapon; one that has finished is destroyed and its handle
        // reset to -1, so it is not used again.
        if (Tavik_Sound_System::SoundIsPlaying(m_iBeamSoundHandle)) {
            Tavik_Sound_System::SetSoundPosition(m_iBeamSoundHandle, m_xPosition, true);
        } else {
            Tavik_Sound_System::DestroySound(m_iBeamSoundHandle);
            m_iBeamSoundHandle = -1;
        }
    }
}
