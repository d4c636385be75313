// Message 0x806E: a wave NPC's state, sent by its server half every frame. The first one for a GUID
// makes the NPC's client half. Its first 60 bytes are the engine's cutscene hierarchy actor update, whose
// texture word the wave NPC leaves zero. The sender, the client factory and the tests share this one
// layout of the 84 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "game/vehicles/KX_WAVENPC_TYPE.h"

struct KX_Msg_WaveNPC_ClientUpdateStandard : Tavik_Msg_ServerCutsceneActorHierarchy,
                                             Tavik_FieldRecord<KX_Msg_WaveNPC_ClientUpdateStandard> {
    using Tavik_FieldRecord<KX_Msg_WaveNPC_ClientUpdateStandard>::Read;
    using Tavik_FieldRecord<KX_Msg_WaveNPC_ClientUpdateStandard>::Write;
    template <class Archive>
    void Fields(Archive& archive) {
        Tavik_Msg_ServerCutsceneActorHierarchy::Fields(archive);
        archive(m_xWeaponOrientation, m_ucWeaponFiring);
        // Behind the firing flag the record is padded to a whole number of words.
        archive.Pad(3);
        archive(m_iKind);
    }

    static constexpr uint16_t kMessageID = 0x806E;
    static constexpr uint32_t kDataSize = 84;

    // Where the firing byte lies in the data, for the guns that read only that byte of the update.
    static uint32_t GetWeaponFiringOffset() {
        const KX_Msg_WaveNPC_ClientUpdateStandard update;
        return Tavik_FieldList::GetOffset(update, update.m_ucWeaponFiring);
    }

    // The server weapon's orientation; the identity without a weapon.
    Tavik_Quat m_xWeaponOrientation;
    // The server weapon is firing (the flak cannon sends its firing-enabled flag here instead).
    uint8_t m_ucWeaponFiring = 0;
    int32_t m_iKind = KX_WAVENPC_BASE;  // KX_WAVENPC_TYPE
};
