/*
 * Runs the client copy of a level prop from network messages. An update first gives this class its
 * auto-target markers and physical flags, then the same message passes to the engine handler and,
 * if unhandled there, to the game one. The flags control interpolation, membership of the weapons'
 * target list and the explosive state, which the targeting queries read later. The object is
 * entered by pointer in its registry and perhaps in the target list, so its destructor must leave
 * both.
 */
#include "game/entities/KX_ClientEntity_StaticObject.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ClientEntity_StaticObject> KX_ClientEntity_StaticObject::s_xList(128);

KX_ClientEntity_StaticObject::KX_ClientEntity_StaticObject(bool interpolate) {
    m_usClassification = kClassification;
    if (!interpolate) {
        // This is not final: ApplyPhysicalFlags creates an interpolator again once an update
        // carries FLAG_ATTACHED.
        DeleteInterpolator();
    }
    s_xList.AddToList(this);
}

KX_ClientEntity_StaticObject::~KX_ClientEntity_StaticObject() {
    if (m_bOnTargetList) {
        KX_Weapon::RemoveFromTargetList(this);
        m_bOnTargetList = false;
    }
    s_xList.Remove(this);
}

KX_ClientEntity_StaticObject* KX_ClientEntity_StaticObject::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_StaticObject_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_StaticObject* const object = new (std::nothrow) KX_ClientEntity_StaticObject(false);
    if (object != nullptr) {
        object->HandleMessage(message);
    }
    return object;
}

bool KX_ClientEntity_StaticObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    uint32_t extra = 0;
    // Version 0 takes one word and higher versions take two. The second word is not used, but it
    // must be read so that the engine record starts at the right place.
    if (!reader.ReadU32(version) || (version > 0 && !reader.ReadU32(extra))) {
        reader.SetError();
        return false;
    }
    // The two records lie one after the other, so this order is fixed, and a failure in the first
    // leaves the second unread.
    return Tavik_ClientEntity_PhysicalObject::InitialiseFromChunkBuffer(reader) &&
           KX_ClientEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
}

void KX_ClientEntity_StaticObject::Update() {
    Tavik_ClientEntity_PhysicsObject::Update();
    Tavik_Entity::Update();
}

bool KX_ClientEntity_StaticObject::ApplyStaticUpdate(const Tavik_Message& message) {
    KX_Msg_StaticObject_ClientUpdate update;
    // Nothing is stored until the whole record has been read, so a failed read leaves the old
    // markers and flags in force.
    if (!Tavik_MessageData::Read(message, update)) {
        return false;
    }
    m_auAutoTargetMarkers[0] = update.m_auMarkers[0];
    m_auAutoTargetMarkers[1] = update.m_auMarkers[1];
    ApplyPhysicalFlags(update.m_xPhysical.m_uPhysicalObjectFlags);
    return true;
}

void KX_ClientEntity_StaticObject::ApplyPhysicalFlags(uint32_t flags) {
    // Placed by this update even though the object does not interpolate.
    m_ucPositionTaken = 0;
    if (GetInterpolator() == nullptr && (flags & FLAG_ATTACHED) != 0) {
        // A prop that rides something moves smoothly from now on.
        CreateInterpolator();
    }
    if ((flags & FLAG_AUTO_TARGET) != 0) {
        // Updates repeat the flag, so the member makes each change of list happen once. Flags
        // 0xC0000 add the prop and make it explosive; a following 0x40000 removes it from the list
        // but leaves it explosive.
        if (!m_bOnTargetList) {
            KX_Weapon::AddToTargetList(this);
            m_bOnTargetList = true;
        }
    } else if (m_bOnTargetList) {
        KX_Weapon::RemoveFromTargetList(this);
        m_bOnTargetList = false;
    }
    m_bExplosive = (flags & FLAG_EXPLOSIVE) != 0;
}

void KX_ClientEntity_StaticObject::DestroyIfEmptyAndDead() {
    // Health alone is not enough: a dead prop that still has a shape or skin stays. The last test
    // keeps later messages from destroying it twice.
    if (m_xShapeInstance.GetShapeOrSkinHashID() == 0 && GetHealth() <= 0.0f && !IsDestroyed()) {
        SetAsDestroyed();
    }
}

bool KX_ClientEntity_StaticObject::HandleMessage(const Tavik_Message* message) {
    // An update too short for a prop's record is no update at all.
    if (message != nullptr && message->m_usID == KX_Msg_StaticObject_ClientUpdate::kMessageID &&
        !ApplyStaticUpdate(*message)) {
        return true;
    }
    // The flags are applied before this call, so the position mark is cleared and any new
    // interpolator exists when the engine handles the same update.
    bool handled = Tavik_ClientEntity_PhysicsObject::HandleMessage(message);
    if (!handled) {
        handled = KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    // Checked last, because the handlers above may have changed the health or the model.
    DestroyIfEmptyAndDead();
    return handled;
}

bool KX_ClientEntity_StaticObject::IsHostile(uint32_t /*otherGuid*/) const { return IsExplosive(); }

uint32_t KX_ClientEntity_StaticObject::GetNumAutoTargetPositions() const {
    const uint32_t count = (m_auAutoTargetMarkers[0] != 0 ? 1u : 0u) + (m_auAutoTargetMarkers[1] != 0 ? 1u : 0u);
    // With both markers 0 the answer is still 1, since GetAutoTargetPosition can give a position
    // without a marker.
    return count > 0 ? count : 1u;
}

void KX_ClientEntity_StaticObject::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const {
    // The index test comes first to guard the array. An unset marker, or one the lookup cannot
    // find, falls through to the box.
    if (index < 2 && m_auAutoTargetMarkers[index] != 0 &&
        m_xShapeInstance.GetMarkerLocationFromHash(m_auAutoTargetMarkers[index], &out, nullptr)) {
        return;
    }
    const Tavik_Bounding_Box& box = m_xShapeInstance.GetWorldBox();
    // A box whose minimum exceeds its maximum on some axis is empty and has no usable centre.
    if (box.minX <= box.maxX && box.minY <= box.maxY && box.minZ <= box.maxZ) {
        out = box.GetCentre();
        return;
    }
    // No placed model yet: where the object stands.
    out = GetCurrentPosition();
}

void KX_ClientEntity_StaticObject::MakeDead() {
    // Fragments are made from the shape, so a prop without one skips them but still dies normally.
    if (m_xShapeInstance.GetShape() != nullptr) {
        Tavik_Fragment_System::GenerateFragments(m_xShapeInstance, nullptr, 1.0f);
    }
    Tavik_ClientEntity_PhysicalObject::MakeDead();
}
