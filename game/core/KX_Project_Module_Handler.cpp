// The game's side of the module handler: the modules around every server player are kept linked in
// (the players' bit), so that what happens near a player on another machine is not culled away.
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"

#include "game/player/KX_ServerActor_Player.h"

void Tavik_Module_Handler::Project_UpdateLinkedInListForPlayers() {
    Tavik_Module_Handler& handler = Tavik_Module_System::s_xHandler;
    handler.ClearPlayersBit();
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player == nullptr) {
            continue;
        }
        const Tavik_Vector_3& position = player->GetPosition();
        handler.TestModuleTree(Tavik_Bounding_Box(position, position), &Tavik_Module_System::BuildLinkedInListCallback);
    }
}
