/*
 * Runs the pickup's cycle of being used, hidden and offered again, and works out where a user
 * stands. A use message clears the enabled flag and stamps the time, and Update sets the flag
 * again after the respawn delay. The type read from the record selects the skin and decides
 * whether the pickup is inert, which blocks both halves of that cycle. The placement functions are
 * static and take the object as an argument, so other usable objects can share them; they store
 * each computed place in the object as its new use data.
 */
#include "game/entities/KX_ServerEntity_MP_Pickup.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_GameRules.h"
#include "game/entities/KX_Msg_MP_Pickup_Create.h"

namespace {

// The skin names of types 0 to 11; micro mines have none.
const char* const kSkinNames[KX_ServerEntity_MP_Pickup::kNumTypes] = {
    "pickup_ammo",  "pickup_sniper",    "pickup_shotgun", "pickup_beam",   "pickup_vizaz", "pickup_mortar",
    "pickup_frag",  "pickup_scrambler", "pickup_flame",   "pickup_sticky", nullptr,        "pickup_health",
};

// The skin hashes and the pickup animation, hashed once.
struct PickupHashes {
    uint32_t m_auSkins[KX_ServerEntity_MP_Pickup::kNumTypes];
    uint32_t m_uAnim;
};

// The function-local static is built on the first call and shared by every pickup afterwards.
const PickupHashes& Hashes() {
    static const PickupHashes hashes = [] {
        PickupHashes made{};
        for (uint32_t type = 0; type < KX_ServerEntity_MP_Pickup::kNumTypes; ++type) {
            // A type without a name gets hash 0, so the hash function is never given a null
            // string.
            made.m_auSkins[type] = kSkinNames[type] != nullptr ? Tavik_GetHashID(kSkinNames[type]) : 0u;
        }
        made.m_uAnim = Tavik_GetHashID("pickup_anim");
        return made;
    }();
    return hashes;
}

// A user the use position is worked out for: a registered server actor that is not destroyed.
const KX_ServerEntity_Actor* FindUser(uint32_t userGuid) {
    if (userGuid == Tavik_Entity::kGuidNone) {
        return nullptr;
    }
    return KX_ServerEntity_Actor::s_xList.FindObject(userGuid);
}

}  // namespace

uint32_t KX_ServerEntity_MP_Pickup::GetSkinHashForType(uint32_t type) {
    // The bound keeps a type from bad data, such as 0xFFFFFFFF, from indexing past the table.
    return type < kNumTypes ? Hashes().m_auSkins[type] : 0u;
}

uint32_t KX_ServerEntity_MP_Pickup::GetPickupAnimHash() { return Hashes().m_uAnim; }

// The first three initialisers name virtual bases, which the most derived class must construct
// itself.
KX_ServerEntity_MP_Pickup::KX_ServerEntity_MP_Pickup(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_UsableStaticObject(guid) {
    m_usClassification = kClassification;
    SetUseAnims(kUseAnim, 0, 0);
}

KX_ServerEntity_MP_Pickup::~KX_ServerEntity_MP_Pickup() = default;

KX_ServerEntity_MP_Pickup* KX_ServerEntity_MP_Pickup::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_MP_Pickup* const pickup = new (std::nothrow) KX_ServerEntity_MP_Pickup(guid);
    if (pickup == nullptr) {
        return nullptr;
    }
    // This picks the stream overload of the usable static object, which the using declaration in
    // the class keeps visible beside the override.
    if (!pickup->InitialiseFromChunkBuffer(data)) {
        data.SetError();
        delete pickup;
        return nullptr;
    }
    return pickup;
}

void KX_ServerEntity_MP_Pickup::Update() {
    KX_ServerEntity_UsableStaticObject::Update();
    // The comparison is strict: with a delay of 30 and a use at time 100, the pickup is still
    // hidden at 130 and returns at the first update after that.
    if (!IsUsableActive() && !IsInert() &&
        Tavik_Timers::s_fLocalScaledTime - m_fLastUseTime > KX_GameRules::s_fPickupRespawnDelay) {
        m_uUsableFlags |= USABLE_FLAG_ENABLED;
    }
}

bool KX_ServerEntity_MP_Pickup::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return true;
    }
    if (message->m_usID == kMessageUse && !IsInert()) {
        // The flag is cleared before the base class handles the message. A use that arrives while
        // the pickup is already hidden stamps the time again and so lengthens the wait.
        m_uUsableFlags &= ~USABLE_FLAG_ENABLED;
        m_fLastUseTime = Tavik_Timers::s_fLocalScaledTime;
    }
    return KX_ServerEntity_UsableStaticObject::HandleMessage(message);
}

// ---- Chunk buffer -------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_MP_Pickup::GetChunkBufferSize() {
    // The version word and the type, 4 bytes each.
    return KX_ServerEntity_UsableStaticObject::GetChunkBufferSize() + 8;
}

bool KX_ServerEntity_MP_Pickup::FillInChunkBuffer(Tavik_DataWriter& writer) {
    PickupPart part;
    part.m_uType = m_uType;
    return writer.WriteU32(kRecordVersion) && Tavik_FieldList::Write(writer, part, kRecordVersion) &&
           KX_ServerEntity_UsableStaticObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_MP_Pickup::ReadPickupPart(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    PickupPart part;
    // Only the version word has been consumed here, so the usable static object's record is
    // expected to follow it directly.
    if (version > 1) {
        return true;  // no type of its own: the pickup keeps the one it has
    }
    if (!Tavik_FieldList::Read(reader, part, version)) {
        return false;
    }
    // Stored type 4 stays 4, 5 becomes 6 and 10 becomes 11, while a stored 11 becomes 12 and is
    // inert. 0xFFFFFFFF is left out because the increment would wrap it to 0, turning an invalid
    // type into a valid one.
    if (version == 0 && part.m_uType >= kFirstRenumberedType && part.m_uType != 0xFFFFFFFFu) {
        ++part.m_uType;
    }
    m_uType = part.m_uType;
    return true;
}

// Has to follow the base record, so that the skin, use animations and enabled flag derived from
// the type win over what that record set.
void KX_ServerEntity_MP_Pickup::ApplyType() {
    SetShapeOrSkinFromPickupType();
    SetUseAnims(kUseAnim, 0, 0);
    // An inert pickup is never offered: its type indexes nothing in an inventory.
    if (IsInert()) {
        m_uUsableFlags &= ~USABLE_FLAG_ENABLED;
    }
}

bool KX_ServerEntity_MP_Pickup::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // The pickup's part is read first, as FillInChunkBuffer writes it. If the base record then
    // fails, m_uType has already changed but ApplyType has not run.
    if (!ReadPickupPart(reader) || !KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    ApplyType();
    return true;
}

// ---- Messages to clients ------------------------------------------------------------------------------------

void KX_ServerEntity_MP_Pickup::MakeCreateMessage(uint32_t machine) {
    KX_Msg_MP_Pickup_Create create;
    FillCreateMessage(create.m_xUsable);
    create.m_uType = m_uType;
    SendCreateMessage(create, machine);
}

// ---- Use position -------------------------------------------------------------------------------------------

bool KX_ServerEntity_MP_Pickup::FindUsePlace(const Tavik_Vector_3& objectPosition, uint32_t userGuid,
                                             Tavik_Vector_3& position, float& yaw) {
    const KX_ServerEntity_Actor* const user = FindUser(userGuid);
    if (user == nullptr) {
        return false;
    }
    // A user standing on the object leaves both directions zero: the place is the object's own.
    Tavik_Vector_3 towardsObject = objectPosition - user->GetPosition();
    towardsObject.Normalise();
    // For an object at (10, 0, 0) and a user at (4, 0, 0) the direction is (1, 0, 0) and the place
    // (8.5, 0, 0). A user closer than kUseDistance is given a place further back. Height counts
    // too, since the direction is not flattened.
    position = objectPosition - towardsObject * kUseDistance;
    Tavik_Matrix_3x3 facing;
    Tavik_Maths::OrientationFromDirection(facing, towardsObject);
    Tavik_Euler_3 angles;
    angles.FromMatrix(facing);
    yaw = angles.y;
    return true;
}

Tavik_Vector_3 KX_ServerEntity_MP_Pickup::GetPlacedUsePosition(KX_ServerEntity_UsableStaticObject& object,
                                                               uint32_t userGuid) {
    Tavik_Vector_3 position;
    float yaw = 0.0f;
    if (!FindUsePlace(object.GetPosition(), userGuid, position, yaw)) {
        // The qualified call bypasses virtual dispatch. A plain GetUsePosition on a pickup would
        // come back to this function and recurse without end.
        return object.KX_ServerEntity_UsableStaticObject::GetUsePosition(userGuid);
    }
    // Overwrites the stored use data, so a later query without a user gets the place of the last
    // live user.
    object.StoreWorldUsePosition(position);
    return position;
}

float KX_ServerEntity_MP_Pickup::GetPlacedUseOrientY(KX_ServerEntity_UsableStaticObject& object, uint32_t userGuid) {
    Tavik_Vector_3 position;
    float yaw = 0.0f;
    if (!FindUsePlace(object.GetPosition(), userGuid, position, yaw)) {
        // Qualified for the same reason as in GetPlacedUsePosition.
        return object.KX_ServerEntity_UsableStaticObject::GetUseOrientY(userGuid);
    }
    object.StoreWorldUseYaw(yaw);
    return yaw;
}

Tavik_Vector_3 KX_ServerEntity_MP_Pickup::GetUsePosition(uint32_t userGuid) {
    return GetPlacedUsePosition(*this, userGuid);
}

float KX_ServerEntity_MP_Pickup::GetUseOrientY(uint32_t userGuid) { return GetPlacedUseOrientY(*this, userGuid); }

uint32_t KX_ServerEntity_MP_Pickup::SetShapeOrSkinFromPickupType() {
    const uint32_t skinHash = GetSkinHashForType(m_uType);
    SetSkinHash(skinHash);
    m_uAnimationHash = GetPickupAnimHash();
    // Comes after the skin and animation are set, so the rebuild sees the new ones.
    ResetCollisionObject();
    m_iAnimationFlags |= 1;
    return skinHash;
}
