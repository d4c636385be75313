/*
 * Joins the engine door with the game's physical object and adds the lock animations. Loading runs
 * through ReadPart for both save data and level streams: the door's own words come first, then the
 * engine door part, then the physical object part, and saving must keep that order. At run time
 * HandleMessage starts an animation when a forwarded lock or unlock arrives, while Update covers
 * the door that was locked before it had closed. Update also swaps the end positions into world
 * space for the length of one call, so they are in the parent's frame at all other times.
 */
#include "game/entities/KX_ServerEntity_Door.h"

#include <new>
#include <type_traits>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

// Tavik_Entity_Server and the engine physical object are virtual bases, so this most derived
// constructor has to initialise them itself; initialisers for them in the classes between are
// ignored.
KX_ServerEntity_Door::KX_ServerEntity_Door(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
    m_usClassification = kClassification;
}

KX_ServerEntity_Door::~KX_ServerEntity_Door() = default;

KX_ServerEntity_Door* KX_ServerEntity_Door::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_Door* const door = new (std::nothrow) KX_ServerEntity_Door(guid);
    if (door == nullptr) {
        return nullptr;
    }
    if (!door->ReadLevelData(data)) {
        data.SetError();
        delete door;
        return nullptr;
    }
    return door;
}

void KX_ServerEntity_Door::SetLockAnims(uint32_t lockedAnim, uint32_t lockedValue, uint32_t unlockedAnim,
                                        uint32_t unlockedValue) {
    m_uLockedAnim = lockedAnim;
    m_uLockedValue = lockedValue;
    m_uUnlockedAnim = unlockedAnim;
    m_uUnlockedValue = unlockedValue;
}

// ---- Messages ---------------------------------------------------------------------------------------------

bool KX_ServerEntity_Door::HandleMessage(const Tavik_Message* message) {
    // The engine door hands lock and unlock to its linked doors and to itself as forwarded copies and
    // acts only on those; the animation follows the same copy, so it is started once per command and
    // judged against the state the command finds.
    if (message != nullptr && (message->m_uFlags & Tavik_Message::kFlagForwarded) != 0 && HasSkin()) {
        // Both tests must run before the base call below, which may change the lock state. A lock
        // on an open door starts nothing here, because Update plays the animation when the door
        // stops; a lock on a locked door is ignored as well.
        if (message->m_usID == kMessageLock && !IsLocked() && !IsOpen()) {
            ChangeAnim(m_uLockedAnim, m_uLockedValue, 0, kAnimBlendTime, 0.0f, 1.0f);
        } else if (message->m_usID == kMessageUnlock && IsLocked()) {
            ChangeAnim(m_uUnlockedAnim, m_uUnlockedValue, 0, kAnimBlendTime, 0.0f, 1.0f);
        }
    }
    // The physical object sees the message only when the engine door returns false. A null message
    // also reaches these calls.
    return Tavik_ServerEntity_Door::HandleMessage(message) || KX_ServerEntity_PhysicalObject::HandleMessage(message);
}

void KX_ServerEntity_Door::MakeClientUpdateMessage() { Tavik_ServerEntity_Door::MakeClientUpdateMessage(); }

// ---- Update -----------------------------------------------------------------------------------------------

void KX_ServerEntity_Door::Update() {
    // The stored end positions are in the parent's frame while the door has a parent; the move works in
    // the world, so they are turned into it for this update and put back afterwards.
    const Tavik_Vector_3 closed = GetClosedPosition();
    const Tavik_Vector_3 open = GetOpenPosition();
    // Sampled before the updates, so that the test further down catches the one update in which
    // the door comes to rest.
    const bool wasMoving = IsMoving();

    KX_ServerEntity_PhysicalObject* parent = nullptr;
    const uint32_t parentGuid = GetParentEntity();
    if (parentGuid != kGuidNone) {
        parent = KX_ServerEntity_PhysicalObject::s_xList.FindObject(parentGuid);
        // A door naming itself as parent would be offset by its own position. Without a usable
        // parent, the stored positions are used as world positions as they stand.
        if (parent == this || (parent != nullptr && parent->IsDestroyed())) {
            parent = nullptr;
        }
    }
    Tavik_Vector_3 parentPosition;
    Tavik_Matrix_3x3 parentOrientation;
    if (parent != nullptr) {
        parentPosition = parent->GetPosition();
        parentOrientation = parent->GetOrientation();
        // With an unrotated parent at (10, 0, 0), a closed position of (1, 0, 0) becomes (11, 0,
        // 0) for this update.
        SetPositions(parentPosition + parentOrientation.Transform(closed),
                     parentPosition + parentOrientation.Transform(open));
    }

    KX_ServerEntity_PhysicalObject::Update();
    Tavik_ServerEntity_Door::Update();

    if (parent != nullptr) {
        // The transpose undoes the rotation applied above, using the parent's place as sampled
        // before the move. With the parent at (10, 0, 0) and unrotated, a door that reached (11.5,
        // 0, 0) gets the relative position (1.5, 0, 0).
        m_xRelativePosition = parentOrientation.TransposeTransform(GetPosition() - parentPosition);
    }
    // A door locked while open takes its locked animation once it has closed.
    if (wasMoving && !IsMoving() && IsLocked() && HasSkin()) {
        ChangeAnim(m_uLockedAnim, m_uLockedValue, 0, kAnimBlendTime, 0.0f, 1.0f);
    }
    // Must be reached on every path: world positions left in place would be transformed by the
    // parent again in the next update.
    SetPositions(closed, open);
}

// ---- Level and save data ----------------------------------------------------------------------------------

uint32_t KX_ServerEntity_Door::GetChunkBufferSize() {
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + Tavik_ServerEntity_Door::GetChunkBufferSize() +
           kOwnChunkBytes;
}

bool KX_ServerEntity_Door::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // LockAnims holds both animations and then both values, whereas the class pairs each animation
    // with its value, so the order of these initialisers matters. The leading 0 is the version 1
    // word, which version 3 does not write.
    const LockAnims anims{0, m_uLockedAnim, m_uUnlockedAnim, m_uLockedValue, m_uUnlockedValue};
    if (!writer.WriteU32(kChunkVersion) || !Tavik_FieldList::Write(writer, anims, kChunkVersion)) {
        return false;
    }
    return Tavik_ServerEntity_Door::FillInChunkBuffer(writer) && KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_Door::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool KX_ServerEntity_Door::ReadLevelData(Tavik_Chunk_Stream& data) { return ReadPart(data); }

template <class Cursor>
bool KX_ServerEntity_Door::ReadPart(Cursor& cursor) {
    uint32_t version = 0;
    if (cursor.IsInError() || !cursor.ReadU32(version)) {
        return false;
    }
    // A version that carries none of the door's words keeps the animations it has.
    LockAnims anims{0, m_uLockedAnim, m_uUnlockedAnim, m_uLockedValue, m_uUnlockedValue};
    // Version 1 reads its one unused word and changes no animation; version 2 replaces the
    // animations but keeps the values.
    if (version == 1 || version == 2 || version == 3) {
        if (!Tavik_FieldList::Read(cursor, anims, version)) {
            return false;
        }
    }
    // A short set of own words returns before this point and changes nothing. A failure in the
    // base parts below comes after these members have been replaced.
    m_uLockedAnim = anims.m_uLockedAnim;
    m_uUnlockedAnim = anims.m_uUnlockedAnim;
    m_uLockedValue = anims.m_uLockedValue;
    m_uUnlockedValue = anims.m_uUnlockedValue;

    bool partsRead = false;
    // The two cursor types need differently named base readers, and if constexpr compiles only the
    // matching pair. Both pairs read in the order that FillInChunkBuffer writes.
    if constexpr (std::is_same_v<Cursor, Tavik_DataReader>) {
        partsRead = Tavik_ServerEntity_Door::InitialiseFromChunkBuffer(cursor) &&
                    KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(cursor);
    } else {
        partsRead = Tavik_ServerEntity_Door::ReadLevelData(cursor) && KX_ServerEntity_PhysicalObject::ReadLevelData(cursor);
    }
    if (!partsRead) {
        return false;
    }
    TakeLoadedAnimation();
    return true;
}

// Called once both base parts are read, so it judges the lock state and skin they leave. It sets
// the animation words directly, without the blend that ChangeAnim is given elsewhere.
void KX_ServerEntity_Door::TakeLoadedAnimation() {
    if (!HasSkin()) {
        return;
    }
    if (IsLocked() && m_uLockedAnim != 0) {
        m_uAnimationHash = m_uLockedAnim;
        m_uSecondAnimationWord = m_uLockedValue;
    } else if (!IsLocked() && m_uUnlockedAnim != 0) {
        m_uAnimationHash = m_uUnlockedAnim;
        m_uSecondAnimationWord = m_uUnlockedValue;
    } else {
        // The animation for the present lock state is 0, so the door keeps the one it loaded with.
        return;
    }
    SetSkinHash(m_uSkinHash);
    ResetCollisionObject();
}
