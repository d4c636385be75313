/*
 * Turns level records and network messages into cutscene entities. The two maker functions sit in
 * one static table, which Register hands to the entity system. The server maker goes by record
 * type and returns its new object; the client maker goes by message ID, passes the first message
 * or pose on to the new twin and keeps no pointer to it. Its bool tells the caller whether the
 * message was taken, which is not the same as something having been made.
 */
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"

#include <new>

#include "engine/cutscene/Tavik_ClientEntity_CutsceneController.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorCamera.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorShape.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

constexpr uint16_t kTypeCutsceneController = 3;

// Compared with m_usID in ClientCreateEntity, so each number must equal the one its sender uses.
enum : uint16_t {
    MSG_CLIENT_UPDATE = 84,
    MSG_CUTSCENE_CONTROLLER_A = 92,
    MSG_CUTSCENE_CONTROLLER_B = 93,
    MSG_CUTSCENE_NO_ENTITY = 95,
    MSG_CUTSCENE_ACTOR_HIERARCHY = 96,
    MSG_CUTSCENE_ACTOR_SHAPE = 106,
    MSG_CUTSCENE_ACTOR_NO_ENTITY = 112,
};

// MSG_CLIENT_UPDATE alone does not identify a camera: 84 with classification 12 makes one, 84 with
// another classification is declined.
constexpr uint16_t kClassificationCutsceneCamera = 12;

Tavik_EntityKindTable MakeTable() {
    Tavik_EntityKindTable table;
    table.m_pfnMakeServerEntity = &Tavik_CutsceneEntity_Factory::MakeServerEntity;
    table.m_pfnClientCreateEntity = &Tavik_CutsceneEntity_Factory::ClientCreateEntity;
    return table;
}

// Register passes the address of this object, not a copy, so it needs static lifetime; a table
// local to Register could leave a dangling pointer behind.
const Tavik_EntityKindTable g_xKinds = MakeTable();

}  // namespace

void Tavik_CutsceneEntity_Factory::Register() { Tavik_Entity_System::RegisterEntityKinds(&g_xKinds); }

// Null has two causes the caller cannot tell apart: a type other than 3, which leaves the stream
// unread, or a failed allocation.
Tavik_Entity_Server* Tavik_CutsceneEntity_Factory::MakeServerEntity(uint32_t guid, uint16_t type,
                                                                   Tavik_Chunk_Stream& data) {
    if (type != kTypeCutsceneController) {
        return nullptr;
    }
    return new (std::nothrow) Tavik_ServerEntity_CutsceneController(guid, data);
}

bool Tavik_CutsceneEntity_Factory::ClientCreateEntity(Tavik_Message* message) {
    // Allocation failure makes nothing; the message still counts as taken. So does a message too short
    // for what it makes, or refused: every twin is made only from a payload that read whole.
    switch (message->m_usID) {
        case MSG_CUTSCENE_NO_ENTITY:
        case MSG_CUTSCENE_ACTOR_NO_ENTITY:
            return true;
        case MSG_CLIENT_UPDATE:
            if (message->m_usClassification != kClassificationCutsceneCamera) {
                return false;
            }
            // A camera twin made from a pose it cannot read would put the game camera at the origin.
            if (!Tavik_MessageData::ReadsWhole<Tavik_Msg_ServerCutsceneActorCamera>(message)) {
                return true;
            }
            // The message that brings the twin about is also its first input, so no second message
            // is needed to start it.
            if (auto* const camera = new (std::nothrow) Tavik_ClientEntity_ServerCutsceneActorCamera()) {
                camera->HandleMessage(message);
            }
            return true;
        case MSG_CUTSCENE_CONTROLLER_A:
        case MSG_CUTSCENE_CONTROLLER_B:
            if (!Tavik_MessageData::ReadsWhole<Tavik_Msg_CutsceneControllerStart>(message)) {
                return true;
            }
            if (auto* const controller = new (std::nothrow) Tavik_ClientEntity_CutsceneController()) {
                controller->HandleMessage(message);
            }
            return true;
        case MSG_CUTSCENE_ACTOR_HIERARCHY: {
            // The actor and its first pose come from the message's whole layout.
            Tavik_Msg_ServerCutsceneActorHierarchy data;
            // Unlike the camera and controller cases, a failed read here declines the message.
            if (!Tavik_MessageData::Read(*message, data)) {
                return false;
            }
            auto* const actor = new (std::nothrow) Tavik_ClientEntity_ServerCutsceneActorHierarchy(
                data.m_uCutsceneHash, data.m_sSkinIndex, data.m_sAnimationIndex, data.m_iAnimationMode,
                data.m_fAnimationStart, data.m_uFlags, data.m_uTextureHash, false);
            if (actor != nullptr) {
                // The constructor is given no pose, so the first one follows at once, stamped with
                // the message's time.
                actor->ProcessNewPositionAndOrientationData(data.m_xPosition, data.m_xOrientation, message->m_fTime);
            }
            return true;
        }
        case MSG_CUTSCENE_ACTOR_SHAPE: {
            Tavik_Msg_ServerCutsceneActorShape data;
            if (!Tavik_MessageData::Read(*message, data)) {
                return false;
            }
            // Same order as for the hierarchy: read the whole payload, construct, then pose.
            auto* const actor = new (std::nothrow)
                Tavik_ClientEntity_ServerCutsceneActorShape(data.m_uCutsceneHash, data.m_uShapeHash);
            if (actor != nullptr) {
                actor->ProcessNewPositionAndOrientationData(data.m_xPosition, data.m_xOrientation, message->m_fTime);
            }
            return true;
        }
        default:
            return false;
    }
}
