/*
 * Answers the questions weapons, radar and auto-aim ask of a hittable object, and ties impacts,
 * teleports and kill moves to the engine's client object. The hittable base and the physical
 * object each keep their own list, joined in the constructor and left in the destructor. A shot
 * passes through MakeImpactEffect, which picks an effect by surface material, to
 * MakeImpactEffectInternal, which draws it and may send a report addressed to this object's GUID.
 * In the other direction, HandleMessage turns teleport and client update messages into movement
 * and leaves the rest to the engine class.
 */
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

#include <type_traits>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Material_System.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/fx/KX_SpecialFX_System.h"

namespace {

// Weapons whose hits leave no mark of their own.
constexpr uint32_t kWeaponWithoutImpactA = 79;
constexpr uint32_t kWeaponWithoutImpactB = 82;
constexpr int32_t kImpactDecalType = 4;
constexpr int32_t kImpactDecalValue = 15;

// The traversal callback's answer, shared by all objects: it holds only for the query that has
// just run, so IsKillMoveParticipant clears it first and reads it straight after.
bool g_bIsKillMoveParticipant = false;

// Returning true moves on to the next cutscene, false ends the walk. `user` points at the GUID
// being looked for.
bool FindKillMoveParticipant(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* user) {
    // The type check must come before the static_cast below, which verifies nothing itself.
    if (cutscene == nullptr || *cutscene == nullptr ||
        (*cutscene)->GetCutsceneType() != KX_Cutscene_KillMove::kCutsceneType) {
        return true;
    }
    const auto* const killMove = static_cast<const KX_Cutscene_KillMove*>(*cutscene);
    if (!killMove->HasParticipant(*static_cast<const uint32_t*>(user))) {
        return true;
    }
    g_bIsKillMoveParticipant = true;
    return false;
}

}  // namespace

// ---- Hittable object ---------------------------------------------------------------------------------------------

Tavik_Hashed_List<KX_ClientEntity_HittableObject> KX_ClientEntity_HittableObject::s_xList(32);

// Tavik_Entity is a virtual base, so it is already constructed when the list is joined here, and
// still alive when the destructor leaves it.
KX_ClientEntity_HittableObject::KX_ClientEntity_HittableObject() { s_xList.AddToList(this); }

KX_ClientEntity_HittableObject::~KX_ClientEntity_HittableObject() { s_xList.Remove(this); }

void KX_ClientEntity_HittableObject::GetHeadPosition(Tavik_Vector_3& out) const { GetAutoTargetPosition(out, 0); }

// ---- Physical object ---------------------------------------------------------------------------------------------

Tavik_Hashed_List<KX_ClientEntity_PhysicalObject> KX_ClientEntity_PhysicalObject::s_xList(32);

KX_ClientEntity_PhysicalObject::KX_ClientEntity_PhysicalObject() {
    // Health is set before joining the list, so whoever finds the object there sees 100 and not an
    // unset value.
    InitialiseHealth(kStartHealth);
    s_xList.AddToList(this);
}

KX_ClientEntity_PhysicalObject::~KX_ClientEntity_PhysicalObject() {
    // A kill move playing this object (a character, whose destructor has already done this before
    // freeing its body, or a pill box) lets go of it before it goes.
    KX_Cutscene_KillMove_HierActor::LetGoOf(this);
    s_xList.Remove(this);
    // A subclass that frees the body in its own destructor has to null the pointer, or it would be
    // released a second time here.
    Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxClientBody);
}

// The index is ignored because there is one target position. GetHeadPosition of the hittable base
// calls this virtually, so the head is the same point unless a subclass overrides either.
void KX_ClientEntity_PhysicalObject::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    out = GetCurrentPosition();
}

// Both bases declare this method; the qualified call picks the engine's, where an unqualified one
// would recurse.
Tavik_Vector_3 KX_ClientEntity_PhysicalObject::GetCurrentPosition() const {
    return Tavik_ClientEntity_PhysicalObject::GetCurrentPosition();
}

bool KX_ClientEntity_PhysicalObject::ShouldRenderBlip() const { return GetHealth() > 0.0f && IsCurrentlyHittable(); }

bool KX_ClientEntity_PhysicalObject::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    return Tavik_ClientEntity_PhysicalObject::LOSTest(input, output);
}

// Health plays no part: an object at health 0 that is not yet destroyed can still be hit, though
// it loses its blip and auto-aim.
bool KX_ClientEntity_PhysicalObject::IsCurrentlyHittable() const {
    return !IsDestroyed() && GetInvisibleFlags() == 0;
}

bool KX_ClientEntity_PhysicalObject::IsCurrentlySuitableForAutoaim(uint32_t /*aimerGuid*/) const {
    return IsCurrentlyHittable() && GetHealth() > 0.0f;
}

void KX_ClientEntity_PhysicalObject::MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition,
                                                      const Tavik_LOS_InputData& input,
                                                      const Tavik_LOS_OutputData& output, uint32_t /*value*/,
                                                      bool /*flag*/) {
    // Leaving here skips the report as well as the local effect.
    if (weapon == kWeaponWithoutImpactA || weapon == kWeaponWithoutImpactB) {
        return;
    }
    // A negative material means the surface has none: -1 gives kDefaultImpactEffect, while 0 is
    // already looked up.
    const uint32_t effect =
        output.m_sMaterial < 0 ? kDefaultImpactEffect : KX_Material_System::GetImpactEffectFromMaterialID(output.m_sMaterial);
    MakeImpactEffectInternal(effect, hitPosition, input.m_xDirection, output.m_xNormal, true);
}

void KX_ClientEntity_PhysicalObject::MakeImpactEffectInternal(uint32_t effect, const Tavik_Vector_3& position,
                                                              const Tavik_Vector_3& direction,
                                                              const Tavik_Vector_3& normal, bool report) {
    KX_SpecialFX_System::MakeLocalImpactPFX(effect, position, direction, normal, kImpactDecalType, kImpactDecalValue);
    // Alone on the console every client already saw the effect; only remote machines need the report.
    if (!report || !Tavik_Network::s_bExternalNetworkActive) {
        return;
    }
    KX_Msg_ImpactReport payload;
    payload.m_uEffect = effect;
    // In the object's frame, so the others place it on the object wherever it is when they hear of it.
    payload.m_xRelativePosition = GetCurrentOrientation().TransposeTransform(position - GetCurrentPosition());
    // Direction and normal are packed into 16 bits each, so receivers get close approximations.
    // They go as given, without the turn into the object's frame that the position gets.
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(direction, &payload.m_usDirection);
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(normal, &payload.m_usNormal);
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_ImpactReport::kMessageID, KX_Msg_ImpactReport::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    // Until it is sent the message belongs to this method, so a failed write must destroy it or it
    // would leak.
    if (!message->HasData(KX_Msg_ImpactReport::kDataSize) || !Tavik_MessageData::Write(payload, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uDestination = GetGuid();
    message->m_uSource = Tavik_Network::GetClientID();
    Tavik_Network::Send(message, true, true);
}

bool KX_ClientEntity_PhysicalObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool KX_ClientEntity_PhysicalObject::ReadLevelData(Tavik_Chunk_Stream& data) { return ReadPart(data); }

// Shared by both loading routes. Version 7 has a save-flags word after the version; it is read
// only to move the cursor past it, since the engine's record starts right behind. With any other
// version that record follows the version directly.
template <class Cursor>
bool KX_ClientEntity_PhysicalObject::ReadPart(Cursor& cursor) {
    uint32_t version = 0;
    if (cursor.IsInError() || !cursor.ReadU32(version)) {
        return false;
    }
    uint32_t saveFlags = 0;
    if (version == kChunkVersionWithFlags && !cursor.ReadU32(saveFlags)) {
        return false;
    }
    // The engine has a separate reader for each cursor type, so only the matching call may be
    // compiled.
    if constexpr (std::is_same_v<Cursor, Tavik_DataReader>) {
        return Tavik_ClientEntity_PhysicalObject::InitialiseFromChunkBuffer(cursor);
    } else {
        return Tavik_ClientEntity_PhysicalObject::ReadLevelData(cursor);
    }
}

const char16_t* KX_ClientEntity_PhysicalObject::GetClassName() const {
    return Tavik_LocalisedText::GetString(kClassNameText);
}

Tavik_Matrix_3x3 KX_ClientEntity_PhysicalObject::OrientationFromEuler(const Tavik_Vector_3& euler) {
    Tavik_Matrix_3x3 orientation;
    orientation.FromEuler(Tavik_Euler_3(euler.x, euler.y, euler.z));
    return orientation;
}

// A teleport or client update too short for its data changes nothing but still counts as handled,
// so it never reaches the engine class. A null message does go there.
bool KX_ClientEntity_PhysicalObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return Tavik_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageTeleport: {
            KX_Msg_Teleport teleport;
            if (message->HasData(KX_Msg_Teleport::kDataSize) && Tavik_MessageData::Read(*message, teleport)) {
                TeleportTo(teleport.m_xPosition, OrientationFromEuler(teleport.m_xEuler));
            }
            return true;
        }
        case kMessageClientUpdate: {
            Tavik_Message_PhysicalObject_ClientUpdate update;
            if (message->HasData(Tavik_Message_PhysicalObject_ClientUpdate::kDataSize) &&
                Tavik_MessageData::Read(*message, update)) {
                // The message's own time goes along with the update, not the time of its arrival.
                ProcessClientUpdate(&update, message->m_fTime, true);
            }
            return true;
        }
        default:
            return Tavik_ClientEntity_PhysicalObject::HandleMessage(message);
    }
}

void KX_ClientEntity_PhysicalObject::GetKillMovePositionAndOrientation(Tavik_Vector_3& position,
                                                                       Tavik_Matrix_3x3& orientation) const {
    position = GetCurrentPosition();
    orientation = GetCurrentOrientation();
}

bool KX_ClientEntity_PhysicalObject::IsKillMoveParticipant() const {
    // The callback only ever sets the flag, so a true left by an earlier query would otherwise
    // answer for this object too.
    g_bIsKillMoveParticipant = false;
    uint32_t guid = GetGuid();
    Tavik_Cutscene_System::TraverseCurrentCutscenes(&FindKillMoveParticipant, &guid);
    return g_bIsKillMoveParticipant;
}
