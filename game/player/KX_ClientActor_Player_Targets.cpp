// The local player's three choices of every update: the usable object the use button would work on, the
// kill-move victim with where to stand and how to face, and the melee target. Each scans registries of
// client entities and stores a GUID (999 for none); nothing here sends a message.
#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ClientEntity_PhysicalObject> KX_ClientActor_Player::s_xKillMoveTargetList(4);

namespace {

// A hostile this close (squared) keeps every usable object from being offered.
constexpr float kHostileNearbySqd = 4.0f;
constexpr int32_t kLowestUsePriority = -2147483647;

// Squared, so 2.5 and 3 units. An object between the two is still put through the tests but cannot
// win, since the best distance starts at 6.25.
constexpr float kKillMoveBestSqd = 6.25f;
constexpr float kKillMoveFarthestSqd = 9.0f;
constexpr float kAcrossCoverWallRange = 2.5f;
constexpr float kAcrossCoverProbeRaise = 0.5f;
constexpr float kAcrossCoverProbeClearance = 0.2f;
constexpr float kAcrossCoverProbeLength = 0.3f;
constexpr float kSameWallNormalSqd = 0.1f;
// The cosine of 135 degrees: the victim has to lie within 45 degrees of straight behind the wall
// point.
constexpr float kAcrossWallDot = -0.707f;
constexpr float kAcrossCoverHighestWall = 1.5f;
constexpr float kAcrossCoverFarthestFromWall = 3.0f;
constexpr float kAcrossCoverHeightDifference = 0.4f;

constexpr uint16_t kClassificationNPC = 0x8001;
constexpr uint16_t kClassificationPillBox = 0x8028;
constexpr uint32_t kCharacterTypeWithoutKillMoves = 25;

constexpr uint32_t kMeleeAttackAnim = 79;
constexpr float kMeleeReach = 2.0f;
constexpr float kMeleeHeightDifference = 1.0f;

enum KillMoveKind : uint32_t {
    KILL_MOVE_ORDINARY = 0,
    KILL_MOVE_PISTOL = 1,
    KILL_MOVE_ACROSS_COVER = 2,
    KILL_MOVE_PILL_BOX = 3,
    KILL_MOVE_SPECIAL_VICTIM = 5,
    KILL_MOVE_NONE_FOR_VICTIM = 7,
};

Tavik_Vector_3 Horizontal(Tavik_Vector_3 vector) {
    vector.y = 0.0f;
    return vector;
}

// The local player's place in the multiplayer score table (sorted by player id); -1 without one.
int32_t ScoreIndexOf(uint32_t guid) {
    const uint32_t players = KX_MP_Scoring::GetNumberOfPlayers();
    if (players == 0) {
        return -1;
    }
    // The table has to be in id order for the found index to be the one CanBeKillMovedBy takes;
    // the sort reorders the shared score table.
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_ID);
    for (uint32_t index = 0; index < players; ++index) {
        const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(index);
        if (info != nullptr && info->m_uPlayerId == guid) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

}  // namespace

// While a use is under way the selection stays as it is, because the animation events still send
// messages to m_uSelectedUsableGUID. Otherwise it is cleared first, so the early returns below
// leave kGuidNone.
void KX_ClientActor_Player::UpdateUsableObjects() {
    if (TestPlayerFlag(kFlagUseRequested)) {
        return;
    }
    m_uSelectedUsableGUID = kGuidNone;
    if (IsHoloDecoy() || m_ePlayerState == KX_PLAYER_STATE_PLANTING_DODEZA) {
        return;
    }

    const uint32_t guid = GetGuid();
    const Tavik_Vector_3 position = GetCurrentPosition();
    for (Tavik_Hashed_List_It<KX_ClientEntity_Actor> it(KX_ClientEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ClientEntity_Actor* const actor = it.GetCurrent();
        if (actor->GetHealth() <= 0.0f || !actor->IsActive() || !actor->IsHostile(guid)) {
            continue;
        }
        if (position.SqdDistanceTo(actor->GetCurrentPosition()) < kHostileNearbySqd) {
            return;
        }
    }

    int32_t bestPriority = kLowestUsePriority;
    // With priorities 5, 9, 9 and 3 in list order, the selection goes from the first to the second
    // to the third object and stays there.
    for (Tavik_Hashed_List_It<KX_ClientEntity_UsableObject> it(KX_ClientEntity_UsableObject::s_xList, false);
         !it.Done(); it.Next(false)) {
        const KX_ClientEntity_UsableObject* const usable = it.GetCurrent();
        if (!usable->CanUse(guid)) {
            continue;
        }
        // Greater or equal: of equal priorities the one met last wins.
        const int32_t priority = usable->GetUsePriority(guid);
        if (priority >= bestPriority) {
            bestPriority = priority;
            m_uSelectedUsableGUID = usable->GetGuid();
        }
    }
}

// Looks for the nearest object whose kill position is in reach, then names the kind of move.
// Without a victim just the GUID says so: position, orientation and kind keep earlier values, so a
// reader has to test m_uKillMoveTargetGUID first.
void KX_ClientActor_Player::UpdateKillMoveVictims() {
    m_uKillMoveTargetGUID = kGuidNone;
    if (m_ePlayerState != KX_PLAYER_STATE_NORMAL) {
        return;
    }

    const uint32_t guid = GetGuid();
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Vector_3 forward = m_xPlayerOrientation.GetColumn(2);
    const int32_t scoreIndex = ScoreIndexOf(guid);
    const WallData& wall = GetWallData();
    const bool wallNearby = wall.m_fDistance < kAcrossCoverWallRange;

    KX_ClientEntity_PhysicalObject* victim = nullptr;
    bool victimAcrossCover = false;
    float bestSqd = kKillMoveBestSqd;

    for (Tavik_Hashed_List_It<KX_ClientEntity_PhysicalObject> it(s_xKillMoveTargetList, false); !it.Done();
         it.Next(false)) {
        KX_ClientEntity_PhysicalObject* const object = it.GetCurrent();
        // The player's own body is never its victim (it would stand exactly where it must stand).
        if (object->GetGuid() == guid || object->IsKillMoveParticipant()) {
            continue;
        }
        if (scoreIndex != -1 && !object->CanBeKillMovedBy(static_cast<uint32_t>(scoreIndex))) {
            continue;
        }
        Tavik_Vector_3 killPosition;
        Tavik_Matrix_3x3 killOrientation;
        // The object tells where the killer has to stand and how to face. offset runs from the
        // player to that spot, not to the object itself, and the distance limits apply to it.
        object->GetKillMovePositionAndOrientation(killPosition, killOrientation);
        const Tavik_Vector_3 offset = killPosition - position;
        const float offsetSqd = offset.LengthSquared();
        if (offsetSqd > kKillMoveFarthestSqd) {
            continue;
        }

        bool acrossCover = false;
        if (wallNearby) {
            const Tavik_Vector_3 objectPosition = object->GetCurrentPosition();
            const Tavik_Vector_3 fromWall = objectPosition - wall.m_xPoint;
            // Negative when the object is on the far side, as the normal points out of the wall.
            // For an object 1.2 behind it, the probe is shifted 0.2 + 1.2 = 1.4 along the normal,
            // starts 0.2 in front of the surface and, being 0.3 long, ends 0.1 behind it.
            const float alongNormal = fromWall.Dot(wall.m_xNormal);
            const float distanceFromWall = std::fabs(alongNormal);

            // The same wall must stand between: probe it from the player's side, level with the victim.
            Tavik_Vector_3 probeStart = objectPosition + wall.m_xNormal * (kAcrossCoverProbeClearance + distanceFromWall);
            probeStart.y -= kAcrossCoverProbeRaise;
            Tavik_LOS_InputData probe;
            probe.Initialise(probeStart, -wall.m_xNormal, guid, kAcrossCoverProbeLength);
            const Tavik_LOS_OutputData* const hit = LOSTestAgainstEnvironment(&probe);
            bool sameWall = hit != nullptr && hit->m_bHitEnvironment &&
                            hit->m_xNormal.SqdDistanceTo(wall.m_xNormal) < kSameWallNormalSqd;
            if (sameWall) {
                // Measured in the world's horizontal plane, where the normal lies.
                const Tavik_Vector_3 across = Horizontal(fromWall).Normalised();
                // Seen from the wall point, a victim 1 behind and 0.5 to the side gives -0.89 and
                // passes; 1 behind and 1.5 to the side gives -0.55 and fails. A failed test leaves
                // the object an ordinary candidate.
                sameWall = across.Dot(wall.m_xNormal) < kAcrossWallDot;
            }
            if (sameWall) {
                // With the same wall in between, a broken limit drops the object altogether; it is
                // not tried as an ordinary victim, because the move would lead through the wall.
                if (wall.m_fHeight > kAcrossCoverHighestWall || distanceFromWall > kAcrossCoverFarthestFromWall ||
                    wall.m_fMantleHeight > 0.0f || std::fabs(offset.y) > kAcrossCoverHeightDifference ||
                    object->GetClassification() == kClassificationPillBox) {
                    continue;
                }
                acrossCover = true;
                // For a move over cover the player is placed one unit past the wall point on the
                // victim's side, facing away from the wall. offsetSqd keeps the distance to the
                // object's own kill position, so both sorts of candidate are ranked by one
                // measure.
                killPosition = wall.m_xPoint - wall.m_xNormal;
                Tavik_Maths::OrientationFromDirection(killOrientation, -wall.m_xNormal);
            }
        }
        if (!acrossCover) {
            if (!IsHugging() && offset.Dot(forward) < 0.0f) {
                continue;
            }
            // The player has to come up from behind the spot, in the direction to be faced: for a
            // spot facing +z, a player at z = -1 from it gives +1 and stays, one at z = +1 gives
            // -1 and is dropped.
            if (offset.Dot(killOrientation.GetColumn(2)) < 0.0f) {
                continue;
            }
        }
        // The members are overwritten at each nearer candidate, so after the loop they belong to
        // the victim. A tie keeps the earlier one.
        if (offsetSqd < bestSqd) {
            bestSqd = offsetSqd;
            victim = object;
            victimAcrossCover = acrossCover;
            m_xKillMovePosition = killPosition;
            m_xKillMoveOrientation = killOrientation;
        }
    }

    if (victim == nullptr) {
        return;
    }
    m_uKillMoveTargetGUID = victim->GetGuid();
    const KX_Weapon* const weapon = GetWeapon();
    uint32_t kind = weapon != nullptr && weapon->GetType() == KX_WEAPON_PISTOL ? KILL_MOVE_PISTOL : KILL_MOVE_ORDINARY;
    if (victimAcrossCover) {
        kind = KILL_MOVE_ACROSS_COVER;
    } else if (victim->GetClassification() == kClassificationPillBox) {
        kind = KILL_MOVE_PILL_BOX;
    }
    if (victim->GetClassification() == kClassificationNPC) {
        const KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(m_uKillMoveTargetGUID);
        if (actor != nullptr && actor->GetCharacterType() == kCharacterTypeWithoutKillMoves) {
            if (kind == KILL_MOVE_ORDINARY || kind == KILL_MOVE_PISTOL) {
                kind = KILL_MOVE_SPECIAL_VICTIM;
            } else {
                // Reached only for an across-cover victim, since a pill box has another
                // classification than the one tested here. The GUID is cleared again, but the kind
                // is still stored.
                kind = KILL_MOVE_NONE_FOR_VICTIM;
                m_uKillMoveTargetGUID = kGuidNone;
            }
        }
    }
    m_uKillMoveKind = kind;
}

// Takes the first candidate in list order that passes, not the nearest. While the melee animation
// runs the target is kept, since DoMeleeBlow needs it at the moment of the blow.
void KX_ClientActor_Player::UpdateMeleeAttackTarget() {
    if (GetPrimaryAnim() == kMeleeAttackAnim) {
        return;
    }
    m_uMeleeTargetGUID = kGuidNone;
    if (m_ePlayerState == KX_PLAYER_STATE_SNIPING) {
        return;
    }

    const uint32_t guid = GetGuid();
    Tavik_Vector_3 forward = Horizontal(m_xPlayerOrientation.GetColumn(2));
    forward.Normalise();
    Tavik_Vector_3 source;
    // The same point from which DoMeleeBlow strikes, so the sight test and the blow start alike.
    GetAutoTargetPosition(source, 0);
    const Tavik_Vector_3 position = GetCurrentPosition();

    for (Tavik_Hashed_List_It<KX_ClientEntity_HittableObject> it(KX_Weapon::s_xAutoAimTargetList, false); !it.Done();
         it.Next(false)) {
        KX_ClientEntity_HittableObject* const candidate = it.GetCurrent();
        const uint32_t candidateGuid = candidate->GetGuid();
        if (candidateGuid == guid) {
            continue;
        }
        if (!candidate->IsCurrentlySuitableForAutoaim(0) || !candidate->IsCurrentlySuitableForMelee(guid)) {
            continue;
        }
        const KX_ClientEntity_PhysicalObject* const physical =
            KX_ClientEntity_PhysicalObject::s_xList.FindObject(candidateGuid);
        // A candidate without an entry in the physical object list passes this test; a participant
        // in a kill move is left out.
        if (physical != nullptr && physical->IsKillMoveParticipant()) {
            continue;
        }
        Tavik_Vector_3 target;
        candidate->GetAutoTargetPosition(target, 0);
        const Tavik_Vector_3 offset = target - source;
        const Tavik_Vector_3 flatOffset = Horizontal(offset);
        // Reach is measured flat and height apart: the aim points give the first, the current
        // positions the second. A target straight above or below has a dot product of 0 and is
        // refused like one behind.
        const float reach = flatOffset.Length();
        if (reach >= kMeleeReach ||
            std::fabs(candidate->GetCurrentPosition().y - position.y) >= kMeleeHeightDifference ||
            flatOffset.Dot(forward) <= 0.0f) {
            continue;
        }
        if (!candidate->IsHostile(guid)) {
            continue;
        }
        // The ray runs along the unit offset for the offset's whole length, so that it reaches the
        // target's aim point (a ray's distances count in units of its direction). Only something in
        // between blocks the blow: the target's own body at the end of the ray does not.
        const float length = offset.Length();
        Tavik_LOS_InputData sight;
        sight.Initialise(source, offset.Normalised(), guid, length, true);
        const Tavik_LOS_OutputData* const hit = LOSTestAgainstEverything(&sight);
        const bool blocked =
            hit != nullptr && (hit->m_bHitEnvironment || (hit->m_uEntityGUID != 0 && hit->m_uEntityGUID != candidateGuid));
        if (blocked) {
            continue;
        }
        m_uMeleeTargetGUID = candidateGuid;
        return;
    }
}
