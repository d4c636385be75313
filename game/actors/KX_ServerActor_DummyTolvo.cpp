/*
 * Server half of a decoy double, which waits with zero health and its dynamics ignored until a
 * mode message wakes it. HandleMessage passes such a message to ApplyState, which sets the state,
 * health and place, and then forwards it to the client twins. While the double is the player's
 * body, damage goes on to the owner, who is also told when the double dies. m_uState and
 * m_uOwnerGUID steer this, and a save writes them ahead of the actor's own block.
 */
#include "game/actors/KX_ServerActor_DummyTolvo.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/player/KX_ServerActor_Player.h"

Tavik_Hashed_List<KX_ServerActor_DummyTolvo> KX_ServerActor_DummyTolvo::s_xList(1);

// The owner starts as 999, the default in the create record too, until a load puts the saved one
// in its place.
KX_ServerActor_DummyTolvo::KX_ServerActor_DummyTolvo(uint32_t guid) : KX_ServerActor_DummyTolvo(999, guid) {}

KX_ServerActor_DummyTolvo::KX_ServerActor_DummyTolvo(uint32_t ownerGuid, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kPlayerStanding),
      m_uOwnerGUID(ownerGuid) {
    m_usClassification = kClassification;
    m_iCharType = kCharType;
    SetBBIndex(KX_BoundingBox_System::kPlayerStanding);
    SetHealth(0.0f);
    // Hidden until the decoy starts: the dynamics leave it where it is.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() | DYNAMIC_FLAG_IGNORE_DYNAMICS);
    }
    // Listed from here until the destructor takes it out again, so the list does not keep a
    // destroyed double.
    s_xList.AddToList(this);
}

KX_ServerActor_DummyTolvo::~KX_ServerActor_DummyTolvo() { s_xList.Remove(this); }

// Returns null only when memory runs out. A double whose record cannot be read is still returned,
// listed and with owner 999; the error set on the stream is what tells the caller that the load
// failed.
KX_ServerActor_DummyTolvo* KX_ServerActor_DummyTolvo::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerActor_DummyTolvo* const dummy = new (std::nothrow) KX_ServerActor_DummyTolvo(999, guid);
    if (dummy == nullptr) {
        return nullptr;
    }
    Tavik_EntityCreationData record;
    if (!record.Keep(data)) {
        data.SetError();
        return dummy;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    if (!dummy->InitialiseFromChunkBuffer(reader)) {
        data.SetError();
    }
    return dummy;
}

// ---- Save block -----------------------------------------------------------------------------------------

uint32_t KX_ServerActor_DummyTolvo::GetChunkBufferSize() { return KX_ServerEntity_Actor::GetChunkBufferSize() + 12; }

bool KX_ServerActor_DummyTolvo::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // These three words are the 12 bytes that GetChunkBufferSize adds to the actor's size;
    // InitialiseFromChunkBuffer reads them in the same order.
    writer << kChunkVersion << m_uState << m_uOwnerGUID;
    return !writer.IsInError() && KX_ServerEntity_Actor::FillInChunkBuffer(writer);
}

bool KX_ServerActor_DummyTolvo::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    reader >> version;
    if (reader.IsInError()) {
        return false;
    }
    if (version != kChunkVersion) {
        // Another layout: nothing past its version word can be trusted.
        reader.SetError();
        return false;
    }
    uint32_t state = 0;
    uint32_t owner = 0;
    reader >> state >> owner;
    if (reader.IsInError() || !KX_ServerEntity_Actor::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // Held in locals until the actor's part has loaded too, so a failed load does not change the
    // state or the owner.
    m_uState = state;
    m_uOwnerGUID = owner;
    SetHealth(0.0f);
    return true;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerActor_DummyTolvo::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Msg_DummyTolvo_Mode::kMessageID: {
            KX_Msg_DummyTolvo_Mode mode;
            const bool whole = message->HasData(KX_Msg_DummyTolvo_Mode::kDataSize) && Tavik_MessageData::Read(*message, mode);
            if (whole && mode.m_uMode > DECOY_MODE_NONE) {
                // No such state: neither this half nor the client twins take it.
                return true;
            }
            if (whole) {
                ApplyState(mode.m_uMode, mode.m_xPosition, Tavik_Vector_3(0.0f, mode.m_fYaw, 0.0f));
            }
            // The twins hear of it even without data, as the owner sent it.
            Tavik_Network::Forward(message, Tavik_Network::ROUTE_CLIENT_ENTITY, GetGuid(), true);
            return true;
        }
        case kMessageDamage:
            // While the double holds the player's body, what hurts the body hurts the player.
            if (m_uState == DECOY_MODE_BODY && m_uOwnerGUID != kGuidNone) {
                Tavik_Network::Forward(message, m_uOwnerGUID, GetGuid(), true);
            }
            // Handled in every state: the message does not reach the actor base, and unless the
            // double is the body it simply ends here.
            return true;
        case kMessageCreateRequest:
            MakeCreateMessage();
            return true;
        default:
            return KX_ServerEntity_Actor::HandleMessage(message);
    }
}

// Expects state 0, 1 or 2, which HandleMessage checks first: a 3 would count as awake and take the
// standing box. The move at the end is made in all three states, so a decoy that ends is also put
// at the given place.
void KX_ServerActor_DummyTolvo::ApplyState(uint32_t state, const Tavik_Vector_3& position, const Tavik_Vector_3& euler) {
    m_uState = state;
    if (state == DECOY_MODE_NONE) {
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() | DYNAMIC_FLAG_IGNORE_DYNAMICS);
        }
        SetHealth(0.0f);
    } else {
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() & ~DYNAMIC_FLAG_IGNORE_DYNAMICS);
        }
        SetHealth(kDecoyHealth);
        SetBBIndex(state == DECOY_MODE_BODY ? KX_BoundingBox_System::kPlayerCrouched
                                            : KX_BoundingBox_System::kPlayerStanding);
    }
    if (state == DECOY_MODE_BODY) {
        // The fire stays with the body the player leaves behind.
        KX_ServerActor_Player* const owner = KX_ServerActor_Player::FindLive(m_uOwnerGUID);
        if (owner != nullptr && owner->IsBurning()) {
            // The values are read from the owner, so they are copied before his fire is stopped.
            SetFireState(owner->GetFireSpreadTimer(), owner->GetBurnTimeLeft(), owner->GetFireInstigator());
            owner->StopBeingOnFire(false);
        }
    }
    Tavik_Matrix_3x3 orientation;
    orientation.FromEuler(Tavik_Euler_3(euler.x, euler.y, euler.z));
    TeleportTo(position, orientation);
}

void KX_ServerActor_DummyTolvo::MakeClientUpdateMessage() {
    SendActorUpdate();
    // Cleared after the send, so flags set since the last update are still there while this one is
    // made and gone for the next.
    GetAnimFlags().ClearAll();
}

void KX_ServerActor_DummyTolvo::MakeCreateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_DummyTolvo_Create::kMessageID, KX_Msg_DummyTolvo_Create::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_DummyTolvo_Create create;
    create.m_xPosition = GetPosition();
    Tavik_Euler_3 angles;
    angles.FromMatrix(GetOrientation());
    create.m_fYaw = angles.y;
    create.m_fHealth = GetHealth();
    create.m_uSkin = GetSkin();
    create.m_iCharacterType = GetCharType();
    create.m_uSkinTextureHash = GetTextureHash();
    create.m_uOwnerGUID = m_uOwnerGUID;
    create.m_uDecoyMode = m_uState;
    if (!Tavik_MessageData::Write(create, *message)) {
        // The message was not sent, so it has to be destroyed here.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerActor_DummyTolvo::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A hidden double has zero health as well, so this stops both a second death and the death of
    // a double that is not in use.
    if (GetHealth() <= 0.0f) {
        return;
    }
    if (Tavik_Message* const died = Tavik_Network::CreateMessage(kMessageDied, 0, GetClassification(), nullptr)) {
        died->m_uFlags |= Tavik_Message::kFlagReliable;
        Send(died, m_uOwnerGUID);
    }
    KX_ServerEntity_Actor::MakeDeadByMessage(message);
}

// Ignores its argument and passes false, so a fire that burnt out ends like one that was put out.
// It calls the physical object's version directly, not the actor's as MakeDeadByMessage does.
void KX_ServerActor_DummyTolvo::StopBeingOnFire(bool /*fireBurntOut*/) { KX_ServerEntity_PhysicalObject::StopBeingOnFire(false); }
