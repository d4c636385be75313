// A player of the game, local or remote, on this machine: it takes the machine's next player GUID (from
// 1000), is filed in the player registry that routing codes 3 to 6 reach, and announces itself to the
// server with message 89. The game's player character is both this and a client entity, sharing one
// Tavik_Entity (a virtual base here and there).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Entity_Player : public virtual Tavik_Entity {
public:
    static constexpr uint16_t kMessageNewPlayer = 89;

    Tavik_Entity_Player();
    ~Tavik_Entity_Player() override;

    virtual void Render() = 0;
    virtual void SetCamera() = 0;
    virtual void MakeCommandMessageForServer() = 0;

    static Tavik_Hashed_List<Tavik_Entity_Player>& GetList() { return s_xList; }

    static Tavik_Hashed_List<Tavik_Entity_Player> s_xList;
};
