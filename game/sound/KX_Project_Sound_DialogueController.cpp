// The game's side of the dialogue controller's hooks: whether a tannoy line may play, and a line's text
// handed to every local player to show.
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/sound/KX_Sound_DialogueController.h"

bool TannoyDialogueMemory::Project_ShouldPlayThisSound() const {
    return KX_Sound_DialogueController::ShouldPlayTannoySound(m_uSoundID, m_uSpeakerFlags);
}

// The text is for the players on this console only: the message is handed to each local player's
// actor rather than sent.
void Tavik_Sound_DialogueController::Project_SendShowTextMessage(uint32_t page, uint32_t text, uint32_t speakerFlags) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_ShowText::kMessageID, KX_Msg_ShowText::kDataSize, 0,
                                                                nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_ShowText show;
    show.m_uTextID = text;
    show.m_uPage = page;
    show.m_uSpeakerFlags = speakerFlags;
    if (message->m_pData != nullptr && Tavik_MessageData::Write(show, *message)) {
        Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false);
        for (; !it.Done(); it.Next(false)) {
            it.GetCurrent()->HandleMessage(message);
        }
    }
    Tavik_Network::DestroyMessage(message);
}
