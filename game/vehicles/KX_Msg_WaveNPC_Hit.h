// Message 0x804C from a wave NPC's server half to its client halves: a hit that did not kill, which plays
// the hit reaction. It carries no data (the server receives the damage itself under the same id, with the
// 48-byte KX_Msg_Damage), so a client takes it whatever its size.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_WaveNPC_Hit : Tavik_Payload<KX_Msg_WaveNPC_Hit, 0x804C, 0> {
    template <class Archive>
    void Fields(Archive&) {}
};
