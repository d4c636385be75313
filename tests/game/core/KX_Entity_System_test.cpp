#include "game/core/KX_Entity_System.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_NetMsg.h"

namespace {

using Action = KX_Entity_System::CLIENT_FACTORY_ACTION;

struct FactoryCase {
    const char* name;
    uint16_t id;
    uint16_t classification;
    Action action;
    const char* className;
};

const FactoryCase kFactoryCases[] = {
    {"static object update", 84, 7, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_StaticObject"},
    {"jigsaw update", 84, 0x8053, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_DestructibleJigsawObject"},
    {"update of 0x800D taken", 84, 0x800D, KX_Entity_System::CLIENT_TAKEN, nullptr},
    {"emplacement update asks", 84, 0x8019, KX_Entity_System::CLIENT_REQUEST_CREATE_AS_CLIENT, nullptr},
    {"light update asks", 84, 17, KX_Entity_System::CLIENT_REQUEST_CREATE_AS_CLIENT, nullptr},
    {"unknown update", 84, 0x8100, KX_Entity_System::CLIENT_NOT_TAKEN, nullptr},
    {"actor update asks", 0x8043, 0x8001, KX_Entity_System::CLIENT_REQUEST_CREATE, nullptr},
    {"actor speech asks", 0x806F, 0, KX_Entity_System::CLIENT_REQUEST_CREATE, nullptr},
    {"actor create", 0x8044, 0x8001, KX_Entity_System::CLIENT_ACTOR_BY_TYPE, nullptr},
    {"projectile", 0x8048, 0x8002, KX_Entity_System::CLIENT_PROJECTILE, nullptr},
    {"light", 113, 0, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_AdvancedLight"},
    {"door", 114, 0, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_Door"},
    {"emplacement create", 0x805A, 0x8019, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_HeavyMachineGunEmplacement"},
    {"usable create", 0x805A, 0x8008, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_UsableStaticObject"},
    {"wave npc", 0x806E, 0, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_WaveNPC"},
    {"drill probe", 0x8099, 0, KX_Entity_System::CLIENT_CREATE, "KX_ClientEntity_DrillProbe"},
    {"taken 111", 111, 0, KX_Entity_System::CLIENT_TAKEN, nullptr},
    {"taken 0x8089", 0x8089, 0, KX_Entity_System::CLIENT_TAKEN, nullptr},
    {"other", 0x8100, 0, KX_Entity_System::CLIENT_NOT_TAKEN, nullptr},
};

TEST(KXEntitySystemClientFactory, EachMessageMakesItsKind) {
    for (const FactoryCase& c : kFactoryCases) {
        const KX_Entity_System::ClientFactoryCase result = KX_Entity_System::GetClientFactoryCase(c.id, c.classification);
        EXPECT_EQ(result.eAction, c.action) << c.name;
        EXPECT_EQ(std::string(result.pszClassName != nullptr ? result.pszClassName : ""),
                  std::string(c.className != nullptr ? c.className : ""))
            << c.name;
    }
}

TEST(KXEntitySystemClientFactory, ActorsAndProjectiles) {
    EXPECT_STREQ(KX_Entity_System::GetActorClientClass(3), "KX_ClientActor_Tolvo");
    EXPECT_STREQ(KX_Entity_System::GetActorClientClass(37), "KX_ClientVehicle_TraitorVirud");
    for (int32_t none : {0, 2, 6, 7, 10, 14, 23, 26, 38, -1}) {
        EXPECT_EQ(KX_Entity_System::GetActorClientClass(none), nullptr) << none;
    }
    EXPECT_STREQ(KX_Entity_System::GetProjectileClientClass(0x8030), "KX_ClientEntity_ZovadazBolt");
    EXPECT_STREQ(KX_Entity_System::GetProjectileClientClass(0x8052), "KX_ClientEntity_VehicleWreck");
    EXPECT_STREQ(KX_Entity_System::GetProjectileClientClass(0x8099), "KX_ClientEntity_Projectile");
}

TEST(KXEntitySystemCharacterTypes, GroupsAsTheTableGivesThem) {
    const std::set<int32_t> infantry = {4, 8, 11, 33}, sergeant = {9, 23, 34}, armoured = {10, 25, 26, 27},
                            gi = {3, 21, 30, 31, 32, 36}, creature = {19, 20, 24};
    const std::set<int32_t> norther = {4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 24, 25, 26, 27, 28, 33, 34, 35};
    const std::set<int32_t> vozizoz = {3, 5, 6, 7, 8, 21, 23, 29, 30, 31, 32, 36};
    for (int32_t type = -2; type <= 40; ++type) {
        EXPECT_EQ(KX_Entity_System::IsInfantryman(type), infantry.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsSergeant(type), sergeant.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsNorther(type), norther.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsVozizoz(type), vozizoz.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsArmoured(type), armoured.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsGI(type), gi.count(type) == 1) << type;
        EXPECT_EQ(KX_Entity_System::IsCreature(type), creature.count(type) == 1) << type;
    }
}

TEST(KXEntitySystemSkins, TheTripodIsFoundByItsShortName) {
    EXPECT_STREQ(KX_Entity_System::GetSkinNameFromHash(Tavik_GetHashID("tripod"), false), "dodeza_tripod");
    EXPECT_EQ(KX_Entity_System::GetSkinNameFromHash(Tavik_GetHashID("dodeza_tripod"), false), nullptr);
    EXPECT_STREQ(KX_Entity_System::GetSkinNameFromHash(Tavik_GetHashID("GI_zoru"), false), "GI_zoru");
    EXPECT_EQ(KX_Entity_System::GetSkinNameFromHash(12345u, false), nullptr);
}

TEST(KXEntitySystemUpdateMessages, PlayerCommandsAreRegisteredUnderThePairLookedUp) {
    Tavik_NetMsg::DestroyAll();
    EXPECT_TRUE(Tavik_Entity_System::Project_RegisterUpdateMessage(0x8037, 0x8001));
    Tavik_NetMsg* descriptor = Tavik_NetMsg::Find(0x8037, 0x8001);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetClassification(), 0x8001);
    // Asking again finds it: no second descriptor is made.
    EXPECT_TRUE(Tavik_Entity_System::Project_RegisterUpdateMessage(0x8037, 0x8001));
    EXPECT_EQ(Tavik_NetMsg::Find(0x8037, 0x8001), descriptor);
    Tavik_NetMsg::DestroyAll();
}

TEST(KXEntitySystemUpdateMessages, LayoutsByPair) {
    EXPECT_STREQ(KX_Entity_System::GetUpdateMessageName(84, 0x8031), "KX_Msg_GunEmplacement_ClientUpdate");
    EXPECT_STREQ(KX_Entity_System::GetUpdateMessageName(0x8043, 0x8000), "KX_Message_Tolvo_ClientUpdate");
    EXPECT_STREQ(KX_Entity_System::GetUpdateMessageName(0x8043, 0x8099), "KX_Message_Actor_ClientUpdate");
    EXPECT_STREQ(KX_Entity_System::GetUpdateMessageName(0x8048, 0), "KX_Msg_Projectile_ClientUpdate");
    EXPECT_EQ(KX_Entity_System::GetUpdateMessageName(84, 0x8100), nullptr);
    EXPECT_FALSE(Tavik_Entity_System::Project_RegisterUpdateMessage(85, 7));
    EXPECT_EQ(Tavik_Entity_System::Project_GetUpdateHeartbeat(84, 7), 0.0f);
}

}  // namespace
