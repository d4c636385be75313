/*
 * Runs a switch whose on state means that a chip lies in the volume. The place and take messages
 * reach OnTrigger through HandleMessage, which checks the present state first; OnTrigger then
 * makes or destroys the rifle's turret, tells the companions and lets the base trigger finish. The
 * turret is held only as a GUID and looked up at each use, so PassToTurret and Update cope with
 * one that has gone. Between the start of taking the rifle and its removal, m_bFollow makes Update
 * copy the client turret's facing to the server turret.
 */
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_NameIDs.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/ai/goals/KX_AI_ChipBuddies.h"
#include "game/player/KX_ServerActor_Player.h"

Tavik_Hashed_List<KX_ServerEntity_BiochipPlacementVolume> KX_ServerEntity_BiochipPlacementVolume::s_xList(4);

namespace {

// Pushers that move obstacles pass over dynamic objects with this flag; a planted turret is not one.
constexpr uint16_t kPushableFlag = 0x100;
constexpr uint32_t kLogFlags = 2;

// Turns every unusable case into null: the 999 GUID, an NPC that is not found, and one already
// marked destroyed. Callers therefore need a single null test.
KX_ServerActor_NPC* FindLiveNPC(uint32_t guid) {
    if (guid == KX_ServerEntity_BiochipPlacementVolume::kNone) {
        return nullptr;
    }
    KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
    return npc != nullptr && !npc->IsDestroyed() ? npc : nullptr;
}

}  // namespace

KX_ServerEntity_BiochipPlacementVolume::KX_ServerEntity_BiochipPlacementVolume(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_UsableStaticObject(guid) {
    m_usClassification = kClassification;
    SetToggle(true);
    // Off is the state in which kMessagePlaceChip is accepted; a volume that started on would only
    // accept the take message.
    SetUsableFlags(GetUsableFlags() & ~USABLE_FLAG_ON);
    s_xList.AddToList(this);
}

KX_ServerEntity_BiochipPlacementVolume::~KX_ServerEntity_BiochipPlacementVolume() { s_xList.Remove(this); }

KX_ServerEntity_BiochipPlacementVolume* KX_ServerEntity_BiochipPlacementVolume::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_BiochipPlacementVolume* const volume = new (std::nothrow) KX_ServerEntity_BiochipPlacementVolume(guid);
    if (volume == nullptr) {
        data.SetError();
        return nullptr;
    }
    if (!volume->InitialiseFromChunkBuffer(data)) {
        data.SetError();
        // The constructor has already put the volume in s_xList; deleting it runs the destructor,
        // which takes it out again, so no half-read volume stays findable.
        delete volume;
        return nullptr;
    }
    return volume;
}

KX_ServerEntity_BiochipPlacementVolume* KX_ServerEntity_BiochipPlacementVolume::Create() {
    return new (std::nothrow) KX_ServerEntity_BiochipPlacementVolume(kNone);
}

// ---- Chunk buffer -------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_BiochipPlacementVolume::GetChunkBufferSize() {
    // Four 32-bit words: the record version and the three fields of ChipPart. A field added to
    // ChipPart changes this number as well.
    return KX_ServerEntity_UsableStaticObject::GetChunkBufferSize() + 16;
}

bool KX_ServerEntity_BiochipPlacementVolume::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // ChipPart's Fields sets the word order for both writing and reading, so the two directions
    // cannot drift apart.
    ChipPart part;
    part.m_uChipType = m_uChipType;
    part.m_uSecondGuid = m_uSecondGuid;
    part.m_uTurretGuid = m_uTurretGuid;
    return KX_ServerEntity_UsableStaticObject::FillInChunkBuffer(writer) && writer.WriteU32(kRecordVersion) &&
           Tavik_FieldList::Write(writer, part);
}

bool KX_ServerEntity_BiochipPlacementVolume::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    if (!KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer(reader) || !reader.ReadU32(version)) {
        reader.SetError();
        return false;
    }
    // The base's record replaced the flags; the class stays what it is.
    m_usClassification = kClassification;
    if (version != kRecordVersion) {
        return true;
    }
    ChipPart part;
    if (!Tavik_FieldList::Read(reader, part)) {
        return false;
    }
    // The members are assigned only after the whole part has been read, so a record cut short here
    // leaves the chip type and both GUIDs as they were.
    m_uSecondGuid = part.m_uSecondGuid;
    m_uTurretGuid = part.m_uTurretGuid;
    // The toggle setting is made again after the base's record, because both the place and the
    // take message are ignored unless IsToggle holds.
    SetToggle(true);
    // Goes through the setter rather than the member, so that a Zoru or Dazidi volume also gets
    // its skin, animation and collision object. It comes after the base's record so that these
    // replace what that record set.
    SetChipType(part.m_uChipType);
    return true;
}

// ---- Chip and model -----------------------------------------------------------------------------------------

void KX_ServerEntity_BiochipPlacementVolume::SetChipType(uint32_t chip) {
    m_uChipType = chip;
    // The rifle returns early, leaving the volume's skin, animation and collision object
    // untouched.
    if (chip == kChipDodeza) {
        return;
    }
    uint32_t skin = 0;
    uint32_t animation = 0;
    if (chip == kChipZoru) {
        skin = KX_NameID::kZoru;
        animation = Tavik_GetHashID("zoru_rest");
    } else if (chip == kChipDazidi) {
        skin = KX_NameID::kDazidi;
        animation = KX_NameID::kDazidiRest;
    }
    SetSkinHash(skin);
    m_uAnimationHash = animation;
    ResetCollisionObject();
}

// ---- Messages ------------------------------------------------------------------------------------------------

bool KX_ServerEntity_BiochipPlacementVolume::PassToTurret(const Tavik_Message* message) {
    // The lookup is repeated for each message because the turret can be destroyed between two of
    // them; no pointer to it is kept.
    KX_ServerActor_NPC* const turret = FindLiveNPC(m_uTurretGuid);
    return turret != nullptr && turret->HandleMessage(message);
}

bool KX_ServerEntity_BiochipPlacementVolume::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ServerEntity_UsableStaticObject::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageTurretPause:
        case kMessageTurretResume:
        case kMessageTurretToggle:
            return PassToTurret(message);
        case kMessageStartTakingRifle:
            // The turret's answer is ignored: the message counts as handled and following starts
            // even when no live turret is found, in which case Update does nothing.
            PassToTurret(message);
            m_bFollow = true;
            return true;
        case kMessagePlaceChip:
            // OnTrigger chooses between placing and taking by the on state alone, so the state is
            // checked here first. Without the IsOn test a second place message would take the chip
            // away again. The message is reported as handled even when it is ignored.
            if (IsUsableActive() && IsToggle() && !IsOn()) {
                OnTrigger();
            }
            return true;
        case kMessageTakeChip:
            if (IsUsableActive() && IsToggle() && IsOn()) {
                OnTrigger();
                // Cleared only once the chip is taken, so that the next turret planted here does
                // not start out following the client.
                m_bFollow = false;
            }
            return true;
        default:
            return KX_ServerEntity_UsableStaticObject::HandleMessage(message);
    }
}

void KX_ServerEntity_BiochipPlacementVolume::OnTrigger() {
    // A disabled volume gets the base's handling alone: no turret is made or destroyed and the
    // companions hear nothing.
    if (!IsUsableActive()) {
        KX_ServerEntity_UsableObject::OnTrigger();
        return;
    }
    if (m_uChipType == kChipDodeza) {
        // The switch has not been thrown yet at this point, so off means the chip is being placed
        // and on means it is being taken.
        if (!IsOn()) {
            const char* const templateName = GetUseAnim() == kTripodUseAnim ? "Dodeza_Tripod" : "Dodeza";
            Tavik_Matrix_3x3 orientation;
            // Only the middle angle is filled, from the orientation used for standing at the
            // volume; the other two stay zero, so the turret is planted without any tilt from
            // them.
            orientation.FromEuler(Tavik_Euler_3{0.0f, GetUseOrientY(kNone), 0.0f});
            // A failed spawn stores 999: the volume still switches on and later destroys nothing.
            m_uTurretGuid = KX_Entity_System::SpawnNPC(templateName, GetPosition(), nullptr, orientation);
            KX_ServerActor_NPC* const turret = FindLiveNPC(m_uTurretGuid);
            if (turret != nullptr) {
                KX_Connection::Log(kLogFlags,
                                   GetUseAnim() == kTripodUseAnim ? u"Rifle volume %u plants turret %u on its tripod"
                                                                  : u"Rifle volume %u plants turret %u on its pedestal",
                                   GetGuid(), m_uTurretGuid);
                turret->MakeCreateMessage();
                turret->MakeClientUpdateMessage();
                turret->SetOrientation(orientation);
                if (Tavik_Dynamic_Object* const body = turret->GetDynamicObject()) {
                    body->ClearFlags(kPushableFlag);
                }
            }
        } else {
            // The stored GUID is not reset here; the next planting overwrites it, and Update does
            // not use it while the volume is off.
            KX_Entity_System::DestroyNPC(m_uTurretGuid);
        }
    }
    // The companions hear that their chip was put down or taken before the level hears of it, and from
    // where the player stands to do it: a placed chip speaks from there, not from inside the volume.
    const bool placing = !IsOn();
    const Tavik_Vector_3 usePosition = GetUsePosition(kNone);
    KX_AI_ChipBuddies::ChipPlacementUpdate(placing, m_uChipType, &usePosition);
    KX_ServerEntity_UsableObject::OnTrigger();
}

// The physical-object step is not run: a chip volume stays where it was placed, with no fire or animation to advance.
void KX_ServerEntity_BiochipPlacementVolume::Update() {
    // Each condition rules out a case with nothing to turn: another chip, no chip placed, no
    // taking under way, or a turret that failed to spawn.
    if (m_uChipType != kChipDodeza || !IsOn() || !m_bFollow || m_uTurretGuid == kNone) {
        return;
    }
    KX_ServerActor_NPC* const turret = FindLiveNPC(m_uTurretGuid);
    // The client half is found under the same GUID as the server NPC. Where this process holds no
    // such client turret, the server turret keeps its facing.
    const KX_ClientActor_DodezaTurret* const client = KX_ClientActor_DodezaTurret::s_xList.FindObject(m_uTurretGuid);
    if (turret == nullptr || client == nullptr) {
        return;
    }
    const Tavik_Matrix_3x3& facing = client->GetBodyOrientation();
    // The third column of the rotation matrix is the direction its local z axis points in; an
    // identity matrix gives (0, 0, 1).
    turret->RotateToDirection(Tavik_Vector_3{facing.m[0][2], facing.m[1][2], facing.m[2][2]}, false);
}

bool KX_ServerEntity_BiochipPlacementVolume::CanUse(uint32_t userGuid) const {
    if (!IsUsableActive()) {
        return false;
    }
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(userGuid);
    // Only a player with health left is turned away here. A dead player, or a user that is no
    // player at all, goes on to the base's own test.
    if (player != nullptr && player->GetHealth() > 0.0f) {
        return false;
    }
    return KX_ServerEntity_UsableStaticObject::CanUse(userGuid);
}

void KX_ServerEntity_BiochipPlacementVolume::MakeCreateMessage(uint32_t machine) {
    KX_Msg_BiochipVolume_Create create;
    // The shared usable part is filled by the base and the chip's fields are added after it. The
    // turret's GUID is not among the fields set here.
    FillCreateMessage(create.m_xUsable);
    create.m_uChipType = m_uChipType;
    create.m_uSecondGuid = m_uSecondGuid;
    SendCreateMessage(create, machine);
}
