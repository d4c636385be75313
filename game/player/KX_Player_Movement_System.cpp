/*
 * Drives the player's contextual moves from frame to frame. Update advances the active move, which
 * may return itself, a follow-up or null; once there is none, the registered moves are asked in
 * order and the first willing one is started. TakeOutputs copies the running move's position,
 * velocity and orientation into the system and passes its property bits on to the weapon and the
 * player. The placement queries test collision boxes in a world where y grows downwards, so going
 * up means subtracting. The remembered cover positions are stored once and given up when restored,
 * reset or, for the peek start, when hugging ends.
 */
#include "game/player/KX_Player_Movement_System.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Game_Core.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr int32_t kStandingBox = 2;
constexpr int32_t kCrouchedBox = 3;
constexpr int32_t kLevelComplete = 1;
constexpr float kFloorProbeRaise = 0.5f;
constexpr float kWallNudge = 0.05f;
constexpr float kRaiseStep = 0.01f;
constexpr uint32_t kLogFlags = 0x1;
constexpr uint32_t kMaxLoggedName = 32;

// The log names every move as it starts.
void LogMoveStart(const KX_Player_Move* move, uint32_t playerGuid) {
    // Zero-filled, and the loop writes at most 31 characters, so the name stays terminated even
    // when it is cut.
    char16_t name[kMaxLoggedName] = {};
    const char* const source = move->GetName() != nullptr ? move->GetName() : "";
    for (uint32_t index = 0; index + 1 < kMaxLoggedName && source[index] != '\0'; ++index) {
        // Going through unsigned char keeps bytes above 127 from being sign-extended into other
        // UTF-16 values.
        name[index] = static_cast<char16_t>(static_cast<unsigned char>(source[index]));
    }
    KX_Connection::Log(kLogFlags, u"Player %u starts the move %s", playerGuid, name);
}

// "tolvo_skirmer": the player character's skin, whose root motion the end-position query reads.
const char* const kPlayerSkinName = "tolvo_skirmer";

}  // namespace

KX_Player_Movement_System::KX_Player_Movement_System(KX_ClientActor_Player* player) : m_pxPlayer(player) {
    // If this allocation fails the system still works; GetAnimEndPosition then answers the start
    // position.
    m_pxAnimation = new (std::nothrow) Tavik_Animation(kPlayerSkinName);
}

KX_Player_Movement_System::~KX_Player_Movement_System() {
    m_pxActiveMove = nullptr;
    // Freed through the list of owned moves alone: registered moves are in it too, so walking both
    // lists would delete them twice.
    for (uint32_t index = 0; index < m_uNumMoves; ++index) {
        delete m_apxMoves[index];
    }
    delete m_pxAnimation;
}

bool KX_Player_Movement_System::Own(KX_Player_Move* move) {
    if (move == nullptr) {
        return false;
    }
    if (m_uNumMoves >= kMaxMoves) {
        // A refused move is freed here, so the caller must not touch its pointer after a false
        // result.
        delete move;
        return false;
    }
    m_apxMoves[m_uNumMoves++] = move;
    return true;
}

bool KX_Player_Movement_System::AddMove(KX_Player_Move* move) {
    if (!Own(move)) {
        return false;
    }
    // Needs no bounds check of its own: a move is registered only after it was owned, so this
    // count cannot pass m_uNumMoves, which Own limits to kMaxMoves.
    m_apxRegistered[m_uNumRegistered++] = move;
    return true;
}

bool KX_Player_Movement_System::AddFollowUpMove(KX_Player_Move* move) { return Own(move); }

KX_Player_Move* KX_Player_Movement_System::GetRegisteredMove(uint32_t index) const {
    return index < m_uNumRegistered ? m_apxRegistered[index] : nullptr;
}

KX_Player_Move* KX_Player_Movement_System::FindMove(const char* name) const {
    for (uint32_t index = 0; index < m_uNumMoves; ++index) {
        // With duplicate names the move added first is found.
        if (name != nullptr && std::strcmp(m_apxMoves[index]->GetName(), name) == 0) {
            return m_apxMoves[index];
        }
    }
    return nullptr;
}

// Runs when a move starts and on each frame it stays active, so property bits flipped by
// ToggleRunningMoveFlags in between reach the weapon and the player at the next call.
void KX_Player_Movement_System::TakeOutputs(KX_Player_Move* move) {
    move->GetPosition(m_xMovementPosition);
    move->GetVelocity(m_xMovementVelocity);
    move->GetOrient(m_xMovementOrientation);
    if (KX_Weapon* const weapon = m_pxPlayer->GetWeapon()) {
        weapon->SetDisabled(move->HasProperty(KX_Player_Move::kDisablesWeapon));
    }
    m_pxPlayer->SetIgnoreDynamics(move->HasProperty(KX_Player_Move::kIgnoresDynamics));
    m_pxPlayer->SetIgnoreGravity(move->HasProperty(KX_Player_Move::kIgnoresGravity));
}

void KX_Player_Movement_System::Update() {
    KX_ClientActor_Player* const player = m_pxPlayer;
    if (player == nullptr) {
        return;
    }
    // Gravity is on by default each frame; TakeOutputs switches it off again if the running move
    // ignores it.
    player->SetIgnoreGravity(false);
    KX_Player_Move* const previous = m_pxActiveMove;
    // Read before the move's Update, because afterwards the active move may be a different one or
    // null.
    const bool previousDisabledWeapon = previous != nullptr && previous->HasProperty(KX_Player_Move::kDisablesWeapon);
    // A peek start is of use only while the player is in cover; dropping it lets the next peek
    // store a fresh one.
    if (m_bPeekStartStored && !player->IsHugging()) {
        m_bPeekStartStored = false;
    }
    if (m_fBlindFireTimer > 0.0f) {
        m_fBlindFireTimer -= Tavik_Timers::GetGameTimeSlice();
        // Clamped so that the timer ends at exactly zero: 0.01 left with a slice of 0.03 gives 0,
        // not -0.02.
        if (m_fBlindFireTimer < 0.0f) {
            m_fBlindFireTimer = 0.0f;
        }
    }

    if (m_pxActiveMove != nullptr) {
        // A follow-up returned here becomes the active move without passing through ShouldStart or
        // the polling below; the start is only logged.
        m_pxActiveMove = m_pxActiveMove->Update();
        if (m_pxActiveMove != nullptr) {
            if (m_pxActiveMove != previous) {
                LogMoveStart(m_pxActiveMove, player->GetGuid());
            }
            TakeOutputs(m_pxActiveMove);
            return;
        }
    }

    // No move now: one that ended this frame hands the weapon back only if it took it.
    if (previousDisabledWeapon && player->GetWeapon() != nullptr) {
        player->GetWeapon()->SetDisabled(false);
    }
    // The move may have carried the player elsewhere, so the walls are detected anew before the
    // registered moves are asked.
    if (previous != nullptr) {
        player->DetectWalls(nullptr);
    }

    // These states block only the start of a new move; one already running was updated above.
    if (KX_Game_Core::s_bGamePaused || KX_Game_Core::s_eLevelStatus == kLevelComplete ||
        (player->GetHUD() != nullptr && player->GetHUD()->IsBiochipMenuActive())) {
        return;
    }
    // Registration order is priority. Only one move is tried per frame: if the first willing one
    // fails to start, it is aborted and the later ones wait for the next frame.
    for (uint32_t index = 0; index < m_uNumRegistered; ++index) {
        KX_Player_Move* const move = m_apxRegistered[index];
        if (!move->ShouldStart()) {
            continue;
        }
        // Set before Start, so that code asking the system for its current move during Start
        // already sees this one.
        m_pxActiveMove = move;
        if (move->Start()) {
            LogMoveStart(move, player->GetGuid());
            TakeOutputs(move);
        } else {
            move->Abort();
            m_pxActiveMove = nullptr;
        }
        return;
    }
}

void KX_Player_Movement_System::Reset() {
    KX_ClientActor_Player* const player = m_pxPlayer;
    if (m_pxActiveMove != nullptr) {
        // The move gets neither Finish nor Abort here, so what it holds is released by hand: the
        // weapon and a pending use request with its selected object.
        if (player != nullptr && m_pxActiveMove->HasProperty(KX_Player_Move::kDisablesWeapon) &&
            player->GetWeapon() != nullptr) {
            player->GetWeapon()->SetDisabled(false);
        }
        if (player != nullptr && player->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested)) {
            player->m_uSelectedUsableGUID = KX_ClientActor_Player::kGuidNone;
            player->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, false);
        }
        m_pxActiveMove = nullptr;
    }
    if (player != nullptr) {
        player->SetIgnoreDynamics(false);
        player->SetIgnoreGravity(false);
    }
    m_xPeekStartPosition = Tavik_Vector_3();
    m_xPeekStartOrientation = Tavik_Matrix_3x3();
    m_bPeekStartStored = false;
    m_xHuggingAbortPosition = Tavik_Vector_3();
    m_bHuggingAbortStored = false;
}

void KX_Player_Movement_System::HandlePlayerDeath() {
    if (m_pxActiveMove != nullptr) {
        m_pxActiveMove->Abort();
    }
}

bool KX_Player_Movement_System::MoveAllowsPosing() const {
    // Without a move nothing restricts posing, whereas IsPositionBased answers false in that case.
    return m_pxActiveMove == nullptr || m_pxActiveMove->HasProperty(KX_Player_Move::kAllowsPosing);
}

bool KX_Player_Movement_System::IsPositionBased() const {
    return m_pxActiveMove != nullptr && !m_pxActiveMove->HasProperty(KX_Player_Move::kVelocityDriven);
}

uint16_t KX_Player_Movement_System::GetRunningMoveFlags() const {
    return m_pxActiveMove != nullptr ? m_pxActiveMove->GetProperties() : 0;
}

void KX_Player_Movement_System::ToggleRunningMoveFlags(uint16_t bits) {
    if (m_pxActiveMove != nullptr) {
        // An exclusive or: flipping the same bits twice restores the word. The change is made in
        // the move object itself, not in a copy.
        m_pxActiveMove->SetProperties(static_cast<uint16_t>(m_pxActiveMove->GetProperties() ^ bits));
    }
}

uint8_t KX_Player_Movement_System::GetMotionHold() const {
    return m_pxActiveMove != nullptr && m_pxActiveMove->OverrideAnimation() ? 1 : 0;
}

// ---- Placement -------------------------------------------------------------------------------------------

void KX_Player_Movement_System::FixPlayerPosition(const Tavik_Vector_3& place) const {
    KX_ClientActor_Player* const player = m_pxPlayer;
    if (player == nullptr) {
        return;
    }
    // The probe starts half a unit above the place and is half a unit long, so it finds floor
    // between there and the place but none below it.
    Tavik_Vector_3 probeStart = place;
    probeStart.y -= kFloorProbeRaise;
    Tavik_LOS_InputData probe;
    probe.Initialise(probeStart, Tavik_Vector_3(0.0f, 1.0f, 0.0f), player->GetGuid(), kFloorProbeRaise);

    Tavik_Vector_3 candidate = place;
    player->SetPosition(candidate);
    const Tavik_Dynamic_Object* const body = player->GetClientBody();
    const Tavik_Collision_Object* const box = body != nullptr ? body->GetCollisionObject() : nullptr;
    if (box == nullptr) {
        return;  // nothing to collide: the place is free
    }
    const int32_t handle = player->GetDynamicObjectHandle();
    bool firstTry = true;
    bool floorTested = false;
    // Each failed test shifts the candidate. Near a wall it first moves 0.05 along the wall normal
    // and is tested again; after that the floor is probed once, and later tries rise by 0.01,
    // still with the wall nudge while the wall is near. When the tries run out, the player stays
    // at the last candidate even if it collides.
    uint32_t tries = kFixTries;
    while (tries > 0 && !Tavik_Dynamics_System::CanPlaceBoxAt(candidate, *box, handle)) {
        if (player->GetWallDistance() < kNearWall) {
            candidate += player->GetWallNormal() * kWallNudge;
            if (firstTry) {
                firstTry = false;
                player->SetPosition(candidate);
                --tries;
                continue;
            }
        }
        firstTry = false;
        if (!floorTested) {
            floorTested = true;
            const Tavik_LOS_OutputData* const hit = player->LOSTestAgainstEnvironment(&probe);
            if (hit != nullptr && hit->m_bHitEnvironment) {
                // With the place at y 3.0 the probe starts at 2.5; a hit at distance 0.3 puts the
                // candidate at 2.8, which is 0.2 above the place. Only y changes, so an earlier
                // wall nudge is kept.
                candidate.y = probeStart.y + hit->m_fDistance;
            }
        } else {
            candidate.y -= kRaiseStep;
        }
        player->SetPosition(candidate);
        --tries;
    }
}

bool KX_Player_Movement_System::CanPlayerStandAtPosition(const Tavik_Vector_3& place, bool* crouchOnly,
                                                         Tavik_Vector_3* output) const {
    const KX_ClientActor_Player* const player = m_pxPlayer;
    if (player == nullptr) {
        return false;
    }
    const int32_t handle = player->GetDynamicObjectHandle();
    const uint32_t guid = player->GetGuid();
    Tavik_Vector_3 candidate = place;
    // The standing box is tried at all heights before the crouched one, so standing 0.19 higher
    // wins over crouching at the place itself.
    for (const int32_t kind : {kStandingBox, kCrouchedBox}) {
        const Tavik_Collision_Object* const box = Tavik_Dynamic_Extents::GetCollisionObject(kind, 0, guid);
        for (uint32_t step = 0; step < kStandCandidates; ++step) {
            candidate = place;
            // Counted from the place each time, so rounding does not add up: step 5 lies 0.05
            // above it.
            candidate.y -= kStandStep * static_cast<float>(step);
            // A missing box counts as fitting.
            if (box == nullptr || Tavik_Dynamics_System::CanPlaceBoxAt(candidate, *box, handle)) {
                // Only ever set to true, so the caller must clear it beforehand to tell the two
                // cases apart.
                if (kind == kCrouchedBox && crouchOnly != nullptr) {
                    *crouchOnly = true;
                }
                if (output != nullptr) {
                    *output = candidate;
                }
                return true;
            }
        }
    }
    // On failure this is the highest crouched candidate, 0.19 above the place, and not a usable
    // position.
    if (output != nullptr) {
        *output = candidate;
    }
    return false;
}

void KX_Player_Movement_System::GetAnimEndPosition(Tavik_Vector_3& out, uint32_t slot, const Tavik_Vector_3& start,
                                                   const Tavik_Matrix_3x3& orientation, float time) const {
    // Written first, so that each early return below leaves the start position as the answer.
    out = start;
    const KX_ClientActor_Player* const player = m_pxPlayer;
    const Tavik_AnimTable* const table = player != nullptr ? player->GetAnimTable() : nullptr;
    if (table == nullptr || m_pxAnimation == nullptr) {
        return;
    }
    const uint32_t hash = table->GetEntry(player->GetAnimState(), slot, 0);
    // Neither value names a clip: the table has no animation for this slot in the player's current
    // state.
    if (hash == 0 || hash == Tavik_AnimTable::OUTSIDE_ENTRY) {
        return;
    }
    const Tavik_Hierarchy_Anim* const clip = Tavik_Animation_System::s_xHandler.GetAnimationByHash(hash);
    Tavik_Vector_3 offset;
    if (clip != nullptr && clip->GetMovementOffset(m_pxAnimation->GetSkin(), time, &offset, nullptr)) {
        // The clip's offset is in the character's own frame, so it is turned by the start
        // orientation before it is added.
        out = start + orientation * offset;
    }
}

// ---- Remembered positions --------------------------------------------------------------------------------

void KX_Player_Movement_System::SetPeekStartPosAndOrient(const Tavik_Vector_3& position,
                                                         const Tavik_Matrix_3x3& orientation) {
    // Later calls are ignored until the stored start is restored or dropped, so a chain of peek
    // moves can each call this and still return to where the first began.
    if (m_bPeekStartStored) {
        return;
    }
    m_xPeekStartPosition = position;
    m_xPeekStartOrientation = orientation;
    m_bPeekStartStored = true;
}

void KX_Player_Movement_System::RestorePeekStartPosAndOrient() {
    if (!m_bPeekStartStored) {
        return;
    }
    if (m_pxPlayer != nullptr) {
        // Goes through the placement search instead of setting the position directly, since
        // something may have moved into the spot meanwhile.
        FixPlayerPosition(m_xPeekStartPosition);
        m_pxPlayer->ResetAnimOrientation(m_xPeekStartOrientation, 0.0f);
    }
    // Cleared even without a player, so that the next peek can store its own start.
    m_bPeekStartStored = false;
}

void KX_Player_Movement_System::SetHuggingAbortPos(const Tavik_Vector_3& place) {
    // As with the peek start, the first stored position holds until it is restored or the system
    // is reset; the end of hugging does not clear this one in Update.
    if (m_bHuggingAbortStored) {
        return;
    }
    m_xHuggingAbortPosition = place;
    m_bHuggingAbortStored = true;
}

void KX_Player_Movement_System::RestoreHuggingAbortPos() {
    if (!m_bHuggingAbortStored) {
        return;
    }
    // Restores the position alone; no orientation is kept for an aborted hug.
    FixPlayerPosition(m_xHuggingAbortPosition);
    m_bHuggingAbortStored = false;
}
