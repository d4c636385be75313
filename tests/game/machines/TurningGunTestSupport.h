// What the flak cannon, hell cannon and train gun tests build on: the emplacement world with a started
// sound system holding the turning sounds, guns of any kind loaded from the tools' records with their
// client twins made from the create message, skins and clips registered under the hashes the guns ask
// for, and an NPC figure to hold a gun.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/machines/EmplacementTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace turning_gun_test {

using namespace emplacement_test;
using SS = Tavik_Sound_System;

constexpr uint32_t kGunner = 4200;
constexpr float kTwoPi = 6.2831853f;

using actor_world::MarkerAt;

class TurningGunWorld : public EmplacementWorld {
protected:
    void SetUp() override {
        EmplacementWorld::SetUp();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kFrame;
        Tavik_FileAccess::Initialise();
        SS::Initialise();
        for (uint32_t sound : {1343u, 1344u, 1393u}) {
            ASSERT_TRUE(sound_test::LoadSample(sound, ("turn" + std::to_string(sound) + ".wav").c_str()));
        }
    }
    void TearDown() override {
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        EmplacementWorld::TearDown();
    }

    // The server half of a gun of the kind from its record, and its client twin from the create message.
    template <class Server, class Client>
    bool MakeGun(uint16_t type, const tools::GunEmplacementRecord& record, Server*& server, Client*& client,
                 uint32_t guid = kGun) {
        server = Load<Server>(guid, type, tools::GunEmplacementRecordWriter::Record(record));
        if (server == nullptr) {
            return false;
        }
        server->MakeCreateMessage(999);
        client = dynamic_cast<Client*>(KX_ClientEntity_GunEmplacement::FindEntity(guid));
        return client != nullptr;
    }

    // A record of the version with no limits of its own before version 1.
    static tools::GunEmplacementRecord KindRecord(uint32_t version, float minPitch, float maxPitch) {
        tools::GunEmplacementRecord record = GunRecord(version);
        record.minYaw = -kPi;
        record.maxYaw = kPi;
        record.minPitch = minPitch;
        record.maxPitch = maxPitch;
        return record;
    }

    // A one-bone skin under the name with markers placed by hash.
    static Tavik_Hierarchy_Skin* Skin(const std::string& name, const std::vector<MarkerAt>& markers = {}) {
        return actor_world::SkinByName(name, markers);
    }
    static Tavik_Hierarchy_Skin* SkinByHash(uint32_t hash, const std::vector<MarkerAt>& markers = {}) {
        return actor_world::SkinByHash(hash, markers);
    }
    // A one-second, one-bone clip that hashes to the value.
    static void Clip(uint32_t hash) { actor_world::ClipByHash(hash); }

    // An NPC figure of its own skin to hold a gun.
    static client_actor_test::LayerActor* MakeGunner(const char* skin = "gi_grunt") {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = kGunner;
        auto* const actor = new client_actor_test::LayerActor();
        Tavik_Entity_System::NextClientGuid = waiting;
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 8.0f), 0.0f, 100.0f, Tavik_GetHashID(skin));
        return actor;
    }

    static const Tavik_ActiveSoundSample* Sound(int32_t handle) { return SS::GetActiveSound(handle); }

    static constexpr float kPi = 3.14159265f;
    float m_fSavedStep = 0.0f;
};

}  // namespace turning_gun_test
