// The engine's two message handlers: routing code 0 reaches the server handler on the machine that runs
// the server, routing code 1 the client handler of the machine that routes it. They act on the engine's
// own system messages and pass everything else to the transport and then to the game.
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Msg_ClientGuids.h"
#include "engine/net/Tavik_Msg_PlayerRemoved.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Music_System.h"

namespace {

constexpr uint32_t kGuidNone = Tavik_Message::kGuidNone;

// Update packages carry a 16-bit length: a longer record is cut to what that length can say rather than
// wrapped round to a short one.
uint16_t PackageSize(const Tavik_Message* message) {
    return message->m_uSize > 0xFFFFu ? uint16_t(0xFFFF) : static_cast<uint16_t>(message->m_uSize);
}

}  // namespace

void Tavik_Network::ServerMessageHandler(Tavik_Message* message) {
    if (message == nullptr) {
        return;
    }
    switch (message->m_usID) {
        case MSG_META_MUSIC_A:
        case MSG_META_MUSIC_B:
            // Music zones switch on the server's machine too; the remote clients follow.
            Tavik_MetaMusic_System::HandleMessage(message);
            Forward(message, ROUTE_REMOTE_CLIENTS, kGuidNone, false);
            break;
        case MSG_SKIP_CUTSCENES:
            // The sender's machine skipped its cutscenes before asking.
            Forward(message, ROUTE_CLIENTS_BUT_OWNER, kGuidNone, false);
            break;
        default:
            if (!Platform_ServerMessageHandler(message) && s_pfnProject_ServerMessageHandler != nullptr) {
                s_pfnProject_ServerMessageHandler(message);
            }
            break;
    }
}

void Tavik_Network::ClientMessageHandler(Tavik_Message* message) {
    if (message == nullptr || !Project_ShouldMessageBeHandledOnClient(message)) {
        return;
    }
    switch (message->m_usID) {
        case MSG_META_MUSIC_A:
        case MSG_META_MUSIC_B:
        case MSG_META_MUSIC_C:
        case MSG_META_MUSIC_D:
        case MSG_META_MUSIC_E:
            Tavik_MetaMusic_System::HandleMessage(message);
            break;
        case MSG_MUSIC_TRACK:
            Tavik_Music_System::HandleMessage(message);
            break;
        case MSG_UPDATE_PACKAGE:
            // Only the server sends update packages; one from a client machine could bring client
            // entities into being here and is dropped.
            if (message->m_pData != nullptr && message->m_uOrigin != Tavik_Message::ORIGIN_CLIENT_MACHINE) {
                Tavik_NetMsg_System::ProcessSlaveUpdatePackage(message->m_pData, PackageSize(message),
                                                              message->m_fTime);
            }
            break;
        case MSG_CLIENT_GUIDS: {
            Tavik_Msg_ClientGuids guids;
            if (Tavik_MessageData::Read(*message, guids)) {
                s_uNextClientGuid = guids.m_uFirstGuid;
                s_uInitialClientGuid = guids.m_uFirstGuid;
                s_bReceivedValidClientGuids = true;
                Tavik_Timers::UpdateServerAbsoluteTime(message->m_fTime, GetLatency(), true);
            }
            break;
        }
        case MSG_PLAYER_REMOVED: {
            // Data too short to hold the reason keeps the previous one.
            Tavik_Msg_PlayerRemoved removed;
            if (Tavik_MessageData::Read(*message, removed)) {
                s_eReasonForDisconnection = removed.m_uReason;
            }
            s_bConnectionOkay = false;
            break;
        }
        case MSG_TEXTURE_ANIMATION:
            Tavik_TextureAnimation_System::HandleMessage(message);
            break;
        case MSG_BEAM:
            Tavik_Beam_System::HandleMessage(message);
            break;
        case MSG_SKIP_CUTSCENES:
            // Another machine skipped its cutscenes: skip the same ones here.
            Tavik_Cutscene_System::RequestSkipCutscenes();
            break;
        case MSG_IGNORED:
            break;
        default:
            if (!Platform_ClientMessageHandler(message) && s_pfnProject_ClientMessageHandler != nullptr) {
                s_pfnProject_ClientMessageHandler(message);
            }
            break;
    }
}
