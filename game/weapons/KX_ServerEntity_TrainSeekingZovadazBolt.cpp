/*
 * Adds a direct hit on the train to the Zovadaz bolt. Until the bolt is launched, Update copies
 * the firer's shoot-to-miss flag, which TimerReachedZero later weighs together with the bolt's
 * health and the presence of a vehicle. The flag is saved behind the bolt's own block, so reading
 * it back depends on that block having been read to its end.
 */
#include "game/weapons/KX_ServerEntity_TrainSeekingZovadazBolt.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/weapons/KX_MachineProjectiles.h"
#include "game/weapons/KX_ProjectileVehicleLinks.h"

KX_ServerEntity_TrainSeekingZovadazBolt::KX_ServerEntity_TrainSeekingZovadazBolt(uint32_t guid)
    : KX_ServerEntity_TrainSeekingZovadazBolt(guid, kClassification) {}

KX_ServerEntity_TrainSeekingZovadazBolt::KX_ServerEntity_TrainSeekingZovadazBolt(uint32_t guid, uint16_t classification)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_ZovadazBolt(guid) {
    // The bolt's constructor takes no classification, so this kind's own is set once the base is
    // built.
    m_usClassification = classification;
}

KX_ServerEntity_TrainSeekingZovadazBolt::~KX_ServerEntity_TrainSeekingZovadazBolt() = default;

void KX_ServerEntity_TrainSeekingZovadazBolt::CopyFirersShootToMiss() {
    bool shootToMiss = false;
    // When the lookup fails, the flag keeps its earlier value.
    if (KX_ProjectileVehicleLinks::Get().m_pfnWaveNPCShootToMiss(GetFirerGuid(), shootToMiss)) {
        SetShootToMiss(shootToMiss);
    }
}

void KX_ServerEntity_TrainSeekingZovadazBolt::Update() {
    // After launch the flag is fixed, so a later change in the firer does not alter a bolt in
    // flight.
    if (m_ucLaunched == 0) {
        CopyFirersShootToMiss();
    }
    KX_ServerEntity_ZovadazBolt::Update();
}

void KX_ServerEntity_TrainSeekingZovadazBolt::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    const uint32_t vehicle = KX_ProjectileVehicleLinks::SimpleVehicleGuid();
    // Health is above zero only if the bolt was not shot down; a bolt that was still gets its
    // blast below, without the train's damage.
    if (m_ucShootToMiss == 0 && GetHealth() > 0.0f && vehicle != 999) {
        // The bolt's position is where the vehicle was hit.
        machine_projectiles::SendVehicleDamage(vehicle, GetFirerGuid(), kVehicleDamage, GetFirerGuid(), kWeaponID,
                                               Tavik_Vector_3(0.0f, 0.0f, 0.0f), GetPosition());
    }
    // Comes last because it ends the bolt; a further call then stops at the check at the top and
    // the train is not hit twice.
    KX_ServerEntity_ZovadazBolt::TimerReachedZero();
}

uint32_t KX_ServerEntity_TrainSeekingZovadazBolt::GetChunkBufferSize() {
    return KX_ServerEntity_ZovadazBolt::GetChunkBufferSize() + kSeekingSaveBytes;
}

bool KX_ServerEntity_TrainSeekingZovadazBolt::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return KX_ServerEntity_ZovadazBolt::FillInChunkBuffer(writer) && writer.WriteU32(kSeekingSaveVersion) &&
           writer.WriteU32(m_ucShootToMiss);
}

bool KX_ServerEntity_TrainSeekingZovadazBolt::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t arcVersion = 0;
    if (!ReadArcBlock(reader, arcVersion)) {
        return false;
    }
    if (arcVersion != kSaveVersion) {
        // The words that follow would be read from the middle of the arc's fields.
        reader.SetError();
        return false;
    }
    uint32_t version = 0;
    uint32_t shootToMiss = 0;
    if (!reader.ReadU32(version) || !reader.ReadU32(shootToMiss)) {
        reader.SetError();
        return false;
    }
    // Both words have been consumed by now, so another version only leaves the flag as it was and
    // the record is still accepted.
    if (version == kSeekingSaveVersion) {
        m_ucShootToMiss = shootToMiss != 0 ? 1 : 0;
    }
    return true;
}
