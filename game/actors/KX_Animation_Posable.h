// The game's posable animation: the engine instance whose spine and head code can turn, with the game's
// posable bone table (the posable slots map to themselves).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/animation/Tavik_Animation_Posable.h"

// Seven posable slots, each naming its own index.
extern const int g_aiPosableBoneIndexArray[7];

class KX_Animation_Posable : public Tavik_Animation_Posable {
public:
    explicit KX_Animation_Posable(unsigned int skinHash);
    ~KX_Animation_Posable() override;

    const int* GetPosableBoneIndexArray() const override;
};
