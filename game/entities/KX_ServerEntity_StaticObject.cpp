/*
 * Keeps a level prop on the server from loading to removal. Its record is a static part (version,
 * flags, markers, destructibility) followed by the engine physics record and the game physical
 * object's record, and writing and reading must keep that order. Clients learn its state from an
 * update message, which is held back once sent unless something forces another. Death changes or
 * strips the model, sets off any explosion and forces an update, and a prop with nothing left to
 * show is destroyed only after that update has gone out. The destructible and marker bits of the
 * static flags are rebuilt from the owned data and the marker array before each write.
 */
#include "game/entities/KX_ServerEntity_StaticObject.h"

#include <new>
#include <type_traits>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/fx/KX_SpecialFX_System.h"

namespace {

constexpr uint32_t kNoGuid = Tavik_Entity::kGuidNone;
constexpr uint32_t kDestroyedLogFlags = 0x1;
// The message flag that keeps the network from dropping a message.
constexpr uint32_t kMessageReliable = 0x80000000u;

// Only the fire component is changed; the others keep what the block's default constructor gives
// them. The result is one shared block, so a change to it reaches each prop that uses
// GetResistance from here.
KX_DamageBlock MakeStaticResistance() {
    KX_DamageBlock block;
    block[KX_DamageBlock::COMPONENT_FIRE] = -999.9f;
    return block;
}

}  // namespace

KX_DamageBlock KX_ServerEntity_StaticObject::s_xStaticResistanceBlock = MakeStaticResistance();
Tavik_Hashed_List<KX_ServerEntity_StaticObject> KX_ServerEntity_StaticObject::s_xList(32);

// The bases named here are virtual, so these initialisers run only when this is the complete type.
// A derived class has to pass the guid, the -1 and the dynamics choice to them itself, and its
// withDynamics argument to this constructor has no effect on the physics object.
KX_ServerEntity_StaticObject::KX_ServerEntity_StaticObject(uint32_t guid, bool withDynamics)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(withDynamics) {
    m_usClassification = kClassification;
    if (m_pxDynamicObject != nullptr) {
        // The body starts out able to collide. MakeDeadByMessage sets the same flag again when the
        // prop vanishes.
        m_pxDynamicObject->ClearFlags(kBodyNonColliding);
    }
    s_xList.AddToList(this);
}

KX_ServerEntity_StaticObject::~KX_ServerEntity_StaticObject() {
    // The constructor gave the list this pointer, so it has to come out before the object is gone.
    s_xList.Remove(this);
    delete m_pxDestructibilityData;
    m_pxDestructibilityData = nullptr;
}

void KX_ServerEntity_StaticObject::Update() { KX_ServerEntity_PhysicalObject::Update(); }

bool KX_ServerEntity_StaticObject::HandleMessage(const Tavik_Message* message) {
    return KX_ServerEntity_PhysicalObject::HandleMessage(message);
}

bool KX_ServerEntity_StaticObject::AttachToObject(uint32_t parentGuid) {
    const bool attached = KX_ServerEntity_PhysicalObject::AttachToObject(parentGuid);
    // The flag is set from the outcome, not toggled: a failed attachment makes the prop static
    // even if the flag was clear before the call.
    SetPhysicalObjectFlags(attached ? (m_uPhysicalObjectFlags & ~FLAG_STATIC) : (m_uPhysicalObjectFlags | FLAG_STATIC));
    return attached;
}

const KX_DamageBlock* KX_ServerEntity_StaticObject::GetResistance() const { return &s_xStaticResistanceBlock; }

// The prop owns a copy, so the caller keeps its own block. The old block is deleted before the
// copy is made, so data must not point at the block this prop already holds. When memory runs out
// the prop is left with no data and the destructible bit clear.
bool KX_ServerEntity_StaticObject::SetDestructibilityData(const KX_StaticObject_DestructibilityData* data) {
    delete m_pxDestructibilityData;
    m_pxDestructibilityData = nullptr;
    m_uStaticFlags &= ~STATIC_FLAG_DESTRUCTIBLE;
    if (data == nullptr) {
        return true;
    }
    m_pxDestructibilityData = new (std::nothrow) KX_StaticObject_DestructibilityData(*data);
    if (m_pxDestructibilityData == nullptr) {
        return false;
    }
    m_uStaticFlags |= STATIC_FLAG_DESTRUCTIBLE;
    return true;
}

void KX_ServerEntity_StaticObject::SetAutoTargetMarker(uint32_t index, uint32_t markerHash) {
    // An index above 1 is ignored. The marker bit in the static flags is not touched here;
    // WriteStaticPart works it out when the prop is saved.
    if (index < 2) {
        m_auAutoTargetMarkers[index] = markerHash;
    }
}

// ---- Death -----------------------------------------------------------------------------------------------------

void KX_ServerEntity_StaticObject::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A second death changes nothing: no second explosion, no second forced update.
    if (GetHealth() <= 0.0f) {
        return;
    }
    KX_ServerEntity_PhysicalObject::MakeDeadByMessage(message);
    const bool explodes = m_pxDestructibilityData != nullptr && m_pxDestructibilityData->Explodes();
    KX_Connection::Log(kDestroyedLogFlags, u"Prop %u is destroyed%S", GetGuid(), explodes ? " and explodes" : "");
    // When there is no destroyed shape, the zero shape hash set below is also what lets
    // DestroyIfDeadAndBare remove the prop once its death has been sent.
    if (!ChangeToDestroyedShape()) {
        // Nothing to show once destroyed: the prop loses its model, its collision and its body's contacts.
        m_uShapeHash = 0;
        m_uSkinHash = 0;
        m_uAnimationHash = 0;
        m_iAnimationFlags = 0;
        m_uPhysicalObjectFlags &= ~FLAG_SKINNED;
        ResetCollisionObject();
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->AddFlags(kBodyNonColliding);
        }
    }
    if (m_pxDestructibilityData != nullptr && m_pxDestructibilityData->Explodes()) {
        // The effect is placed at the centre of the model's box, worked out from the hashes as
        // they stand after the change above, while the blast is given the prop's own position.
        KX_DamageBlock damage;
        damage[KX_DamageBlock::COMPONENT_FLAG8] = m_pxDestructibilityData->m_fExplosionDamage;
        damage[KX_DamageBlock::COMPONENT_FIRE] = m_pxDestructibilityData->m_fFireDamage;
        KX_SpecialFX_System::MakeGlobalPFX(kExplosionEffect, GetExplosionCentre(), KX_SpecialFX_System::s_xEffectOriUp,
                                           kNoGuid, kExplosionEffectFlags);
        // The prop is the attacker and is left out of its own blast.
        KX_Damage_System::CreateExplosion(GetPosition(), Tavik_Vector_3(0.0f, -1.0f, 0.0f),
                                          m_pxDestructibilityData->m_fExplosionRadius, damage, kNoGuid, GetGuid(),
                                          static_cast<KX_WEAPON_ID>(0), GetGuid());
    }
    // Without an external network, a prop that has already sent its update stays silent. Unforced,
    // the death would not go out, and DestroyIfDeadAndBare would not be reached.
    ForceUpdateMessage();
}

Tavik_Vector_3 KX_ServerEntity_StaticObject::GetExplosionCentre() const {
    const Tavik_Vector_3 position = GetPosition();
    // A skinned prop asks for its box with shape hash 0, because its skin takes the place of the
    // plain shape.
    const uint32_t shapeHash = m_uSkinHash == 0 ? m_uShapeHash : 0u;
    const Tavik_Collision_Object* const box = KX_BoundingBox_System::GetDynamicBoundingBox(-1, shapeHash, kNoGuid);
    // The extents handler falls back on its first predefined row when the model has no box of its own.
    if (box == nullptr || box == KX_BoundingBox_System::GetPredefinedDynamicExtents(0)) {
        return position;
    }
    // The box centre is in the model's space, so it is turned by the orientation before the
    // position is added. An unturned prop at (10, 0, 5) with a box centre of (0, 1, 0) gives (10,
    // 1, 5).
    return position + GetOrientation().Transform(box->GetBoundingBox().GetCentre());
}

// ---- Client update ---------------------------------------------------------------------------------------------

void KX_ServerEntity_StaticObject::MakeClientUpdateMessage() {
    // A prop that rides something must keep its clients told while it moves.
    if (GetParentEntity() != kNoGuid || GetParentGuid() != kNoGuid) {
        ForceUpdateMessage();
    }
    // With no external network, one update is enough until another is forced. With one, each call
    // sends again. The parent test has to come first so that a riding prop is forced before the
    // sent mark is looked at.
    if (!Tavik_Network::IsExternalNetworkActive() && HasSentUpdate()) {
        return;
    }
    bool sent = false;
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_StaticObject_ClientUpdate::kMessageID, KX_Msg_StaticObject_ClientUpdate::kDataSize, GetClassification(),
        nullptr);
    if (message != nullptr) {
        KX_Msg_StaticObject_ClientUpdate update;
        update.FillRTStatic(*this);
        if (Tavik_MessageData::Write(update, *message)) {
            // Once DestroyIfDeadAndBare has removed the prop, no later update can make up for a
            // lost one, so the update sent at zero health is marked reliable.
            if (GetHealth() == 0.0f) {
                message->m_uFlags |= kMessageReliable;
            }
            Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
            sent = true;
        } else {
            // A message that is not handed to Send has to be given back here.
            Tavik_Network::DestroyMessage(message);
        }
    }
    // The mark follows the send: an update lost to an empty pool goes out again at the next heartbeat
    // instead of waiting for another forced update.
    if (!sent) {
        return;
    }
    SetUpdateSent(true);
    // Only once its death has been sent: otherwise the client half would never hear of it.
    DestroyIfDeadAndBare();
}

// ---- Level and save data ---------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_StaticObject::GetStaticPartSize() const {
    // The conditions match those WriteStaticPart uses for its flag bits, so size and data agree: 8
    // bytes for a plain prop, 16 with markers, 52 with destructibility data and 60 with both.
    uint32_t size = kFixedChunkBytes;
    if (m_pxDestructibilityData != nullptr) {
        size += kDestructibilityChunkBytes;
    }
    if (m_auAutoTargetMarkers[0] != 0 || m_auAutoTargetMarkers[1] != 0) {
        size += kMarkerChunkBytes;
    }
    return size;
}

uint32_t KX_ServerEntity_StaticObject::GetChunkBufferSize() {
    return GetStaticPartSize() + Tavik_ServerEntity_PhysicsObject::GetChunkBufferSize() +
           KX_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

namespace {

// The static part behind its version word, for versions 1 to 3: the flags, the two auto-target markers
// (always in version 2, in version 3 when the flags say so) and the destructibility words when the
// flags mark the prop destructible (their own version word is carried, not checked).
struct StaticPart {
    template <class Archive>
    void Fields(Archive& archive) {
        // One field list serves both reading and writing. The flags must come first, since on a
        // read the tests below use the value that has just arrived.
        archive(m_uFlags);
        const uint32_t version = archive.GetVersion();
        if (version == 2 || (version == KX_ServerEntity_StaticObject::kChunkVersion &&
                             (m_uFlags & KX_ServerEntity_StaticObject::STATIC_FLAG_MARKERS) != 0)) {
            archive(m_auMarkers);
        }
        if ((m_uFlags & KX_ServerEntity_StaticObject::STATIC_FLAG_DESTRUCTIBLE) != 0) {
            archive(m_uDataVersion, m_xData);
        }
    }

    uint32_t m_uFlags = 0;
    uint32_t m_auMarkers[2] = {0, 0};
    uint32_t m_uDataVersion = KX_ServerEntity_StaticObject::kDestructibilityVersion;
    KX_StaticObject_DestructibilityData m_xData;
};

}  // namespace

// Saving changes the prop itself: the box index and both derived flag bits are brought up to date
// before they are copied out. With one marker set and no destructibility data, the output is the
// version 3, the flags with 0x20000000, and both markers, 16 bytes in all.
bool KX_ServerEntity_StaticObject::WriteStaticPart(Tavik_DataWriter& writer) {
    // Collision comes from the shape when the record is read back.
    SetBBIndex(-1);
    const bool hasMarkers = m_auAutoTargetMarkers[0] != 0 || m_auAutoTargetMarkers[1] != 0;
    m_uStaticFlags = hasMarkers ? (m_uStaticFlags | STATIC_FLAG_MARKERS) : (m_uStaticFlags & ~STATIC_FLAG_MARKERS);
    m_uStaticFlags = m_pxDestructibilityData != nullptr ? (m_uStaticFlags | STATIC_FLAG_DESTRUCTIBLE)
                                                        : (m_uStaticFlags & ~STATIC_FLAG_DESTRUCTIBLE);
    StaticPart part;
    part.m_uFlags = m_uStaticFlags;
    part.m_auMarkers[0] = m_auAutoTargetMarkers[0];
    part.m_auMarkers[1] = m_auAutoTargetMarkers[1];
    if (m_pxDestructibilityData != nullptr) {
        part.m_xData = *m_pxDestructibilityData;
    }
    // The version word is written on its own because the layout of the part depends on it, and the
    // reader must know it before it can read the rest.
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kChunkVersion}) &&
           Tavik_FieldList::Write(writer, part, kChunkVersion);
}

bool KX_ServerEntity_StaticObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return WriteStaticPart(writer) && Tavik_ServerEntity_PhysicsObject::FillInChunkBuffer(writer) &&
           KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
}

// The part is read into a local first, so a record that ends early leaves the prop's flags,
// markers and data as they were.
template <class Cursor>
bool KX_ServerEntity_StaticObject::ReadStaticPart(Cursor& cursor) {
    Tavik_Field_U32 versionWord;
    if (cursor.IsInError() || !Tavik_FieldList::Read(cursor, versionWord)) {
        return false;
    }
    const uint32_t version = versionWord.m_xValue;
    if (version < 1 || version > kChunkVersion) {
        // Data of other versions carries no static part: no destructibility, no markers.
        m_uStaticFlags &= ~STATIC_FLAG_DESTRUCTIBLE;
        // Removing the data cannot fail, so this returns true and reading goes on with the physics
        // record straight after the version word.
        return SetDestructibilityData(nullptr);
    }
    StaticPart part;
    if (!Tavik_FieldList::Read(cursor, part, version)) {
        return false;
    }
    uint32_t flags = part.m_uFlags;
    const uint32_t* const markers = part.m_auMarkers;
    if (version == 2) {
        // Version 2 carries the markers whatever its flags say, so the bit is taken from the
        // values: markers 0 and 5 set it, two zeros clear it.
        flags = (markers[0] != 0 || markers[1] != 0) ? (flags | STATIC_FLAG_MARKERS) : (flags & ~STATIC_FLAG_MARKERS);
    }
    const KX_StaticObject_DestructibilityData& data = part.m_xData;
    const bool destructible = (flags & STATIC_FLAG_DESTRUCTIBLE) != 0;
    m_uStaticFlags = flags;
    m_auAutoTargetMarkers[0] = markers[0];
    m_auAutoTargetMarkers[1] = markers[1];
    // The data is copied, so it may point into the local part. A failed copy does not fail the
    // read, since the whole static part has been consumed and the next record can follow.
    if (!SetDestructibilityData(destructible ? &data : nullptr)) {
        // Out of memory: the prop stands without its explosion.
        m_uStaticFlags &= ~STATIC_FLAG_DESTRUCTIBLE;
    }
    return true;
}

// The template's body is only in this file, so derived classes elsewhere link against these two
// instances. Another cursor type needs its own line here.
template bool KX_ServerEntity_StaticObject::ReadStaticPart(Tavik_DataReader& cursor);
template bool KX_ServerEntity_StaticObject::ReadStaticPart(Tavik_Chunk_Stream& cursor);

void KX_ServerEntity_StaticObject::ApplyLoadedFlags() {
    if ((m_uStaticFlags & STATIC_FLAG_NO_COLLISION_ON_LOAD) != 0) {
        SetPhysicalObjectFlags(m_uPhysicalObjectFlags | FLAG_NO_COLLISIONS);
        // The request is used up once: from here on the physical object's flag holds the state,
        // and a later save does not ask for it again.
        m_uStaticFlags &= ~STATIC_FLAG_NO_COLLISION_ON_LOAD;
    }
    if (GetParentEntity() != kNoGuid || GetParentGuid() != kNoGuid) {
        // Gives a prop loaded with a parent the same flag state that a successful AttachToObject
        // leaves.
        SetPhysicalObjectFlags(m_uPhysicalObjectFlags & ~FLAG_STATIC);
    }
}

bool KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    if (!ReadStaticPart(reader)) {
        reader.SetError();
        return false;
    }
    const bool read = Tavik_ServerEntity_PhysicsObject::InitialiseFromChunkBuffer(reader) &&
                      KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
    // The fix-ups run even when one of the base records failed, but not when the static part did,
    // which has already returned above.
    ApplyLoadedFlags();
    if (!read) {
        reader.SetError();
    }
    return read;
}

bool KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    const bool read = ReadStaticPart(data) && Tavik_ServerEntity_PhysicsObject::ReadFromChunkStream(data) &&
                      KX_ServerEntity_PhysicalObject::ReadLevelData(data);
    // The reads stop at the first failure, and here the fix-ups run whichever of the three failed.
    ApplyLoadedFlags();
    if (!read) {
        data.SetError();
    }
    return read;
}
