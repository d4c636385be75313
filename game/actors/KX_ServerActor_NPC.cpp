#include "game/actors/KX_ServerActor_NPC.h"

#include <new>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_Msg_Damage.h"

Tavik_Hashed_List<KX_ServerActor_NPC> KX_ServerActor_NPC::s_xList(64);

KX_ServerActor_NPC::KX_ServerActor_NPC(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
    m_pxAISystem = new (std::nothrow) KX_AI_System();
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->SetOwnerNPC(this);
    }
}

KX_ServerActor_NPC::~KX_ServerActor_NPC() {
    delete m_pxAISystem;
    s_xList.Remove(this);
}

bool KX_ServerActor_NPC::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }

void KX_ServerActor_NPC::SetDynamicObject(Tavik_Dynamic_Object* dynamicObject) {
    m_pxDynamicObject = dynamicObject;
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->GetMovementSystem().SetDynamicObject(dynamicObject);
    }
}

Tavik_Vector_3 KX_ServerActor_NPC::GetPosition() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetPosition() : m_xPosition;
}

Tavik_Matrix_3x3 KX_ServerActor_NPC::GetOrientation() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetOrientation() : m_xOrientation;
}

void KX_ServerActor_NPC::SendStatusUpdateMessage(int32_t status) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_NPC_Status::kMessageID, KX_Msg_NPC_Status::kDataSize, GetClassification(),
                                     nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_NPC_Status payload;
    payload.m_ucStatus = static_cast<uint8_t>(status);
    Tavik_MessageData::Write(payload, *message);
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerActor_NPC::MakeSound(uint32_t soundId) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Actor_Speech::kMessageID,
                                                                KX_Msg_Actor_Speech::kDataSize, GetClassification(),
                                                                nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Actor_Speech speech;
    speech.m_uWhat = soundId;
    speech.m_uMode = KX_Msg_Actor_Speech::MODE_PLAIN_SOUND;
    Tavik_MessageData::Write(speech, *message);
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

bool KX_ServerActor_NPC::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (m_pxAISystem != nullptr && KX_AI_System::IsMessageForAI(message->m_usID)) {
        m_pxAISystem->HandleMessage(message);
        if (message->m_usID != KX_Msg_Damage::kMessageID) {
            return true;
        }
    }
    switch (message->m_usID) {
        case kMessageActivate:
            SetNPCFlag(NPC_FLAG_ACTIVE, true);
            if (m_pxAISystem != nullptr && m_fHealth > 0.0f) {
                m_pxAISystem->Update(true);
            }
            return true;
        case kMessageDeactivate:
            SetNPCFlag(NPC_FLAG_ACTIVE, false);
            if (m_pxAISystem != nullptr) {
                m_pxAISystem->HandleMessage(message);
            }
            return true;
        default:
            return Tavik_Entity_Server::HandleMessage(message);
    }
}

void KX_ServerActor_NPC::Update() {
    if (m_pxAISystem != nullptr && IsActive() && m_fHealth > 0.0f) {
        m_pxAISystem->Update(false);
    }
    Tavik_Entity_Server::Update();
}
