// What the gun emplacement tests build on: the level world with the game's factories and the actors'
// collision boxes, a heavy machine gun loaded through the chunk loader from the tools' writers, a
// server player, and a local client player whose profile binds the keys the test drives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_String.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/player/KX_GameCamera.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tests/game/entities/LevelLogicTestSupport.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace emplacement_test {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kGun = 5300;
constexpr uint32_t kPlayer = 1000;
constexpr uint16_t kHeavyMachineGunType = 0x8019;

// The usable static part of a gun: enabled, a toggle that starts on, its body turned by the yaw.
inline Bytes UsablePart(float bodyYaw = 0.0f, uint32_t usableFlags = 0xB0000000u) {
    tools::UsableStaticObjectRecord record;
    record.version = 2;
    record.usable.box = {-2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f};
    record.usable.flags = usableFlags;
    record.engine.position = {0.0f, 0.0f, 10.0f};
    record.engine.rotation = {0.0f, std::sin(0.5f * bodyYaw), 0.0f, std::cos(0.5f * bodyYaw)};
    record.engine.health = 100.0f;
    tools::StaticObjectRecord prop;
    prop.physical = record.engine;
    record.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    return tools::UsableStaticObjectRecordWriter::Record(record);
}

inline tools::GunEmplacementRecord GunRecord(uint32_t version, float restYaw = 0.0f) {
    tools::GunEmplacementRecord record;
    record.version = version;
    record.minYaw = -0.5f;
    record.maxYaw = 0.5f;
    record.minPitch = -0.25f;
    record.maxPitch = 0.25f;
    record.packedRest = tools::GunEmplacementRecordWriter::PackYaw(restYaw);
    record.usableStaticRecord = UsablePart();
    return record;
}

class GunPlayer : public KX_ClientActor_Player {
public:
    GunPlayer() : KX_ClientActor_Player(0, 0) {}
    using KX_ClientActor_Player::HandleMessage;
};

class EmplacementWorld : public level_logic_test::LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        Tavik_Animation_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        KX_Upgradeable_Object::Initialise();
        m_fSavedTime = Tavik_Timers::s_fLocalScaledTime;
        m_pxProfile = new KX_PlayerProfile();
        for (uint32_t& key : m_pxProfile->GetKeyConfig().m_auKeys) {
            key = 0;
        }
        m_pxProfile->m_fHorizontalSensitivity = 1.0f;
        m_pxProfile->m_fVerticalSensitivity = 1.0f;
        // The first player's profile applies its blood and volume settings (all off in a zero record):
        // they are put back when the test ends.
        m_bSavedBlood = KX_Settings::s_bBloodEnabled;
        m_fSavedMusicVolume = Tavik_Sound_System::GetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_MUSIC);
        m_fSavedEffectsVolume = Tavik_Sound_System::GetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_SFX);
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
        ClearInput();
    }
    void TearDown() override {
        ClearInput();
        KX_ClientActor_Player::DeleteAll();
        LevelWorld::TearDown();
        Tavik_Animation_System::Reset();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        KX_Settings::s_bBloodEnabled = m_bSavedBlood;
        Tavik_Sound_System::SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_MUSIC, m_fSavedMusicVolume);
        Tavik_Sound_System::SetSoundGroupVolume(Tavik_Sound_System::SOUNDGROUP_SFX, m_fSavedEffectsVolume);
        KX_Upgradeable_Object::Initialise();
        Tavik_Timers::s_fLocalScaledTime = m_fSavedTime;
    }

    static void ClearInput() {
        for (uint32_t key = 0; key < TAVIK_KEYID_COUNT; ++key) {
            Tavik_UserInput::CurrentInput[key] = 0;
            Tavik_UserInput::PreviousInput[key] = 0;
        }
        for (float& axis : Tavik_UserInput::AxisValue) {
            axis = 0.0f;
        }
    }
    // Binds the slot to a key and sets the key's previous and current readings.
    void SetKeySlot(uint32_t slot, uint8_t previous, uint8_t current, uint32_t key = 0) {
        key = key != 0 ? key : 100 + slot;
        m_pxProfile->GetKeyConfig().m_auKeys[slot] = key;
        if (key < TAVIK_KEYID_COUNT) {
            Tavik_UserInput::PreviousInput[key] = previous;
            Tavik_UserInput::CurrentInput[key] = current;
        }
    }
    // Binds the slot to a controller axis and sets its value.
    void SetAxisSlot(uint32_t slot, uint32_t axis, float value) {
        m_pxProfile->GetKeyConfig().m_auKeys[slot] = axis;
        Tavik_UserInput::AxisValue[axis] = value;
    }

    static KX_ServerEntity_HeavyMachineGunEmplacement* LoadGun(const tools::GunEmplacementRecord& record,
                                                               uint32_t guid = kGun) {
        return Load<KX_ServerEntity_HeavyMachineGunEmplacement>(guid, kHeavyMachineGunType,
                                                                 tools::GunEmplacementRecordWriter::Record(record));
    }
    static KX_ServerActor_Player* MakeServerPlayer(uint32_t guid = kPlayer) {
        return KX_ServerActor_Player::Create(guid, Tavik_Vector_3(0.0f, 0.0f, 8.0f), Tavik_Matrix_3x3(), false);
    }
    // The local player of console slot 0 under the GUID.
    GunPlayer* MakeClientPlayer(uint32_t guid = kPlayer) {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = guid;
        GunPlayer* const player = new GunPlayer();
        Tavik_Entity_System::NextClientGuid = waiting;
        player->InitialiseClientPlayer();
        return player;
    }

    KX_PlayerProfile* m_pxProfile = nullptr;
    float m_fSavedTime = 0.0f;
    bool m_bSavedBlood = true;
    float m_fSavedMusicVolume = 1.0f;
    float m_fSavedEffectsVolume = 1.0f;
};

constexpr float kFrame = 1.0f / 60.0f;

// One console: the gun's server half from a level record, its client twin made from the create message,
// a server player and the local client player under the same GUID.
class GunOnOneConsole : public EmplacementWorld {
protected:
    void SetUp() override {
        EmplacementWorld::SetUp();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kFrame;
        m_pxServerPlayer = MakeServerPlayer();
        m_pxPlayer = MakeClientPlayer();
        m_pxServerGun = LoadGun(GunRecord(3, 0.0f));
        ASSERT_NE(m_pxServerGun, nullptr);
        m_pxServerGun->MakeCreateMessage(999);
        m_pxGun = dynamic_cast<KX_ClientEntity_HeavyMachineGunEmplacement*>(
            KX_ClientEntity_GunEmplacement::FindEntity(kGun));
        ASSERT_NE(m_pxGun, nullptr) << "made from the create message";
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        EmplacementWorld::TearDown();
    }
    // The server's update reaches the client twin.
    void Replicate() { m_pxServerGun->MakeClientUpdateMessage(); }
    void ManTheGun() {
        m_pxGun->SendTakeFocusMessage(kPlayer);
        Replicate();
        ASSERT_EQ(m_pxGun->GetHolderGUID(), kPlayer);
    }

    KX_ServerActor_Player* m_pxServerPlayer = nullptr;
    GunPlayer* m_pxPlayer = nullptr;
    KX_ServerEntity_HeavyMachineGunEmplacement* m_pxServerGun = nullptr;
    KX_ClientEntity_HeavyMachineGunEmplacement* m_pxGun = nullptr;
    float m_fSavedStep = 0.0f;
};

}  // namespace emplacement_test
