// The server player's abilities: the choice of the kill move to play, micro mines (one at a time, as a
// spread, or laid at a placement volume), the hologram decoy with its double, the planted rifle's volume
// and the frying of the bio-chips.
#include <cmath>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_OrientedVolume.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_NameIDs.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ServerEntity_MicroMinePlacementVolume.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Msg_KillMoveRequest.h"
#include "game/player/KX_Msg_MicroMines.h"
#include "game/player/KX_Msg_PlantDodeza.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

// Requests reach this code as messages or direct calls, and the answers go out as messages. The
// timed abilities come in pairs: StartMineSpread and StartDecoyFlicker only arm a timer, while
// HandleMicromines and UpdateDecoyFlicker count it down with the game time and do the work, so
// both must be called regularly. The double, the victim and the volumes are looked up by GUID at
// each use, and one that is no longer found is handled as absent. The kill-move lists and the
// victim flag are static, so every player shares them, and the flag must be cleared before each
// search that reads it.
KX_ServerActor_Player::KillMoveList KX_ServerActor_Player::s_axKillMovesAvailable[KX_ServerActor_Player::kKillMoveTypes];
// Result slot of FindKillMoveVictimCallback, whose return value is already taken by the traversal.
// It keeps its last value, so FindKillMoveCutsceneToPlay clears it just before traversing.
bool KX_ServerActor_Player::s_bFoundKillMoveVictim = false;

namespace {

// The flags of the nearest-waypoint search for a place to stand.
constexpr unsigned char kWaypointSearchFlags = 0xFB;
// Where a mine lies when it is laid with no placement volume: at the player's feet, a little ahead.
const Tavik_Vector_3 kLaidMineOffset(0.06f, -1.35f, 1.4f);
// A single mine is tossed backwards and a little up.
const Tavik_Vector_3 kSingleMineDirection(0.0f, -0.1f, -1.0f);
// The direction it multiplies is not of unit length (about 1.005), so a single mine really leaves
// at about 3.52.
constexpr float kSingleMineSpeed = 3.5f;
// Lower bound of the divisor in the spread's scatter. With it the scatter is multiplied by at most
// 1 + 1 / 0.2 = 6, however flat the throw.
constexpr float kMinimumSpreadFlightTime = 0.2f;
// Without a client twin the mine leaves from 1.5 above the feet.
constexpr float kMineLaunchHeight = 1.5f;
// The use box around the planted rifle.
constexpr float kPlantBoxHalfSize = 2.0f;
constexpr float kPlantBoxBelowFeet = 0.5f;

// The most draws one step of the free-waypoint search makes while its draws lead back.
constexpr uint32_t kMaxLinkDraws = 64;

// The waypoint a link of this one leads to, chosen at random: link (r >> 1) mod links, r from the seeded
// generator, drawn again while it leads back to where the search came from and the waypoint has more
// than one link. Stored graphs may hold links to the waypoint itself and the same link twice, so every
// link can lead back: then, and once kMaxLinkDraws draws have all led back, the last draw is taken as
// it is and the search goes back.
uint16_t PickOnwardLink(const Tavik_AI_NavVertex& waypoint, uint16_t previous) {
    // The caller must have made sure that there is at least one link and that the link array
    // exists: with zero links the modulo below would divide by zero.
    const uint32_t links = waypoint.m_ucNumConnections;
    bool anyOnward = false;
    for (uint32_t link = 0; link < links; ++link) {
        anyOnward = anyOnward || waypoint.m_pxConnections[link].m_uTarget != previous;
    }
    // Drawing again helps only if some link leads elsewhere. With targets 5, 5, 9 and previous 5,
    // up to 64 draws are made until 9 comes up; with targets 5, 5 a single draw settles it.
    const uint32_t draws = anyOnward && links > 1 ? kMaxLinkDraws : 1;
    uint16_t target = previous;
    for (uint32_t draw = 0; draw < draws; ++draw) {
        // For example r = 13 with 4 links gives 13 >> 1 = 6 and 6 % 4 = 2, so the third link is
        // taken.
        target = waypoint.m_pxConnections[(Tavik_Random::s_xSeededGenerator.Step() >> 1) % links].m_uTarget;
        if (target != previous) {
            break;
        }
    }
    return target;
}

// Returns the angles as a plain vector because the decoy request carries them in that form; its y
// is what ProcessDummyTolvoMode later sends as the yaw.
Tavik_Vector_3 EulerOf(const Tavik_Matrix_3x3& orientation) {
    Tavik_Euler_3 angles;
    angles.FromMatrix(orientation);
    return Tavik_Vector_3(angles.x, angles.y, angles.z);
}

// Returns false at the first real cutscene, since one is enough for the answer; empty slots are
// passed over. The caller's bool must start as false, because it is never cleared here.
bool AnyCutsceneCallback(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* found) {
    if (cutscene != nullptr && *cutscene != nullptr) {
        *static_cast<bool*>(found) = true;
        return false;
    }
    return true;
}

// Guards the static_casts to KX_Cutscene_KillMove in this code, which check nothing themselves.
// Null counts as no kill move, so the result of a failed lookup can be passed straight in.
bool IsKillMove(const Tavik_Cutscene* cutscene) {
    return cutscene != nullptr && cutscene->GetCutsceneType() == KX_Cutscene_KillMove::kCutsceneType;
}

}  // namespace

// ---- Ability messages -----------------------------------------------------------------------------------

bool KX_ServerActor_Player::HandleAbilityMessage(const Tavik_Message* message) {
    // True means that the message ID belongs here, not that the request succeeded: a body that is
    // too short or cannot be read is dropped and still reported as handled. Only an unknown ID
    // returns false.
    switch (message->m_usID) {
        case KX_Msg_KillMoveRequest::kMessageID: {
            KX_Msg_KillMoveRequest request;
            // The size is tested first and the && stops there, so Read never runs on a body
            // shorter than the request.
            if (message->HasData(KX_Msg_KillMoveRequest::kDataSize) && Tavik_MessageData::Read(*message, request)) {
                FindKillMoveCutsceneToPlay(request.m_uVictimGUID, request.m_uKind, request.m_xPosition,
                                           request.m_xOrientation);
            }
            return true;
        }
        case KX_Msg_MicroMineAtVolume::kMessageID: {
            KX_Msg_MicroMineAtVolume place;
            if (message->HasData(KX_Msg_MicroMineAtVolume::kDataSize) && Tavik_MessageData::Read(*message, place)) {
                PlaceMicromine(place.m_uVolumeGUID);
            }
            return true;
        }
        case KX_Msg_MineLaunch::kMessageID: {
            KX_Msg_MineLaunch spread;
            if (message->HasData(KX_Msg_MineLaunch::kDataSize) && Tavik_MessageData::Read(*message, spread)) {
                StartMineSpread(spread.m_xVelocity, spread.m_uMineCount);
            }
            return true;
        }
        // Both IDs only start the fade and no body is read. The decoy itself ends later, when
        // UpdateDecoyFlicker has run the time down, and repeats during the fade change nothing.
        case kMessageDecoyDied:
        case kMessageDecoyEnd:
            StartDecoyFlicker();
            return true;
        default:
            return false;
    }
}

// ---- Kill moves -----------------------------------------------------------------------------------------

void KX_ServerActor_Player::ResetKillMoveLists() {
    // A list with no entries is the signal for TryKillMoveList to gather and shuffle the kill
    // moves again the next time that type is asked for.
    for (KillMoveList& list : s_axKillMovesAvailable) {
        list = KillMoveList();
    }
}

// Looks for a running kill move that already has this victim. The first match sets the flag and
// returns false; other cutscenes and empty slots return true so that the search goes on.
bool KX_ServerActor_Player::FindKillMoveVictimCallback(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* victimGuid) {
    if (cutscene == nullptr || !IsKillMove(*cutscene)) {
        return true;
    }
    if (static_cast<const KX_Cutscene_KillMove*>(*cutscene)->GetVictimGuid() == *static_cast<const uint32_t*>(victimGuid)) {
        s_bFoundKillMoveVictim = true;
        return false;
    }
    return true;
}

bool KX_ServerActor_Player::FindCompatibleKillMovesCallback(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* type) {
    const uint32_t requested = *static_cast<const uint32_t*>(type);
    // The type is checked before it indexes the array of lists, and IsKillMove before the cast
    // that follows.
    if (cutscene == nullptr || !IsKillMove(*cutscene) || requested >= kKillMoveTypes) {
        return true;
    }
    const auto* const killMove = static_cast<const KX_Cutscene_KillMove*>(*cutscene);
    KillMoveList& list = s_axKillMovesAvailable[requested];
    // Once the list is full, further compatible kill moves are left out without notice, so
    // kKillMovesPerList also limits how many different moves a type can offer.
    if (killMove->IsCompatibleType(requested) && list.m_uCount < kKillMovesPerList) {
        // Name hashes are kept instead of pointers, because the list can outlive the cutscenes.
        // Each use looks the hash up again, and a cutscene that has gone is simply not found.
        list.m_auHashes[list.m_uCount++] = Tavik_GetHashID(killMove->GetName().GetTextOrEmpty());
    }
    return true;
}

// Plays the first kill move of this type that accepts the victim and returns whether one did. The
// type indexes the array directly, so the caller must have checked it against kKillMoveTypes.
bool KX_ServerActor_Player::TryKillMoveList(uint32_t type, const KX_ServerEntity_PhysicalObject* victim) {
    KillMoveList& list = s_axKillMovesAvailable[type];
    // The lists outlive the level whose kill moves filled them: a list none of whose entries is a kill
    // move any more is filled again from the kill moves loaded now.
    for (uint32_t attempt = 0; attempt < 2; ++attempt) {
        if (list.m_uCount == 0) {
            uint32_t requested = type;
            Tavik_Cutscene_System::TraverseAllCutscenes(&FindCompatibleKillMovesCallback, &requested);
            // Shuffles the fresh list in place: with 3 entries, index 0 swaps with one of 0 to 2
            // and index 1 with one of 1 to 2, and the last has no choice left. Writing the test as
            // index + 1 keeps it right for an empty list, where count - 1 would wrap around.
            for (uint32_t index = 0; index + 1 < list.m_uCount; ++index) {
                const uint32_t pick = index + (Tavik_Random::s_xSharedGenerator.Step() >> 1) % (list.m_uCount - index);
                const uint32_t swapped = list.m_auHashes[index];
                list.m_auHashes[index] = list.m_auHashes[pick];
                list.m_auHashes[pick] = swapped;
            }
        }
        bool anyKillMove = false;
        for (uint32_t index = 0; index < list.m_uCount; ++index) {
            const Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(list.m_auHashes[index]);
            if (!IsKillMove(cutscene)) {
                continue;
            }
            anyKillMove = true;
            if (!static_cast<const KX_Cutscene_KillMove*>(cutscene)->TryAndPlay(victim, GetGuid(), type, false)) {
                continue;
            }
            // The move played goes to the back: the others are tried first next time.
            const uint32_t played = list.m_auHashes[index];
            // Closes the gap and keeps the order of the rest: if B is played from A, B, C, D, the
            // list becomes A, C, D, B.
            for (uint32_t later = index; later + 1 < list.m_uCount; ++later) {
                list.m_auHashes[later] = list.m_auHashes[later + 1];
            }
            list.m_auHashes[list.m_uCount - 1] = played;
            return true;
        }
        // If a stored kill move still exists, the list is current and its moves have just
        // declined, so refilling would not help; nor would it if the gathering found nothing. Only
        // a list of purely stale hashes is emptied for the second attempt.
        if (anyKillMove || list.m_uCount == 0) {
            return false;
        }
        list.m_uCount = 0;
    }
    return false;
}

void KX_ServerActor_Player::FindKillMoveCutsceneToPlay(uint32_t victimGuid, uint32_t type, const Tavik_Vector_3& position,
                                                       const Tavik_Quat& orientation) {
    bool anyCutscene = false;
    Tavik_Cutscene_System::TraverseAllCutscenes(&AnyCutsceneCallback, &anyCutscene);
    KX_ServerEntity_PhysicalObject* const victim = KX_ServerEntity_PhysicalObject::s_xList.FindObject(victimGuid, false);
    // With no cutscene loaded or the victim gone, the request ends here without a refusal message.
    // The same holds below when the victim is already in a running kill move.
    if (!anyCutscene || victim == nullptr) {
        return;
    }
    s_bFoundKillMoveVictim = false;
    Tavik_Cutscene_System::TraverseCurrentCutscenes(&FindKillMoveVictimCallback, &victimGuid);
    if (s_bFoundKillMoveVictim) {
        return;
    }
    // A type past the lists, or an orientation that is no rotation, cannot be played: refused.
    const float lengthSquared = orientation.LengthSquared();
    // The length must be above zero because the quaternion is normalised next: (0, 0, 0, 0) is
    // refused, while (0, 0, 0, 2) with squared length 4 passes and is scaled to unit length. The
    // finite tests keep NaN and infinity out of the teleport.
    const bool usable = type < kKillMoveTypes && std::isfinite(lengthSquared) && lengthSquared > 0.0f &&
                        std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    if (usable) {
        Tavik_Quat unit = orientation;
        unit.Normalise();
        // The victim is moved before any kill move is tried, so that TryAndPlay finds it at the
        // requested place.
        victim->TeleportTo(position, unit.ToMatrix());
        if (TryKillMoveList(type, victim)) {
            return;
        }
        // Second chance: the same list is tried again with the kill-move camera disabled. If a
        // move now plays, the function returns with that setting still in force; it is switched
        // back only once both rounds have failed.
        KX_Cutscene_KillMove::DisableCamera(true);
        if (TryKillMoveList(type, victim)) {
            return;
        }
    }
    KX_Cutscene_KillMove::DisableCamera(false);
    Tavik_Message* const refusal = Tavik_Network::CreateMessage(kMessageKillMoveRefused, 4, GetClassification(), nullptr);
    if (refusal == nullptr) {
        return;
    }
    Tavik_DataWriter writer(refusal->m_pData, refusal->m_uSize);
    // The refusal names the victim, so the player's machine can tell which request it answers.
    writer << victimGuid;
    refusal->m_uFlags |= Tavik_Message::kFlagReliable;
    Send(refusal, Tavik_Network::ROUTE_MACHINE_OF_PLAYER);
}

// ---- Mines ----------------------------------------------------------------------------------------------

void KX_ServerActor_Player::StartMineSpread(const Tavik_Vector_3& velocity, uint32_t count) {
    // A timer at or above zero means mines are still being launched, and a new request is then
    // ignored so that it cannot change the velocity or count halfway. A negative timer means idle.
    if (m_fMineTimer >= 0.0f) {
        return;
    }
    // Zero rather than an interval: the next HandleMicromines call takes it to zero or below and
    // launches the first mine at once.
    m_fMineTimer = 0.0f;
    m_xMineLaunchVelocity = velocity;
    m_bMineSpreadPending = true;
    // No upgrade carries more mines than this: a larger count is a malformed request.
    m_uMinesRemaining = count < kMaxSpreadMines ? count : kMaxSpreadMines;
}

void KX_ServerActor_Player::HandleMicromines() {
    if (m_fMineTimer < 0.0f) {
        return;
    }
    // After the last mine the timer is not set again, so this subtraction leaves it negative, and
    // that is what allows the next StartMineSpread.
    m_fMineTimer -= Tavik_Timers::s_fGameTime;
    if (m_fMineTimer <= 0.0f && m_uMinesRemaining > 0) {
        const bool spread = m_bMineSpreadPending;
        LaunchMine(spread);
        if (m_uMinesRemaining > 0) {
            // The interval is set afresh and not added to the overshoot, so a call launches at
            // most one mine even after a long frame. With 3 mines, one goes on the first call and
            // two follow an interval apart.
            m_fMineTimer = spread ? kSpreadMineInterval : kSingleMineInterval;
        }
    }
    if (m_uMinesRemaining == 0) {
        m_bMineSpreadPending = false;
    }
}

void KX_ServerActor_Player::LaunchMine(bool spread) {
    // The count is unsigned, so the caller must have seen at least one mine left or it would wrap
    // around. Being lowered first, it already excludes this mine when it is sent at the end.
    --m_uMinesRemaining;
    KX_GameStats::RegisterMineLaid(GetGuid());
    // The y axis points down, so subtracting raises the point: a player at y = 10 launches from y
    // = 8.5. This point and the server's orientation stand only if no twin is found.
    Tavik_Vector_3 point = GetPosition() - Tavik_Vector_3(0.0f, kMineLaunchHeight, 0.0f);
    Tavik_Matrix_3x3 frame = GetOrientation();
    if (const KX_ClientActor_Tolvo* const twin = KX_ClientActor_Tolvo::s_xList.FindObject(GetGuid())) {
        // From the backpack of the body the players see.
        frame = twin->GetCurrentOrientation();
        Tavik_Vector_3 marker;
        const Tavik_Animation* const animation = twin->GetPosableAnimation();
        if (animation != nullptr &&
            animation->GetMarkerLocationFromHash(KX_NameID::kDazidi, &marker, nullptr, false)) {
            // The marker is relative to the body, so it is turned by the twin's orientation before
            // its position is added. If the animation or the marker is missing, the twin's
            // position alone is used.
            point = twin->GetCurrentPosition() + frame.Transform(marker);
        } else {
            point = twin->GetCurrentPosition();
        }
    }
    Tavik_Vector_3 velocity;
    if (!spread) {
        velocity = frame.Transform(kSingleMineDirection) * kSingleMineSpeed;
    } else {
        // Time to rise and fall back to the launch height, 2v / g: with a gravity of 10 and a
        // vertical speed of 5 it is 5 / (0.5 * 10) = 1 second.
        float flightTime = std::fabs(m_xMineLaunchVelocity.y) / (0.5f * Tavik_Dynamics_System::s_fGravity);
        // Written as a negated comparison so that NaN, which fails every comparison, gets the
        // minimum too. A flat throw with y = 0 has flight time 0 and is raised to 0.2.
        if (!(flightTime >= kMinimumSpreadFlightTime)) {
            flightTime = kMinimumSpreadFlightTime;
        }
        Tavik_Vector_3 scatter;
        // Draws points in a cube and rejects those outside the unit sphere, which gives an even
        // scatter in all directions; the raw cube would favour its corners.
        do {
            scatter.x = Tavik_Random::s_xSharedGenerator.GetFloatInRange(-1.0f, 1.0f);
            scatter.y = Tavik_Random::s_xSharedGenerator.GetFloatInRange(-1.0f, 1.0f);
            scatter.z = Tavik_Random::s_xSharedGenerator.GetFloatInRange(-1.0f, 1.0f);
        } while (scatter.LengthSquared() > 1.0f);
        // The second term grows as the flight gets shorter, so that short throws still spread on
        // landing: scatter / t over t seconds moves a mine by the scatter itself. The total factor
        // is 2 for a 1 second flight and 6 for 0.2 seconds.
        velocity = m_xMineLaunchVelocity + scatter + scatter * (1.0f / flightTime);
    }
    KX_ServerEntity_Projectile::CreateAndLaunch(kMicroMineType, point, velocity, GetGuid(), true, Tavik_Vector_3());
    if (!spread) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageMineThrown, 4, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    writer << m_uMinesRemaining;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Send(message, Tavik_Network::ROUTE_MACHINE_OF_PLAYER);
}

void KX_ServerActor_Player::PlaceMicromine(uint32_t volumeGuid) {
    Tavik_Vector_3 position = GetPosition() + GetOrientation().Transform(kLaidMineOffset);
    Tavik_Matrix_3x3 orientation;
    if (const KX_ServerEntity_MicroMinePlacementVolume* const volume =
            KX_ServerEntity_MicroMinePlacementVolume::s_xList.FindObject(volumeGuid, false)) {
        position = volume->GetPosition();
        orientation = volume->GetOrientation();
    }
    KX_ServerEntity_Projectile* const projectile = KX_ServerEntity_Projectile::CreateAndLaunch(
        kMicroMineType, position, Tavik_Vector_3(), GetGuid(), true, Tavik_Vector_3());
    // The cast yields null both when no projectile was created and when it is not a micro mine, so
    // one test covers both.
    auto* const mine = dynamic_cast<KX_ServerEntity_MicroMine*>(projectile);
    if (mine == nullptr) {
        return;
    }
    // A laid mine stays where it is put.
    if (Tavik_Dynamic_Object* const body = mine->GetDynamicObject()) {
        body->SetFlags(body->GetFlags() & ~Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
    mine->SetOrientation(orientation);
    mine->SetPlacementVolume(volumeGuid);
}

// ---- Hologram decoy -------------------------------------------------------------------------------------

KX_ServerActor_DummyTolvo* KX_ServerActor_Player::GetDummyTolvo() const {
    // Looked up anew on each call, because the stored GUID may name a double that no longer lives;
    // callers must expect null.
    return m_uDummyTolvoGUID == kGuidNone ? nullptr : KX_ServerActor_DummyTolvo::FindLive(m_uDummyTolvoGUID);
}

bool KX_ServerActor_Player::IsHoloDecoy() const {
    const KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo();
    // While the double is in body mode it stands for the player's body, and the player himself is
    // the hologram.
    return dummy != nullptr && dummy->GetState() == DECOY_MODE_BODY;
}

void KX_ServerActor_Player::ProcessDummyTolvoMode(const KX_Msg_HoloDecoyRequest& request) {
    const uint32_t requested = request.m_uCode;
    // Relies on DECOY_MODE_NONE being the highest valid mode: a mode numbered above it would be
    // rejected here.
    if (requested > DECOY_MODE_NONE) {
        return;
    }
    // A range below the minimum, or NaN, leaves the earlier range in force.
    if (request.m_fRange >= kMinimumDecoyRange) {
        m_fDecoyRange = request.m_fRange;
    }
    KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo();
    if (dummy != nullptr) {
        const uint32_t current = dummy->GetState();
        // Two cases need no exchange: the mode already holds, or a decoy ends while the double is
        // the hologram, so that everybody stays in place. Otherwise the decoy is starting, or
        // player and double trade places.
        if (requested != current && !(requested == DECOY_MODE_NONE && current == DECOY_MODE_HOLOGRAM)) {
            if (current == DECOY_MODE_NONE) {
                m_uStatus |= STATUS_HIDDEN_AS_HOLOGRAM;
            } else {
                // What the AI knows of the one now belongs to the other, and the fire stays with the body.
                KX_AI_System::SwitchAllGuidKnowledge(GetGuid(), dummy->GetGuid());
                if (dummy->IsBurning()) {
                    // The fire's timer, remaining time and instigator are read from the double
                    // before it is put out there, so the player goes on burning from the same
                    // point.
                    SetFireState(dummy->GetFireSpreadTimer(), dummy->GetBurnTimeLeft(), dummy->GetFireInstigator());
                    dummy->StopBeingOnFire(false);
                }
            }
            if (Tavik_Message* const teleport =
                    Tavik_Network::CreateMessage(KX_Msg_Teleport::kMessageID, KX_Msg_Teleport::kDataSize, GetClassification(), nullptr)) {
                KX_Msg_Teleport place;
                place.m_xEuler = request.m_xFirstEuler;
                place.m_xPosition = request.m_xFirstPosition;
                // Back in his body the player kneels where the double knelt.
                place.m_ucFlags = requested != DECOY_MODE_BODY ? 0x80 : 0;
                if (Tavik_MessageData::Write(place, *teleport)) {
                    teleport->m_uFlags |= Tavik_Message::kFlagReliable;
                    Send(teleport, GetGuid());
                } else {
                    // A message that could not be filled is never sent, so it has to be destroyed
                    // here.
                    Tavik_Network::DestroyMessage(teleport);
                }
            }
        }
    }
    // The first place belongs to the player and the second to the double. The entries hold
    // references into the request and are valid only during this call. Without a double the second
    // destination is kGuidNone and is skipped.
    const struct {
        const Tavik_Vector_3& m_xPosition;
        const Tavik_Vector_3& m_xEuler;
        uint32_t m_uDestination;
    } recipients[] = {
        {request.m_xFirstPosition, request.m_xFirstEuler, Tavik_Network::ROUTE_CLIENT_ENTITY},
        {request.m_xSecondPosition, request.m_xSecondEuler, dummy != nullptr ? dummy->GetGuid() : kGuidNone},
    };
    for (const auto& recipient : recipients) {
        if (recipient.m_uDestination == kGuidNone) {
            continue;
        }
        Tavik_Message* const message = Tavik_Network::CreateMessage(
            KX_Msg_DummyTolvo_Mode::kMessageID, KX_Msg_DummyTolvo_Mode::kDataSize, GetClassification(), nullptr);
        if (message == nullptr) {
            return;
        }
        KX_Msg_DummyTolvo_Mode mode;
        mode.m_uMode = requested;
        mode.m_xPosition = recipient.m_xPosition;
        mode.m_fYaw = recipient.m_xEuler.y;
        if (!Tavik_MessageData::Write(mode, *message)) {
            Tavik_Network::DestroyMessage(message);
            return;
        }
        message->m_uFlags |= Tavik_Message::kFlagReliable;
        Send(message, recipient.m_uDestination);
    }
}

// Builds the request a player would send to end the decoy and passes it to ProcessDummyTolvoMode,
// so that both ways of ending share the same steps.
void KX_ServerActor_Player::EndDecoy() {
    const KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo();
    if (dummy == nullptr) {
        return;
    }
    KX_Msg_HoloDecoyRequest end;
    end.m_uCode = DECOY_MODE_NONE;
    end.m_fRange = 0.0f;
    const Tavik_Vector_3 playerEuler = EulerOf(GetOrientation());
    const Tavik_Vector_3 dummyEuler = EulerOf(dummy->GetOrientation());
    // Here the places are crossed: with the hologram at A and the body at B, the first place
    // becomes B for the player and the second A for the double.
    if (dummy->GetState() == DECOY_MODE_BODY) {
        // The player returns to his body; the double goes where the hologram stood.
        end.m_xFirstPosition = dummy->GetPosition();
        end.m_xFirstEuler = dummyEuler;
        end.m_xSecondPosition = GetPosition();
        end.m_xSecondEuler = playerEuler;
    } else {
        // Nobody moves.
        end.m_xFirstPosition = GetPosition();
        end.m_xFirstEuler = playerEuler;
        end.m_xSecondPosition = dummy->GetPosition();
        end.m_xSecondEuler = dummyEuler;
    }
    ProcessDummyTolvoMode(end);
}

void KX_ServerActor_Player::UpdateDecoyFlicker() {
    if (m_fDecoyFlickerTime > 0.0f) {
        m_fDecoyFlickerTime -= Tavik_Timers::s_fGameTime;
        if (m_fDecoyFlickerTime <= 0.0f) {
            // Reset before EndDecoy, so that the fade counts as finished and a later
            // StartDecoyFlicker is accepted.
            m_fDecoyFlickerTime = 0.0f;
            EndDecoy();
        }
    }
    // Fetched after the countdown, which may just have ended the decoy. The mode test keeps an
    // ended decoy from being ended again, and distances are compared squared to spare a root: a
    // range of 20 is tested as 400.
    const KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo();
    if (dummy != nullptr && dummy->GetState() != DECOY_MODE_NONE &&
        dummy->GetPosition().SqdDistanceTo(GetPosition()) > m_fDecoyRange * m_fDecoyRange) {
        EndDecoy();
    }
}

void KX_ServerActor_Player::StartDecoyFlicker() {
    // A second request within the fade starts no second countdown.
    if (m_fDecoyFlickerTime > 0.0f) {
        return;
    }
    m_fDecoyFlickerTime = s_fHoloDecoyFadeOutTime;
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageDecoyEnd, 0, GetClassification(), nullptr)) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
        Send(message, Tavik_Network::ROUTE_MACHINE_OF_PLAYER);
    }
    const KX_ServerActor_DummyTolvo* const dummy = GetDummyTolvo();
    if (dummy == nullptr) {
        return;
    }
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageDecoyEnd, 0, dummy->GetClassification(), nullptr)) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
        // This copy goes out in the double's name, so source and destination are set by hand and
        // it bypasses the player's own Send.
        message->m_uSource = dummy->GetGuid();
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        Tavik_Network::Send(message, true, true);
    }
}

// Walks from the nearest waypoint along random links until one has no object near it. False leaves
// both arguments untouched. True does not promise a free place: after kMaxWaypointWander steps, or
// at a dead end, the waypoint reached is returned as it is.
bool KX_ServerActor_Player::GetFreeWaypointNearPosition(Tavik_Vector_3& position, Tavik_Euler_3& angles) {
    Tavik_AI_Navigation_Handler& navigation = Tavik_AI_Navigation_System::s_xHandler;
    uint16_t current = navigation.FindWaypointNearestTo(position, kWaypointSearchFlags);
    const Tavik_AI_NavVertex* waypoint = navigation.GetWaypoint(current);
    if (waypoint == nullptr) {
        return false;
    }
    uint16_t previous = Tavik_AI_Navigation_Handler::NO_WAYPOINT;
    for (uint32_t step = 0; step < kMaxWaypointWander; ++step) {
        bool free = true;
        for (Tavik_Hashed_List_It<KX_ServerEntity_PhysicalObject> it(KX_ServerEntity_PhysicalObject::s_xList, false);
             !it.Done() && free; it.Next(false)) {
            const KX_ServerEntity_PhysicalObject* const object = it.GetCurrent();
            // Compares squared distance, so an object 0.8 away (0.64) occupies the waypoint and
            // one exactly 1 away does not. The first occupant ends the loop.
            free = object == nullptr || (object->GetPosition() - waypoint->m_xPosition).LengthSquared() >= 1.0f;
        }
        const uint32_t links = waypoint->m_ucNumConnections;
        // Besides stopping at a free place, this ensures that PickOnwardLink gets at least one
        // link and a valid array.
        if (free || links == 0 || waypoint->m_pxConnections == nullptr) {
            break;
        }
        const uint16_t next = PickOnwardLink(*waypoint, previous);
        const Tavik_AI_NavVertex* const linked = navigation.GetWaypoint(next);
        if (linked == nullptr) {
            break;
        }
        // The old waypoint must be saved before current is overwritten, since the next draw uses
        // it to avoid turning straight back.
        previous = current;
        current = next;
        waypoint = linked;
    }
    position = waypoint->m_xPosition;
    // Only the yaw survives, so whoever is placed here stands upright.
    angles = Tavik_Euler_3(0.0f, angles.y, 0.0f);
    return true;
}

// ---- Rifle and chips ------------------------------------------------------------------------------------

void KX_ServerActor_Player::PlantDodezaAtPosition(const Tavik_Vector_3& spot, float yaw) {
    KX_ServerEntity_BiochipPlacementVolume* const volume =
        KX_ServerEntity_BiochipPlacementVolume::s_xList.FindObject(m_uDodezaVolumeGUID, false);
    if (volume == nullptr) {
        return;
    }
    Tavik_Matrix_3x3 turned;
    turned.FromEuler(Tavik_Euler_3(0.0f, yaw, 0.0f));
    volume->SetPosition(spot);
    volume->SetOrientation(turned);
    Tavik_Vector_3 direction = spot - GetPosition();
    const float length = direction.Length();
    // If the player stands exactly on the spot the direction stays zero, which avoids a division
    // by zero.
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
    }
    Tavik_Matrix_3x3 facing;
    Tavik_Maths::OrientationFromDirection(facing, direction);
    Tavik_Euler_3 angles;
    angles.FromMatrix(facing);
    // The use box reaches from 2 around the rifle down to half a metre below the player's feet (y is down).
    const Tavik_Bounding_Box box(spot.x - kPlantBoxHalfSize, spot.x + kPlantBoxHalfSize, spot.y - kPlantBoxHalfSize,
                                 GetPosition().y + kPlantBoxBelowFeet, spot.z - kPlantBoxHalfSize,
                                 spot.z + kPlantBoxHalfSize);
    Tavik_Quat rotation;
    rotation.FromMatrix(facing);
    volume->SetUsePosition(GetPosition());
    volume->SetUseVolume(Tavik_OrientedVolume(box, rotation));
    volume->SetUseOrientY(angles.y);
    volume->SetUsableActive(true);
    // Comes after all the setters, so that the message can carry the new place and use box.
    volume->MakeCreateMessage(kGuidNone);
}

// Keeps no state of its own: the chip number is only passed on to the client side of this player.
void KX_ServerActor_Player::FryChip(uint32_t chip) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageChipsFried, 4, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    writer << chip;
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}
