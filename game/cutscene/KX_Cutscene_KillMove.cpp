/*
 * Stages a kill between a player and a victim, filmed from camera places picked at run time.
 * TryAndPlay checks the kill's type, the attacker's room and the view for each shot, then sends
 * the chosen indices to the attacker's client. There Initialise ties the scene's actors to the
 * real participants, puts the chosen places into the camera's tracks and sets the frame by which
 * Update moves the scene into the world. The indices point into one flat candidate array, so both
 * ends must have loaded the same scene data.
 */
#include "game/cutscene/KX_Cutscene_KillMove.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FlatImageCursor.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_MemoryManagement_System.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_StringUtil.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_Chunk_FieldCursor.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_NameIDs.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "game/cutscene/KX_Msg_KillMove_Play.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Tolvo.h"

namespace {
namespace KX_Cutscene_KillMove_scope {

// Compared with strcmp, so case counts. A scene without a hierarchy actor of this name skips the
// placement test in TryAndPlay and gets no attacker linked in Initialise.
constexpr const char* kAttackerName = "player";
// Poses the bones without drawing anything.
constexpr uint32_t kRenderAlwaysUpdateBones = 0x01000000u;
constexpr uint32_t kRenderBonesOnly = 0x02000000u;
constexpr const char* kVictimName = "victim0";
// Soldiers whose type-4 kill moves do not fit their bodies, by the hash of their skin's name; the
// sergeant's skin is keyed by its fixed id, which is not its name's hash.
constexpr const char* kRefusedSkins[] = {"Rivu_Sailor", "rivu_marine", "Base_Commander_Ingame"};
constexpr uint32_t kRefusedSergeantSkin = KX_NameID::kRivuSarge;

bool IsLivePlayerCharacter(uint32_t guid) {
    if (guid == KX_Cutscene_KillMove::kNoGuid) {
        return false;
    }
    const KX_ClientActor_Tolvo* const player = KX_ClientActor_Tolvo::s_xList.FindObject(guid);
    return player != nullptr && !player->IsDestroyed();
}

// Fails for a victim that is not a server NPC, or is a destroyed one, and then leaves skinHash as
// it was; callers must test the result first.
bool GetLiveNPCSkin(uint32_t guid, uint32_t& skinHash) {
    const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
    if (npc == nullptr || npc->IsDestroyed()) {
        return false;
    }
    skinHash = npc->GetSkin();
    return true;
}

// Starts from the server's transform and, when this process also has a client object for the
// victim, hands both values to the same client call that Initialise uses for its frame. That keeps
// the places tested here in line with the places later played.
void GetVictimFrame(const KX_ServerEntity_PhysicalObject* victim, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) {
    position = victim->GetPosition();
    orientation = victim->GetOrientation();
    if (const KX_ClientEntity_PhysicalObject* const client = KX_ClientEntity_PhysicalObject::s_xList.FindObject(victim->GetGuid())) {
        client->GetKillMovePositionAndOrientation(position, orientation);
    }
}

// Finds where the attacker's root bone lies at the start of the move by posing a throwaway
// animation at time zero and reading bone 0. The cast needs a hierarchy actor, which the caller
// ensures by searching for that kind. Without an animation name the model is posed with no
// animation started; without a skin there is nothing to pose and the call fails.
bool GetAttackerRoot(const KX_Cutscene_KillMove& killMove, const Tavik_Cutscene_Actor& attacker, const Tavik_Vector_3& position,
                     const Tavik_Matrix_3x3& orientation, Tavik_Vector_3& root) {
    const auto& hierarchy = static_cast<const Tavik_Cutscene_Actor_Hierarchy&>(attacker);
    const char* const skin = hierarchy.GetSkinName();
    const char* const animationName = killMove.m_xAnimationNames.Get(hierarchy.m_iAnimationIndex);
    if (skin == nullptr) {
        return false;
    }
    Tavik_Animation* const animation = new (std::nothrow) Tavik_Animation(skin);
    if (animation == nullptr) {
        return false;
    }
    if (animationName != nullptr && animationName[0] != '\0') {
        animation->StartAnim2(animationName, 0, 0.0f, 0.0f);
    }
    // The bones must be posed before GetBoneLocation can read them, and the flags do this without
    // a draw.
    animation->Render(position, orientation, kRenderAlwaysUpdateBones | kRenderBonesOnly);
    const bool posed = animation->GetBoneLocation(0, &root, nullptr, false);
    delete animation;
    return posed;
}

const Tavik_Collision_Object* AttackerBox() { return KX_BoundingBox_System::GetDynamicBoundingBox(0, 0, KX_Cutscene_KillMove::kNoGuid); }

// Gives -1 when the object or its body does not exist, the same value the camera test passes when
// it has no body to leave out.
int32_t BodyHandle(uint32_t guid) {
    const KX_ServerEntity_PhysicalObject* const object = KX_ServerEntity_PhysicalObject::s_xList.FindObject(guid);
    const Tavik_Dynamic_Object* const body = object != nullptr ? object->GetDynamicObject() : nullptr;
    return body != nullptr ? body->GetRawHandle() : -1;
}

bool CanPlaceAttackerBox(const Tavik_Vector_3& point, uint32_t ignoredGuid) {
    const Tavik_Collision_Object* const box = AttackerBox();
    return box != nullptr && Tavik_Dynamics_System::CanPlaceBoxAt(point, *box, BodyHandle(ignoredGuid));
}

bool CanPlaceCameraCube(const Tavik_Vector_3& centre) {
    // One unit along each side, centred on the tested point, so a camera place needs half a unit
    // of room in each direction. It is built on the first call and then reused.
    static const Tavik_Collision_Box s_xCube(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
    return Tavik_Dynamics_System::CanPlaceBoxAt(centre, s_xCube, -1);
}

void CastRay(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction, uint32_t ignoredGuid, float maximum,
             Tavik_LOS_OutputData& result) {
    Tavik_LOS_InputData input;
    input.Initialise(origin, direction, ignoredGuid, maximum);
    result = *Tavik_LOS::TestAgainstEverything(input);
}

uint32_t Draw() { return Tavik_Random::s_xSharedGenerator.Step(); }

// The heading alone: the yaw about the vertical axis, pitch and roll dropped.
Tavik_Matrix_3x3 HeadingOf(const Tavik_Matrix_3x3& orientation) {
    // Used to turn scene offsets to the victim's facing while keeping them level: a victim lying
    // tilted must not swing the camera places into the ground or the air.
    Tavik_Euler_3 angles;
    angles.FromMatrix(orientation, 0.0f);
    angles.x = 0.0f;
    angles.z = 0.0f;
    Tavik_Matrix_3x3 heading;
    heading.FromEuler(angles);
    return heading;
}

}  // namespace KX_Cutscene_KillMove_scope
}  // namespace

using namespace KX_Cutscene_KillMove_scope;

// The entries are matched to World's members by position, so a new query needs its function at the
// same place in this list. TryAndPlay and its helpers call through the s_xWorld copy, which can be
// exchanged without touching this table.
const KX_Cutscene_KillMove::World KX_Cutscene_KillMove::kRealWorld = {
    &IsLivePlayerCharacter, &GetLiveNPCSkin, &GetVictimFrame, &GetAttackerRoot,
    &CanPlaceAttackerBox,   &CanPlaceCameraCube, &CastRay,     &Draw};
KX_Cutscene_KillMove::World KX_Cutscene_KillMove::s_xWorld = KX_Cutscene_KillMove::kRealWorld;
uint32_t KX_Cutscene_KillMove::s_uNextActorGuid = KX_Cutscene_KillMove::kFirstActorGuid;

// The chosen indices are freed here because FreeCameraShots covers only the tables loaded with the
// scene.
KX_Cutscene_KillMove::~KX_Cutscene_KillMove() {
    FreeCameraShots();
    delete[] m_pusChosen;
}

// Clears pointers and counts together, so a second call does nothing more. A scene left in this
// state has no shots, and TryAndPlay refuses it.
void KX_Cutscene_KillMove::FreeCameraShots() {
    delete[] m_pusCandidateCounts;
    delete[] m_pxCandidates;
    m_pusCandidateCounts = nullptr;
    m_pxCandidates = nullptr;
    m_uShotCount = 0;
    m_uCandidateCount = 0;
}

// Copies both arrays into one count per shot and one flat list of places. With counts of 2 and 3
// there are five candidates, and the second shot's begin at index 2. The old tables are freed
// first, so the arguments must not point into them. On a failed allocation the scene ends up with
// no shots rather than half a set.
bool KX_Cutscene_KillMove::SetCameraShots(const uint16_t* counts, uint32_t shots, const Tavik_Vector_3* candidates) {
    FreeCameraShots();
    uint32_t total = 0;
    for (uint32_t shot = 0; shot < shots; ++shot) {
        total += counts[shot];
    }
    // At least one element is requested even for an empty scene, so a null pointer here means only
    // that the allocation failed.
    m_pusCandidateCounts = new (std::nothrow) uint16_t[shots > 0 ? shots : 1];
    m_pxCandidates = new (std::nothrow) Tavik_Vector_3[total > 0 ? total : 1];
    if (m_pusCandidateCounts == nullptr || m_pxCandidates == nullptr) {
        FreeCameraShots();
        return false;
    }
    if (shots > 0) {
        std::memcpy(m_pusCandidateCounts, counts, sizeof(uint16_t) * shots);
    }
    for (uint32_t index = 0; index < total; ++index) {
        m_pxCandidates[index] = candidates[index];
    }
    m_uShotCount = shots;
    m_uCandidateCount = total;
    return true;
}

void KX_Cutscene_KillMove::DisableCamera(bool disabled) { Tavik_ClientCutscene_Actor_Camera::Disable = disabled; }

bool KX_Cutscene_KillMove::IsCameraDisabled() { return Tavik_ClientCutscene_Actor_Camera::Disable; }

// Keeps the next guid to hand out above each valid one registered: if the next is 105, registering
// 110 moves it to 111, while registering 103 changes nothing.
void KX_Cutscene_KillMove::RegisterActorGuid(uint32_t guid) {
    if (guid != kNoGuid && IsValidActorGuid(guid) && guid >= s_uNextActorGuid) {
        s_uNextActorGuid = guid + 1;
    }
}

// Initialise casts the hierarchy actors it finds straight to this type without a check, so the
// scene's hierarchy actors have to be made here.
Tavik_Cutscene_Actor* KX_Cutscene_KillMove::AllocateHierActor(Tavik_Cutscene* cutscene) {
    return new (std::nothrow) KX_Cutscene_KillMove_HierActor(cutscene);
}

// Adds the attacker to the players the base would reset. Initialise therefore has to store
// m_uAttackerGuid before it calls the base.
bool KX_Cutscene_KillMove::ShouldResetPlayerOnInitialise(uint32_t playerGuid) const {
    return KX_Cutscene::ShouldResetPlayerOnInitialise(playerGuid) || playerGuid == m_uAttackerGuid;
}

// Returns the first actor in array order that fits; a null name accepts any actor of the kind.
// Null array entries are skipped, and an actor without a name compares as an empty string.
Tavik_Cutscene_Actor* KX_Cutscene_KillMove::FindActor(int32_t kind, const char* name) const {
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        Tavik_Cutscene_Actor* const actor = m_ppxActors[index];
        if (actor == nullptr || actor->GetKind() != kind) {
            continue;
        }
        if (name == nullptr || std::strcmp(actor->m_xName.GetTextOrEmpty(), name) == 0) {
            return actor;
        }
    }
    return nullptr;
}

// ---- The chunk payload ----------------------------------------------------------------------------------

template <class Archive>
void KX_Cutscene_KillMove::Fields(Archive& archive, bool hasVersion) {
    // One walk serves reading and both ways of writing, so the order of the archive calls is the
    // layout itself: version, shot count, candidates per shot, the places, then the type. A field
    // added here must be added to GetChunkSize too. A payload without a version counts as version
    // 0.
    uint32_t version = hasVersion ? kWrittenVersion : 0;
    if (hasVersion) {
        archive(version);
    }
    uint32_t shots = m_uShotCount;
    archive(shots);
    if constexpr (Archive::kReading) {
        FreeCameraShots();
        // Widened before the multiplication: a damaged count of 0x80000000 doubled in 32 bits
        // would wrap to 0 and pass, whereas here it fails before anything is allocated.
        if (static_cast<uint64_t>(shots) * 2u > archive.BytesLeft()) {
            archive.Fail();
            return;
        }
        m_pusCandidateCounts = new (std::nothrow) uint16_t[shots > 0 ? shots : 1];
        if (m_pusCandidateCounts == nullptr) {
            archive.Fail();
            return;
        }
        m_uShotCount = shots;
    }
    uint64_t total = 0;
    for (uint32_t shot = 0; shot < shots; ++shot) {
        archive(m_pusCandidateCounts[shot]);
        total += m_pusCandidateCounts[shot];
    }
    if constexpr (Archive::kReading) {
        // Summed wide, and checked against what the chunk holds before anything is allocated.
        if (archive.HasFailed() || total * 12u > archive.BytesLeft()) {
            archive.Fail();
            return;
        }
        m_pxCandidates = new (std::nothrow) Tavik_Vector_3[total > 0 ? total : 1];
        if (m_pxCandidates == nullptr) {
            archive.Fail();
            return;
        }
        m_uCandidateCount = static_cast<uint32_t>(total);
    }
    for (uint32_t index = 0; index < m_uCandidateCount; ++index) {
        archive(m_pxCandidates[index]);
    }
    // Payloads before version 2 end after the places. Their type becomes 0, the one IsTypeAllowed
    // accepts for any victim when no type is requested.
    if (version >= 2) {
        archive(m_uKillMoveType);
    } else if constexpr (Archive::kReading) {
        m_uKillMoveType = 0;
    }
}

bool KX_Cutscene_KillMove::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    if (!KX_Cutscene::LoadFromChunk(header, stream)) {
        return false;
    }
    Tavik_Chunk_FieldCursor cursor(stream, Tavik_Cutscene_ChunkStrings::kBounds);
    Tavik_FieldReader<Tavik_Chunk_FieldCursor> reader(cursor, header.GetVersion());
    Fields(reader, header.GetVersion() >= kFirstVersionedChunk);
    // Fields can stop with the shot count set and no places read, so the tables are dropped here
    // to keep counts and arrays in step.
    if (cursor.IsInError()) {
        FreeCameraShots();
        return false;
    }
    return true;
}

bool KX_Cutscene_KillMove::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    if (!KX_Cutscene::WriteToChunkStream(stream)) {
        return false;
    }
    Tavik_FieldWriter<Tavik_Chunk_Stream> writer(stream);
    // Fields is shared with reading and so cannot be const; with a writer it skips the branches
    // that assign members.
    const_cast<KX_Cutscene_KillMove*>(this)->Fields(writer, true);
    return !stream.IsInError();
}

// Writes the same fields as WriteToChunkStream into a flat memory image, after the base part. The
// buffer must have room for GetChunkSize bytes.
void KX_Cutscene_KillMove::SaveToChunk(char*& cursor) {
    KX_Cutscene::SaveToChunk(cursor);
    Tavik_FlatImageCursor image(cursor);
    Tavik_FieldWriter<Tavik_FlatImageCursor> writer(image);
    Fields(writer, true);
}

uint32_t KX_Cutscene_KillMove::GetChunkSize() {
    // Must match what Fields writes: 8 bytes for version and shot count, 2 per shot, 12 per place
    // and 4 for the type. Two shots with five places add 8 + 4 + 60 + 4 = 76 bytes to the base
    // size.
    return KX_Cutscene::GetChunkSize() + 8 + 2 * m_uShotCount + 12 * m_uCandidateCount + 4;
}

// ---- Trying a kill move on the server -------------------------------------------------------------------

bool KX_Cutscene_KillMove::IsTypeAllowed(uint32_t requested, uint32_t victimGuid) const {
    // A non-zero request is settled by the type alone. With no request, type 0 fits any victim,
    // kTypeNPCOnly fits a live NPC whose skin is not refused, and the remaining types, such as the
    // wall move, are turned down because they must be asked for.
    if (requested != 0) {
        return requested == m_uKillMoveType;
    }
    if (m_uKillMoveType == 0) {
        return true;
    }
    if (m_uKillMoveType != kTypeNPCOnly) {
        return false;
    }
    uint32_t skinHash = 0;
    if (!s_xWorld.pfnGetLiveNPCSkin(victimGuid, skinHash) || skinHash == kRefusedSergeantSkin) {
        return false;
    }
    for (const char* refused : kRefusedSkins) {
        if (skinHash == Tavik_GetHashID(refused)) {
            return false;
        }
    }
    return true;
}

// Follows the sight from the target to a camera place, passing through the victim and the attacker
// but nothing else. Two points that coincide count as clear, which also avoids dividing by a zero
// length below.
bool KX_Cutscene_KillMove::IsLineClear(const Tavik_Vector_3& from, const Tavik_Vector_3& to, uint32_t victimGuid,
                                       uint32_t attackerGuid) const {
    Tavik_Vector_3 direction = to - from;
    float maximum = direction.Length();
    if (maximum <= 0.0f) {
        return true;
    }
    direction = direction * (1.0f / maximum);
    Tavik_Vector_3 origin = from;
    uint32_t ignored = victimGuid;
    Tavik_LOS_OutputData result;
    s_xWorld.pfnCastRay(origin, direction, ignored, maximum, result);
    // The participants stand in the way of many a shot: the sight goes on past them.
    for (uint32_t retry = 0; retry < kSightRetries && !result.m_bHitEnvironment &&
                             (result.m_uEntityGUID == victimGuid || result.m_uEntityGUID == attackerGuid) &&
                             result.m_uEntityGUID != 0;
         ++retry) {
        // Moves the start to the hit and shortens the reach by the same amount, so the end point
        // stays put: a 5 unit line that meets the attacker at 2 goes on from there with 3 left.
        // Only the participant just hit is ignored in the next cast, so the other may be met
        // again; the retry limit ends such a series, and a last hit on a participant counts as
        // blocked.
        origin = origin + direction * result.m_fDistance;
        ignored = result.m_uEntityGUID;
        maximum -= result.m_fDistance;
        if (maximum <= 0.0f) {
            return false;
        }
        s_xWorld.pfnCastRay(origin, direction, ignored, maximum, result);
    }
    return !result.m_bHitEnvironment && result.m_uEntityGUID == 0;
}

// Runs every check before it changes anything: a refusal leaves the previous choice in place,
// sends nothing and records no kill. A scene already playing is refused as well. With noMessage
// set, the choice is still stored and the kill still counted; only the sending is left out.
bool KX_Cutscene_KillMove::TryAndPlay(const KX_ServerEntity_PhysicalObject* victim, uint32_t attackerGuid,
                                      uint32_t requested, bool noMessage) const {
    if (IsPlaying() || victim == nullptr || !s_xWorld.pfnIsLivePlayerCharacter(attackerGuid) || m_uShotCount == 0 ||
        m_pusCandidateCounts == nullptr) {
        return false;
    }
    const uint32_t victimGuid = victim->GetGuid();
    if (!IsTypeAllowed(requested, victimGuid)) {
        return false;
    }
    Tavik_Vector_3 victimPosition;
    Tavik_Matrix_3x3 victimOrientation;
    s_xWorld.pfnGetVictimFrame(victim, victimPosition, victimOrientation);
    const Tavik_Matrix_3x3 heading = HeadingOf(victimOrientation);

    // A wall move skips the test for standing room; other types need it only if the scene has an
    // attacker with a track.
    if (m_uKillMoveType != kTypeWall) {
        const Tavik_Cutscene_Actor* const attacker = FindActor(Tavik_Cutscene_Actor::kKindHierarchy, kAttackerName);
        if (attacker != nullptr && attacker->GetTrackCount() > 0) {
            Tavik_Matrix_3x3 start;
            attacker->GetTrack(0)->GetOrientationFromTime(0.0f, &start, nullptr);
            Tavik_Vector_3 root;
            if (!s_xWorld.pfnGetAttackerRoot(*this, *attacker, victimPosition, start, root)) {
                return false;
            }
            // The root's height is dropped, so the first try is level with the victim's position,
            // and only the turned sideways offset remains.
            Tavik_Vector_3 point = victimPosition + heading * Tavik_Vector_3(root.x, 0.0f, root.z);
            bool placed = false;
            for (uint32_t attempt = 0; attempt < kPlacementTries && !placed; ++attempt) {
                // The box may overlap one of the two participants, since they stand close
                // together: it is tested once without the victim's body and once without the
                // attacker's, and either success is enough.
                placed = s_xWorld.pfnCanPlaceAttackerBox(point, victimGuid) || s_xWorld.pfnCanPlaceAttackerBox(point, attackerGuid);
                point.y -= kPlacementStep;  // y points down: each try is a little higher
            }
            if (!placed) {
                return false;
            }
        }
    }

    const Tavik_Cutscene_Actor* const camera = FindActor(Tavik_Cutscene_Actor::kKindCamera, nullptr);
    const Tavik_Cutscene_Actor* const target = FindActor(Tavik_Cutscene_Actor::kKindCameraTarget, nullptr);
    // Each shot takes its start time from the camera track of the same index, so fewer tracks than
    // shots would leave a later shot without one.
    if (camera == nullptr || target == nullptr || static_cast<uint32_t>(camera->GetTrackCount()) < m_uShotCount) {
        return false;
    }
    uint16_t* const chosen = new (std::nothrow) uint16_t[m_uShotCount];
    if (chosen == nullptr) {
        return false;
    }
    // Declared outside the loop on purpose: a shot for which no target track is still running
    // keeps the point of the shot before it, or the victim's position if there was none.
    Tavik_Vector_3 targetPosition = victimPosition;
    uint32_t first = 0;
    for (uint32_t shot = 0; shot < m_uShotCount; ++shot) {
        const uint32_t count = m_pusCandidateCounts[shot];
        // A shot with no candidates has no place to film from.
        if (count == 0 || first + count > m_uCandidateCount) {
            delete[] chosen;
            return false;
        }
        const float startTime = camera->GetTrack(static_cast<int32_t>(shot))->GetStartTime();
        for (int32_t index = 0; index < target->GetTrackCount(); ++index) {
            const Tavik_Cutscene_Track* const track = target->GetTrack(index);
            // The first track that has not ended by the shot's start is taken, so the tracks are
            // expected in order of time.
            if (track != nullptr && track->GetEndTime() >= startTime) {
                Tavik_Vector_3 local;
                track->GetPositionFromTime(startTime, &local, nullptr);
                targetPosition = victimPosition + heading * local;
                break;
            }
        }
        // Begins at a random candidate and wraps round, so places vary between plays and each is
        // tried at most once. With three candidates and a start of 2 the order is 2, 0, 1.
        const uint32_t start = s_xWorld.pfnDraw() % count;
        bool taken = false;
        for (uint32_t visit = 0; visit < count && !taken; ++visit) {
            const uint32_t choice = (start + visit) % count;
            const Tavik_Vector_3 point = victimPosition + heading * m_pxCandidates[first + choice];
            // With the camera disabled nothing is filmed, so the first place drawn is accepted
            // without any test.
            taken = IsCameraDisabled() ||
                    (s_xWorld.pfnCanPlaceCameraCube(point) && IsLineClear(targetPosition, point, victimGuid, attackerGuid));
            if (taken) {
                // Stored as an index into the flat array, not within the shot: with counts of 2
                // and 3, choice 1 of the second shot is saved as 3. Initialise reads it in the
                // same way.
                chosen[shot] = static_cast<uint16_t>(first + choice);
            }
        }
        if (!taken) {
            delete[] chosen;
            return false;
        }
        // Steps to the next shot's places; it must come after the index above has been formed from
        // the old value.
        first += count;
    }

    if (!noMessage) {
        KX_Msg_KillMove_Play play;
        play.m_uVictimGUID = victimGuid;
        play.m_uNameHash = Tavik_GetHashID(m_xName.GetTextOrEmpty());
        play.m_ucCamerasDisabled = IsCameraDisabled() ? 1 : 0;
        play.m_uShotCount = m_uShotCount < KX_Msg_KillMove_Play::kMaxShots ? m_uShotCount : KX_Msg_KillMove_Play::kMaxShots;
        for (uint32_t shot = 0; shot < play.m_uShotCount; ++shot) {
            play.m_ausShots[shot] = chosen[shot];
        }
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(kMessagePlay, Tavik_FieldList::GetSize(play), 0, nullptr);
        // A scene with more shots than the message can hold is refused rather than cut short,
        // because Initialise rejects a play with fewer shots than the scene. A message that was
        // created but not sent has to be destroyed here.
        if (message == nullptr || play.m_uShotCount < m_uShotCount || !Tavik_MessageData::Write(play, *message)) {
            if (message != nullptr) {
                Tavik_Network::DestroyMessage(message);
            }
            delete[] chosen;
            return false;
        }
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message->m_uSource = attackerGuid;
        message->m_uFlags |= Tavik_Message::kFlagReliable;
        Tavik_Network::Send(message, true, true);
    }
    // From here on the object owns the new array, and the choice from an earlier play is released.
    delete[] m_pusChosen;
    m_pusChosen = chosen;
    KX_GameStats::RegisterKillMove(attackerGuid, victimGuid);
    return true;
}

// ---- Playing it on the client ---------------------------------------------------------------------------

void KX_Cutscene_KillMove::AdaptToVictim(Tavik_Cutscene_Actor* victimActor, uint32_t skinHash) {
    // Rewrites the scene's animation and skin names for the body the victim really has. If the
    // authored skin is A, the real one BB and the animation A_Fall, the name becomes BB_Fall. It
    // runs before the base Initialise, and the names belong to the scene, so any other actor using
    // the same entry gets the change too.
    auto* const actor = static_cast<Tavik_Cutscene_Actor_Hierarchy*>(victimActor);
    const char* const realSkin = KX_Entity_System::GetSkinNameFromHash(skinHash, false);
    const char* const authoredSkin = actor->GetSkinName();
    // An unknown real skin keeps the authored names.
    if (realSkin == nullptr || authoredSkin == nullptr || std::strcmp(realSkin, authoredSkin) == 0) {
        return;
    }
    if (m_xAnimationNames.m_pxEntries != nullptr && m_xAnimationNames.m_iCapacity > 0) {
        // An index outside the table falls back to the first animation, whereas the skin name
        // further down is left alone in that case.
        const int32_t slot = actor->m_iAnimationIndex >= 0 && actor->m_iAnimationIndex < m_xAnimationNames.m_iCapacity
                                 ? actor->m_iAnimationIndex
                                 : 0;
        Tavik_String& animation = m_xAnimationNames.m_pxEntries[slot];
        const char* const name = animation.GetText();
        if (name != nullptr) {
            uint32_t prefix = 0;
            // The part to cut off is the authored skin's name if the animation starts with it, and
            // otherwise as many characters as the name of that skin's body type has.
            if (Tavik_StringUtil::StartsWith(name, authoredSkin, true)) {
                prefix = static_cast<uint32_t>(std::strlen(authoredSkin));
            } else if (const char* const bodyType =
                           KX_ClientEntity_Actor::GetBodyTypeNameForSkin(
                               KX_Entity_System::GetSkinHashFromName(authoredSkin))) {
                prefix = static_cast<uint32_t>(std::strlen(bodyType));
            }
            // Never past the name's own end.
            const uint32_t length = animation.GetLength();
            prefix = prefix < length ? prefix : length;
            char* const swapped = Tavik_StringUtil::Replace(name, 0, prefix, realSkin);
            if (swapped != nullptr) {
                // Without an animation made for this very skin, the skin's part of the name is
                // exchanged for the real body type, so skins sharing a body can share its
                // animations. If the body type is unknown too, the skin's name stays.
                if (Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(swapped)) == nullptr) {
                    const char* const realBody = KX_ClientEntity_Actor::GetBodyTypeNameForSkin(skinHash);
                    if (realBody != nullptr) {
                        char* const bodied = Tavik_StringUtil::Replace(swapped, 0, static_cast<uint32_t>(std::strlen(realSkin)), realBody);
                        if (bodied != nullptr) {
                            animation.Set(bodied);
                            Tavik_Free(bodied);
                        }
                    } else {
                        animation.Set(swapped);
                    }
                } else {
                    animation.Set(swapped);
                }
                // Strings from Replace belong to this method, so each is given back after its text
                // has been set.
                Tavik_Free(swapped);
            }
        }
    }
    if (m_xSkinNames.m_pxEntries != nullptr && actor->m_iSkinIndex >= 0 && actor->m_iSkinIndex < m_xSkinNames.m_iCapacity) {
        m_xSkinNames.m_pxEntries[actor->m_iSkinIndex].Set(realSkin);
    }
}

// Every reason to refuse is tested before the first member changes, so a false result leaves the
// scene as it was. Once past the victim test, the call succeeds.
bool KX_Cutscene_KillMove::Initialise(const KX_Msg_KillMove_Play& play, uint32_t attackerGuid, bool useCamera) {
    // The play is taken only when it holds every shot and every index names a candidate.
    if (play.m_uShotCount < m_uShotCount) {
        return false;
    }
    const uint32_t victimGuid = play.m_uVictimGUID;
    uint16_t* const indices = new (std::nothrow) uint16_t[m_uShotCount > 0 ? m_uShotCount : 1];
    if (indices == nullptr) {
        return false;
    }
    for (uint32_t shot = 0; shot < m_uShotCount; ++shot) {
        indices[shot] = play.m_ausShots[shot];
        if (indices[shot] >= m_uCandidateCount) {
            delete[] indices;
            return false;
        }
    }
    KX_ClientEntity_PhysicalObject* const victim = KX_ClientEntity_PhysicalObject::s_xList.FindObject(victimGuid);
    if (victim == nullptr || victim->IsDestroyed()) {
        delete[] indices;
        return false;
    }
    m_bUseCamera = useCamera;
    m_bFinished = false;
    auto* const victimActor = static_cast<KX_Cutscene_KillMove_HierActor*>(FindActor(Tavik_Cutscene_Actor::kKindHierarchy, kVictimName));
    auto* const attackerActor = static_cast<KX_Cutscene_KillMove_HierActor*>(FindActor(Tavik_Cutscene_Actor::kKindHierarchy, kAttackerName));
    // Null for a victim that is a physical object but not an actor. Such a victim is still linked,
    // but has no skin to adapt to and gets no wall frame.
    const auto* const victimAsActor = dynamic_cast<const KX_ClientEntity_Actor*>(victim);
    if (victimActor != nullptr) {
        victimActor->SetRealEntity(victimGuid, true);
        if (victimAsActor != nullptr) {
            AdaptToVictim(victimActor, victimAsActor->GetSkin());
        }
    }
    if (attackerActor != nullptr) {
        attackerActor->SetRealEntity(attackerGuid, false);
    }
    // Links, names and guids are all in place before the base Initialise runs; setting them later
    // would have it work with the authored names and the previous participants.
    m_uVictimGuid = victimGuid;
    m_uAttackerGuid = attackerGuid;

    KX_Cutscene::Initialise();

    if (m_uKillMoveType == kTypeWall) {
        const KX_ClientActor_Tolvo* const player = KX_ClientActor_Tolvo::s_xList.FindObject(attackerGuid);
        if (player != nullptr && victimAsActor != nullptr) {
            // Turns the scene to face into the wall: the normal points away from it, so it is
            // reversed. The position still comes from the victim.
            Tavik_Maths::OrientationFromDirection(m_xFrameOrientation, player->GetWallNormal() * -1.0f);
            m_xFramePosition = victim->GetCurrentPosition();
        }
    } else {
        victim->GetKillMovePositionAndOrientation(m_xFramePosition, m_xFrameOrientation);
    }
    if (Tavik_Cutscene_Actor* const camera = FindActor(Tavik_Cutscene_Actor::kKindCamera, nullptr)) {
        for (uint32_t shot = 0; shot < m_uShotCount; ++shot) {
            // A camera with fewer tracks than shots has its existing tracks set only.
            Tavik_Cutscene_Track* const track = camera->GetTrack(static_cast<int32_t>(shot));
            if (track != nullptr && track->GetNumberOfPoints() > 0) {
                // The stored points hold a control point before the first one.
                track->m_pxPoints[track->m_iStoredPointCount > 1 ? 1 : 0] = m_pxCandidates[indices[shot]];
                // The moved point changes the track's shape, so lengths worked out from the old
                // point would no longer fit.
                track->CalculateLengths();
            }
        }
    }
    delete[] indices;
    return true;
}

// Moves the scene from its own coordinates into the world. With an unturned frame at (10, 0, 0),
// an actor at (1, 0, 2) ends up at (11, 0, 2). The frame is applied to the actors' current
// transforms, so the base update must first have set them in scene coordinates; applying it twice
// would shift them twice.
void KX_Cutscene_KillMove::Update(float step) {
    Tavik_Cutscene::Update(step);
    // Tested after the base update, since that call may have ended the scene.
    if (!m_bPlaying) {
        return;
    }
    Tavik_Cutscene_Actor* camera = nullptr;
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        Tavik_Cutscene_Actor* const actor = m_ppxActors[index];
        if (actor == nullptr) {
            continue;
        }
        actor->SetPositionAndOrientation(m_xFrameOrientation * actor->GetPosition() + m_xFramePosition,
                                         m_xFrameOrientation * actor->GetOrientation());
        if (actor->IsCamera()) {
            camera = actor;
        }
    }
    if (camera == nullptr) {
        return;
    }
    // Done after the loop because the target may come after the camera in the array; aiming
    // earlier could mix a world position with a scene one.
    const Tavik_Cutscene_Actor* const target = static_cast<const Tavik_Cutscene_Actor_Camera*>(camera)->GetTarget();
    if (target != nullptr) {
        Tavik_Vector_3 direction = target->GetPosition() - camera->GetPosition();
        const float length = direction.Length();
        // With camera and target almost at one point there is no usable direction, and the camera
        // keeps the orientation from its track.
        if (length > 0.0001f) {
            direction = direction * (1.0f / length);
            Tavik_Matrix_3x3 orientation;
            Tavik_Maths::OrientationFromDirection(orientation, direction);
            camera->SetPositionAndOrientation(camera->GetPosition(), orientation);
        }
    }
    // The camera actor is still moved when disabled; only the view is left to whatever else
    // controls it.
    if (!IsCameraDisabled()) {
        Tavik_Camera::SetPosition(camera->GetPosition());
        Tavik_Camera::SetOrientation(camera->GetOrientation());
    }
}

void KX_Cutscene_KillMove::Abandon() {
    if (!m_bPlaying) {
        return;
    }
    // Let go first: an actor still linked at the finish would kill its victim or move its attacker.
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        // The cast also filters: cameras, targets and null entries give null and are passed over.
        if (auto* const participant = dynamic_cast<KX_Cutscene_KillMove_HierActor*>(m_ppxActors[index])) {
            participant->LetGo();
        }
    }
    Finish();
}

void KX_Cutscene_KillMove::Finish() {
    m_bFinished = true;
    KX_Cutscene::Finish();
    // The flag is static and shared by all camera actors, so it would stay set for later scenes if
    // it were not cleared here.
    DisableCamera(false);
}
