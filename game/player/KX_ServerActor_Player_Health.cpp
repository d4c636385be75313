// The server player's health: damage and its filters, the regeneration reserve, falling and fire,
// death, and the respawn at a start point (in multiplayer staged by the drop pod).
#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entities/Tavik_ServerEntity_StartPoint.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/ai/goals/KX_AI_ChipBuddies.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Msg_HealthPack.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Msg_RespawnFlare.h"
#include "game/player/KX_Msg_ServerPlayer.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"

// A hit lowers health through the base class while a share of it is banked in
// m_fRegenerationReserve, which UpdateRegeneration pays back frame by frame once
// m_fRegenerationDelay has counted up to its limit. Messages enter through HandleHealthMessage,
// which turns them into hits, health bonuses or respawns. Death empties the reserve, and Respawn
// refills health and restores the status bit that regeneration needs. BeginRespawn only moves the
// player and tells the client entity to start its staging; the state is reset by Respawn. Network
// messages are built the same way throughout: create, write, destroy if the write fails, otherwise
// send.
const float KX_ServerActor_Player::fHEALTH_REGEN_RATE = 0.08f * KX_ServerActor_Player::kStartHealth;

namespace {

constexpr uint32_t kLogFlags = 0x1;
// The no-death cheat.
constexpr int32_t kCheatNoDeath = 4;
// The allegiance groups of the player's own side and of his friends.
constexpr int32_t kAllegianceFriendly = 1;
constexpr int32_t kAllegiancePlayerSide = 2;
// The hard landing's camera shake for the owner.
constexpr float kLandingShakeAmplitude = 0.05f;
constexpr float kLandingShakeFrequency = 30.0f;
constexpr float kLandingShakeDuration = 0.5f;
// The temporary pose of the drop-pod passenger's animation.
constexpr uint32_t kPoseFlags = 0x03000000u;
// A health above this counts as full for the log line of a finished regeneration.
constexpr float kFullHealthSlack = 0.001f;
constexpr float kHealthFractionRaise = 0.5f;

// Game type 0 is the story; every other type gets the multiplayer rules for head shots, death and
// the drop-pod position.
bool IsGameStory() { return KX_Settings::s_eGameType == 0; }

// Puts the three angles into a plain vector, the form in which the respawn message carries them.
Tavik_Vector_3 EulerOf(const Tavik_Matrix_3x3& orientation) {
    Tavik_Euler_3 angles;
    angles.FromMatrix(orientation);
    return Tavik_Vector_3(angles.x, angles.y, angles.z);
}

}  // namespace

// ---- Damage ---------------------------------------------------------------------------------------------

float KX_ServerActor_Player::CalculateDamageByLocation(const KX_Msg_Damage* message) {
    // No message means no damage, so callers can add or compare the result without a test of their
    // own.
    if (message == nullptr) {
        return 0.0f;
    }
    // The bone is mapped to a hit location through the player's skin, as bone numbers alone do not
    // name a body part. A hit of 40 counts as 20 on an upper arm or lower leg. On the head or neck
    // it counts as 40 in the story and 80 elsewhere, and any other location leaves it at 40.
    switch (ConvertBoneIDToHitLocation(m_uActorSkin, message->m_iBoneId)) {
        case HIT_UPPER_ARM_1:
        case HIT_UPPER_ARM_2:
        case HIT_LOWER_LEG_1:
        case HIT_LOWER_LEG_2:
            return message->m_fTotalDamage * 0.5f;
        case HIT_HEAD:
        case HIT_NECK:
            // Head shots count double between players only.
            return IsGameStory() ? message->m_fTotalDamage : message->m_fTotalDamage * 2.0f;
        default:
            return message->m_fTotalDamage;
    }
}

// Filters the hit, works out what it adds to the reserve, passes an adjusted copy to the base
// class, then reports the hit to the statistics, the hit animation and the owner's machine. A
// player at zero health ignores hits, so a corpse gathers no reserve.
void KX_ServerActor_Player::TakeDamageByMessage(const KX_Msg_Damage* message) {
    if (message == nullptr || GetHealth() <= 0.0f) {
        return;
    }
    // Friendly fire from the player's own side hurts only through grenade blasts.
    if (const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(message->m_uAttackerGuid)) {
        // The filter covers only an attacker that is still in play. A hit whose sender has since
        // been destroyed or has died goes through, whatever its allegiance.
        const int32_t allegiance = KX_AI_Tactical_System::CharTypeToAllegiance(npc->GetCharType());
        if (!npc->IsDestroyed() && npc->GetHealth() > 0.0f &&
            (allegiance == kAllegianceFriendly || allegiance == kAllegiancePlayerSide) &&
            message->m_uWeapon != kAlliedDamageWeapon) {
            return;
        }
    }
    // Only the copy is scaled. The incoming message keeps its full amount, which the reserve, the
    // lethal test and the statistics below all read.
    KX_Msg_Damage applied = *message;
    if (KX_CheatSystem::s_abCheatStatus[kCheatNoDeath]) {
        // The hit is a token one: the reserve fills the player up a tenth of a second later, and a hit
        // that would kill does nothing at all.
        if (CalculateDamageByLocation(message) >= GetHealth()) {
            return;
        }
        // The delay counts upwards, so starting it at this value rather than at zero shortens the
        // wait before the reserve flows.
        m_fRegenerationDelay = kCheatRegenerationDelay;
        // This assignment replaces whatever reserve was left, unlike the normal branch, which adds
        // to it.
        m_fRegenerationReserve = m_fMaxHealth - GetHealth();
        applied.m_fTotalDamage = kCheatDamage;
    } else {
        // The parent check limits the reduction to a player who is attached to something; the
        // model driven at the moment is a shared static and does not by itself show that this
        // player is aboard.
        if (GetParentEntity() != kGuidNone &&
            KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_uDrivenModelHash == kVirudDropshipModel) {
            applied.m_fTotalDamage *= kDropshipDamageScale;
        }
        // This reduction is independent of the one above, so a hit that meets both conditions is
        // multiplied by both scales.
        if ((m_uStatus & STATUS_ROLLING) != 0 && (message->m_uFlags & KX_Msg_Damage::kFlagComponent4) != 0) {
            applied.m_fTotalDamage *= kRollingBlastScale;
        }
        // The reserve is counted from the hit as it came, before the ride or the roll lessened it.
        m_fRegenerationReserve += kReserveShare * CalculateDamageByLocation(message);
        // Every normal hit restarts the wait for the whole reserve, including what earlier hits
        // had already put there.
        m_fRegenerationDelay = 0.0f;
    }
    KX_ServerEntity_Actor::TakeDamageByMessage(&applied);
    // Hits without a positive amount still reach the base class, but leave no trace in the
    // statistics, the hit animation or the owner's hit indicator.
    if (!(message->m_fTotalDamage > 0.0f)) {
        return;
    }
    // The statistics record the amount as it was sent, not the scaled or token amount that was
    // applied.
    KX_GameStats::RegisterDamageTaken(GetGuid(), message->m_fTotalDamage);
    Tavik_Vector_3 direction = message->m_xDirection;
    const float length = direction.Length();
    // A zero direction cannot be normalised without dividing by zero, so it is passed on as it is.
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
    }
    SetHitAnimFlags(message->m_iBoneId, direction, message->m_uWeapon);
    KX_Connection::Log(kLogFlags, u"Player %u is hit by %u: health %.1f, reserve %.1f", GetGuid(),
                       message->m_uAttackerGuid, static_cast<double>(GetHealth()),
                       static_cast<double>(m_fRegenerationReserve));
    // Urgent hits get past the delay between hit messages and are sent reliably. Ordinary ones
    // that arrive while the delay is still running are not reported to the owner at all.
    const bool urgent = (message->m_uFlags & KX_Msg_Damage::kFlagComponent4) != 0 || message->m_uWeapon == kSniperRifleWeapon;
    if (urgent || m_fHitMessageDelay <= 0.0f) {
        // An urgent hit restarts the delay too, so an ordinary hit right after it stays silent.
        m_fHitMessageDelay = fTAKE_HIT_MESSAGE_DELAY;
        SendHitDirection(direction, urgent);
    }
}

// Tells the owning player's machine where a hit came from, with the direction packed into 16 bits.
// The direction should already be of unit length or zero, as TakeDamageByMessage leaves it.
void KX_ServerActor_Player::SendHitDirection(const Tavik_Vector_3& direction, bool urgent) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_HitDirection::kMessageID, KX_Msg_HitDirection::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_HitDirection hit;
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(direction, &hit.m_usDirection);
    // A message that was not filled is destroyed here, because it never reaches Send.
    if (!Tavik_MessageData::Write(hit, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    if (urgent) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    Send(message, Tavik_Network::ROUTE_MACHINE_OF_PLAYER);
}

// Moves health out of the reserve in small steps. It does not check that the player is alive, so
// it relies on death having emptied the reserve.
void KX_ServerActor_Player::UpdateRegeneration() {
    // The reserve may never hold more than the missing health. At 70 of 100 with a reserve of 50,
    // it is cut to 30. This is also where excess from hits and health packs is trimmed.
    if (GetHealth() + m_fRegenerationReserve > m_fMaxHealth) {
        m_fRegenerationReserve = m_fMaxHealth - GetHealth();
    }
    // With nothing to give, or without the regeneration status, the delay stands still as well; it
    // does not run on in the background.
    if (!(m_fRegenerationReserve > 0.0f) || (m_uStatus & STATUS_REGENERATION) == 0) {
        return;
    }
    // The delay is not reset after the limit is reached, so healing continues every frame until a
    // new hit sets it back.
    m_fRegenerationDelay += Tavik_Timers::s_fGameTime;
    if (m_fRegenerationDelay < kRegenerationDelay) {
        return;
    }
    // The rate is 8% of the starting health per unit of game time. With a starting health of 100,
    // a step of 0.05 and a modifier of 1, the amount is 0.4.
    float amount = fHEALTH_REGEN_RATE * Tavik_Timers::s_fGameTime * KX_GameRules::GetHealthRegenRateModifier();
    // The last step is cut to what is left, so the reserve ends at exactly zero and health does
    // not pass its maximum.
    if (amount > m_fRegenerationReserve) {
        amount = m_fRegenerationReserve;
    }
    SetHealth(GetHealth() + amount);
    m_fRegenerationReserve -= amount;
    // This is true only in the frame that empties the reserve; the next call returns early, so the
    // line is logged once for each refill.
    if (!(m_fRegenerationReserve > 0.0f) && amount > 0.0f) {
        KX_Connection::Log(kLogFlags, u"Player %u has regenerated its reserve: health %.1f%S", GetGuid(),
                           static_cast<double>(GetHealth()),
                           GetHealth() + kFullHealthSlack >= m_fMaxHealth ? u" (full)" : u"");
    }
}

// The base class deals with the damage itself; this adds the camera shake for the owner. The shake
// has the same strength whatever the amount.
void KX_ServerActor_Player::TakeFallingDamage(float amount) {
    KX_ServerEntity_Actor::TakeFallingDamage(amount);
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_FallingDamage::kMessageID,
                                                                KX_Msg_FallingDamage::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_FallingDamage shake;
    shake.m_fAmplitude = kLandingShakeAmplitude;
    shake.m_fFrequency = kLandingShakeFrequency;
    shake.m_fDuration = kLandingShakeDuration;
    shake.m_fRadius = 0.0f;
    shake.m_uShakeID = kGuidNone;
    if (!Tavik_MessageData::Write(shake, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_MACHINE_OF_PLAYER);
}

void KX_ServerActor_Player::UpdateFire() {
    // The test runs before the base update and takes off this frame's time in advance, so the burn
    // falls in the frame in which the timer would run out. With 0.03 left and a step of 0.05 the
    // damage is dealt; with 0.08 left it is not.
    if (IsBurning() && GetHealth() > 0.0f && GetFireSpreadTimer() - Tavik_Timers::s_fGameTime <= 0.0f) {
        KX_Damage_System::DealBurningDamage(GetGuid(), GetFireInstigator());
    }
    KX_ServerEntity_Actor::UpdateFire();
}

// ---- Death ----------------------------------------------------------------------------------------------

void KX_ServerActor_Player::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A player already at zero health does not die again, which keeps the cutscene and the notice
    // to the AI from being repeated. The test has to come before the base class handles the death.
    if (GetHealth() <= 0.0f) {
        return;
    }
    KX_ServerEntity_Actor::MakeDeadByMessage(message);
    KX_AI_ChipBuddies::PlayerDeath();
    // A leftover reserve would let UpdateRegeneration lift a dead player's health above zero
    // again.
    m_fRegenerationReserve = 0.0f;
    const KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo();
    // A flicker that is already running is left to finish instead of being started over.
    if (dummy != nullptr && dummy->GetState() == DECOY_MODE_HOLOGRAM && m_fDecoyFlickerTime <= 0.0f) {
        StartDecoyFlicker();
    }
    // A mine spread in progress is dropped entirely, so that none of it carries over into the next
    // life.
    m_bMineSpreadPending = false;
    m_fMineTimer = 0.0f;
    m_uMinesRemaining = 0;
    if (IsGameStory()) {
        const uint32_t hash = Tavik_GetHashID(kDeathCutsceneName);
        // The start message is sent only if the cutscene is loaded, so a level without one simply
        // has no death scene.
        if (Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(hash) != nullptr) {
            // The four bytes are the cutscene's hash, the message's only content.
            if (Tavik_Message* const start = Tavik_Network::CreateMessage(kMessageStartCutscene, 4, 0, nullptr)) {
                Tavik_DataWriter writer(start->m_pData, start->m_uSize);
                writer << hash;
                Send(start, Tavik_Network::ROUTE_SERVER);
            }
        }
    }
    KX_Connection::Log(kLogFlags, u"Player %u dies", GetGuid());
}

// ---- Respawn --------------------------------------------------------------------------------------------

void KX_ServerActor_Player::Respawn(const KX_ServerEntity_StartPoint* startPoint) {
    if (startPoint == nullptr) {
        Respawn(static_cast<const Tavik_Vector_3*>(nullptr), nullptr);
        return;
    }
    Tavik_Vector_3 position;
    // The start point's position is adjusted to the ground, or to the drop pod's exit, before it
    // is used; its orientation is taken over unchanged.
    GetRespawnPosition(position, startPoint);
    Tavik_Euler_3 angles;
    angles.FromMatrix(startPoint->GetOrientation());
    Respawn(&position, &angles);
}

// Puts the player back into play at the given place, or at a start point it finds itself. Position
// and angles can each be null: with only one given, the search supplies the other. The position is
// used as given, without a search for the ground.
void KX_ServerActor_Player::Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* angles) {
    m_uStatus &= ~STATUS_TELEPORT_PENDING;
    Tavik_Vector_3 place;
    Tavik_Matrix_3x3 orientation;
    // Only a start point found by the search below can make the player crouch; a caller that
    // passes both position and angles gets a standing player.
    bool crouched = false;
    if (position == nullptr || angles == nullptr) {
        // The search goes from the game's own valid start point to the first enabled engine start
        // point, then to entry 0 of the environment's table.
        const KX_ServerEntity_StartPoint* const startPoint = KX_ServerEntity_StartPoint::GetValidStartPoint(GetGuid());
        if (startPoint != nullptr) {
            place = startPoint->GetPosition();
            orientation = startPoint->GetOrientation();
            crouched = startPoint->IsCrouched();
        } else {
            // The level's first start: an enabled engine start point, else the environment's table.
            const Tavik_ServerEntity_StartPoint* first = nullptr;
            for (Tavik_Hashed_List_It<Tavik_ServerEntity_StartPoint> it(Tavik_ServerEntity_StartPoint::s_xList, false);
                 !it.Done() && first == nullptr; it.Next(false)) {
                const Tavik_ServerEntity_StartPoint* const candidate = it.GetCurrent();
                if (candidate != nullptr && (candidate->GetFlags() & Tavik_ServerEntity_StartPoint::kFlagEnabled) != 0) {
                    first = candidate;
                }
            }
            const Tavik_Environment* const environment = Tavik_Environment_System::s_pxCurrentEnvironment;
            if (first != nullptr) {
                place = first->GetPosition();
                orientation = first->GetOrientation();
            } else if (environment != nullptr && environment->GetStartPosition(0) != nullptr) {
                place = *environment->GetStartPosition(0);
                orientation = *environment->GetStartOrientation(0);
            } else {
                // Nowhere to come back to.
                MakeDead();
                // Leaving here skips the whole reset below, so health and status are not restored.
                return;
            }
        }
    }
    // Whatever the caller did supply takes precedence over what the search found.
    if (position != nullptr) {
        place = *position;
    }
    if (angles != nullptr) {
        orientation.FromEuler(*angles);
    }
    m_bUpdateDue = true;
    m_fHitMessageDelay = 0.0f;
    TeleportTo(place, orientation);
    // The crouching bit and the bounding box have to change together, or the player's stance and
    // his collision size would disagree.
    m_uStatus = crouched ? (m_uStatus | STATUS_CROUCHING) : (m_uStatus & ~STATUS_CROUCHING);
    SetBBIndex(crouched ? KX_BoundingBox_System::kPlayerCrouched : KX_BoundingBox_System::kPlayerStanding);
    if (m_pxDynamicObject != nullptr) {
        // Clearing this flag lets physics act on the body again.
        m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() & ~DYNAMIC_FLAG_IGNORE_DYNAMICS);
    }
    // Both the player's own velocity and that of the body are cleared, so no motion from before
    // the respawn carries on at the new place.
    m_xVelocity = Tavik_Vector_3();
    SetLinVelocity(Tavik_Vector_3());
    SetFireState(0.0f, 0.0f, kGuidNone);
    m_uFocusObjectGUID = kGuidNone;
    m_uStatus &= ~STATUS_UNDERSLUNG_FIRE;
    // UpdateRegeneration does nothing without the regeneration bit, so it has to be set for the
    // new life.
    m_uStatus |= STATUS_REGENERATION | STATUS_HIDDEN_AS_HOLOGRAM;
    m_fRegenerationReserve = 0.0f;
    m_fRegenerationDelay = 0.0f;
    Tavik_Rumble_System::s_bPaused = false;
    // Health has to be set before the message below is filled, since the message carries it to the
    // client. Until this point the player still counts as dead for TakeDamageByMessage.
    SetHealth(m_fMaxHealth);

    if (Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Actor_Respawn::kMessageID,
                                                                    KX_Msg_Actor_Respawn::kDataSize,
                                                                    GetClassification(), nullptr)) {
        KX_Msg_Actor_Respawn respawn;
        // The values are read back after the teleport, so the client gets the place where the
        // player actually stands.
        respawn.m_xPosition = GetPosition();
        respawn.m_xEuler = EulerOf(GetOrientation());
        respawn.m_fHealth = GetHealth();
        respawn.m_ucFlags = crouched ? 1 : 0;
        if (Tavik_MessageData::Write(respawn, *message)) {
            // Respawning is a single event with no later message here to repeat it, so it is sent
            // reliably.
            message->m_uFlags |= Tavik_Message::kFlagReliable;
            Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
        } else {
            Tavik_Network::DestroyMessage(message);
        }
    }
    SetLinImpulse(Tavik_Vector_3());
    KX_Connection::Log(kLogFlags, u"Player %u respawns at (%.2f, %.2f, %.2f)", GetGuid(), static_cast<double>(place.x),
                       static_cast<double>(place.y), static_cast<double>(place.z));
}

// Works out where a player stands when he uses this start point. With a null start point the
// caller's position is left untouched.
void KX_ServerActor_Player::GetRespawnPosition(Tavik_Vector_3& position, const KX_ServerEntity_StartPoint* startPoint) const {
    if (startPoint == nullptr) {
        return;
    }
    position = startPoint->GetPosition();
    // The drop-pod pose is used only outside the story, and only if a client actor with this
    // player's id exists.
    if (!IsGameStory() && KX_ClientActor_Tolvo::s_xList.FindObject(GetGuid()) != nullptr) {
        // Where the passenger steps out of the drop pod: halfway between the pod's two landing markers.
        Tavik_Animation pose(m_uActorSkin);
        pose.PlayAnimToPos(kDropPodPassengerAnim, 1.0f, 1.0f, 0, 0.0f);
        pose.Update(startPoint->GetPosition(), startPoint->GetOrientation(), -1.0f, kPoseFlags);
        Tavik_Vector_3 first;
        Tavik_Vector_3 second;
        // Both markers are needed. If either is not found, the start point's own position remains.
        if (pose.GetMarkerLocationFromHash(kDropPodMarkerA, &first, nullptr, true) &&
            pose.GetMarkerLocationFromHash(kDropPodMarkerB, &second, nullptr, true)) {
            // With markers at x 2 and x 6, the player stands at x 4.
            position = first + (second - first) * 0.5f;
        }
    }
    // Onto the ground below (y points down): 0.1 above the floor found within 3 of a point 2 above.
    Tavik_Vector_3 origin = position;
    origin.y -= kGroundProbeRaise;
    Tavik_LOS_InputData input;
    input.Initialise(origin, Tavik_Vector_3(0.0f, 1.0f, 0.0f), GetGuid(), kGroundProbeLength);
    // The ray starts 2 above and is 3 long, so it finds floors up to 1 below the position.
    const Tavik_LOS_OutputData* const hit = Tavik_LOS::TestAgainstEnvironment(input);
    if (hit != nullptr && hit->m_bHitEnvironment) {
        // Take a position at y 10, so that the ray starts at 8. A floor at 10.5 is hit at distance
        // 2.5, which gives 10 - (0.1 + 2 - 2.5) = 10.4, just above that floor. A higher floor at
        // 9.5 is hit at 1.5 and gives 9.4. Without a hit the height stays as it was.
        position.y -= kGroundClearance + (kGroundProbeRaise - hit->m_fDistance);
    }
}

// Moves the player to where he will come back and sends the client entity what it needs for the
// staging. Health, status and reserve are left alone here.
void KX_ServerActor_Player::BeginRespawn(const KX_ServerEntity_StartPoint* startPoint, float time) {
    if (startPoint == nullptr) {
        return;
    }
    Tavik_Vector_3 position;
    GetRespawnPosition(position, startPoint);
    // The teleport comes before the message is created, so the server's position is right even if
    // no message can be sent.
    TeleportTo(position, startPoint->GetOrientation());
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_BeginRespawn::kMessageID,
                                                                KX_Msg_BeginRespawn::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_BeginRespawn begin;
    // The adjusted position and the start point's raw one are both sent, as they can differ by the
    // pod's exit and the ground correction.
    begin.m_xPosition = position;
    begin.m_xOrientation = startPoint->GetOrientation();
    begin.m_xStartPosition = startPoint->GetPosition();
    begin.m_xFocus = startPoint->GetSecondPoint();
    begin.m_fStartTime = time;
    if (!Tavik_MessageData::Write(begin, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    KX_Connection::Log(kLogFlags, u"Player %u begins its respawn at (%.2f, %.2f, %.2f)", GetGuid(),
                       static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z));
}

// Sent to all clients, not just the player's own, and without the reliable flag.
void KX_ServerActor_Player::StartFlare(const Tavik_Vector_3& position) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_RespawnFlare::kMessageID,
                                                                KX_Msg_RespawnFlare::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_RespawnFlare flare;
    flare.m_xPosition = position;
    if (!Tavik_MessageData::Write(flare, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_ALL_CLIENTS);
}

// ---- Health messages ------------------------------------------------------------------------------------

bool KX_ServerActor_Player::HandleHealthMessage(const Tavik_Message* message) {
    // Returning true means the message belonged here, even if its data was too short or was
    // ignored; false leaves it to the caller. The message must not be null.
    switch (message->m_usID) {
        case kMessageDamage: {
            // While the player is projected as a hologram only what hurts his body (the double passes it
            // on) reaches him.
            const KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo();
            if (dummy != nullptr && message->m_uSource != dummy->GetGuid() && dummy->GetState() == DECOY_MODE_BODY) {
                return true;
            }
            KX_Msg_Damage damage;
            // The size is checked before reading, so a damage message that is too short is dropped
            // without effect.
            if (message->HasData(KX_Msg_Damage::kDataSize) && Tavik_MessageData::Read(*message, damage)) {
                TakeDamageByMessage(&damage);
            }
            return true;
        }
        case KX_Msg_HealthPack::kMessageID: {
            KX_Msg_HealthPack pack;
            if (message->HasData(KX_Msg_HealthPack::kDataSize) && Tavik_MessageData::Read(*message, pack)) {
                const float health = GetHealth() + pack.m_fImmediateBonus;
                // The immediate bonus stops at the maximum: 80 plus 30 out of 100 gives 100, and
                // the extra 10 is not moved to the reserve.
                SetHealth(health < m_fMaxHealth ? health : m_fMaxHealth);
                // The pack's reserve flows at once.
                m_fRegenerationDelay = kRegenerationDelay;
                // The sum may exceed the missing health; the next UpdateRegeneration trims it.
                m_fRegenerationReserve += pack.m_fRegenerationBonus;
            }
            return true;
        }
        case kMessageHealthFraction: {
            KX_Msg_ServerPlayer_HealthFraction fraction;
            if (!message->HasData(KX_Msg_ServerPlayer_HealthFraction::kDataSize) ||
                !Tavik_MessageData::Read(*message, fraction)) {
                return true;
            }
            // Mode 1 sets health directly, with no hit reaction, and removes the reserve so the
            // loss is not healed back. The fraction is of current health, not of the maximum: 0.25
            // at 80 health leaves 20.
            if (fraction.m_uMode == 1) {
                SetHealth(fraction.m_fFraction * GetHealth());
                m_fRegenerationReserve = 0.0f;
                return true;
            }
            const Tavik_Matrix_3x3 orientation = GetOrientation();
            KX_Msg_Damage damage;
            // The hit points backwards along the player's own third axis, as if it came from ahead
            // of him.
            damage.m_xDirection = Tavik_Vector_3(-orientation.m[0][2], -orientation.m[1][2], -orientation.m[2][2]);
            damage.m_uFlags = 0;
            // The other modes inflict the missing part as damage: 0.25 at 80 health makes a hit of
            // 60. It takes the normal path, so the cheat, the reserve and the hit animation all
            // apply.
            damage.m_fTotalDamage = (1.0f - fraction.m_fFraction) * GetHealth();
            damage.m_uAttackerGuid = kGuidNone;
            damage.m_uWeapon = 0;
            damage.m_iBoneId = 2;
            damage.m_uPassedWord = 0;
            // As y points down, subtracting places the hit half a unit above the player's
            // position.
            damage.m_xPosition = GetPosition() - Tavik_Vector_3(0.0f, kHealthFractionRaise, 0.0f);
            TakeDamageByMessage(&damage);
            return true;
        }
        case kMessageRespawn: {
            if (message->m_pData == nullptr || message->m_uSize == 0) {
                // If there is no valid start point, the null leads to the wider search inside
                // Respawn.
                Respawn(KX_ServerEntity_StartPoint::GetValidStartPoint(GetGuid()));
                return true;
            }
            KX_Msg_ServerPlayer_RespawnPlace place;
            if (message->HasData(KX_Msg_ServerPlayer_RespawnPlace::kDataSize) && Tavik_MessageData::Read(*message, place)) {
                const Tavik_Euler_3 angles(place.m_xEuler.x, place.m_xEuler.y, place.m_xEuler.z);
                // A place sent with the message is used exactly as it is, without the ground
                // correction that start points get.
                Respawn(&place.m_xPosition, &angles);
            }
            return true;
        }
        default:
            return false;
    }
}
