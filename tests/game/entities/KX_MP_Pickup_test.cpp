// Multiplayer pickups on both halves: level records of every version through the real loader and the
// game's factory, the hide-and-return cycle on the server, the create message that makes the client half,
// the client's grant or refusal of a use, and where the user is sent to stand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "game/entities/KX_ClientEntity_MP_Pickup.h"
#include "game/entities/KX_Msg_MP_Pickup_Create.h"
#include "game/entities/KX_ServerEntity_MP_Pickup.h"
#include "game/hud/KX_HUD_Radar.h"
#include "tests/game/entities/PickupTestSupport.h"

namespace {
namespace KX_MP_Pickup_test_scope {

using pickup_test::Bytes;
using Item = KX_Player_Dazidi::INVENTORY_ITEM;

// These guids leave room above them: tests that need a second live pickup or user add a small
// offset to the base, so two entities of one test don't share a guid.
constexpr uint32_t kPickupGuid = 5100;
constexpr uint32_t kUserGuid = 5200;
// The factory is asked for a pickup by this classification, and the create message must carry the
// same value to the client.
constexpr uint16_t kPickupType = 0x800E;
constexpr float kHalfPi = 1.5707964f;

// The default position (2, 0, 3) is what the standing-place tests work their expected numbers
// from, so changing it breaks them.
Bytes PickupRecord(uint32_t version, uint32_t type, const std::array<float, 3>& position = {2.0f, 0.0f, 3.0f}) {
    return tools::PickupRecordWriter::Pickup({.version = version, .type = type},
                                             pickup_test::UsableStaticRecord(position));
}

// Compares each component on its own with a non-fatal check, so one failure reports every
// component that is off.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Runs both halves in one process on a clock that the test sets by hand. Time moves only when a
// test writes the static timer, so the return delay can be checked to the hundredth of a second.
class PickupTest : public pickup_test::PickupWorld {
protected:
    void SetUp() override {
        PickupWorld::SetUp();
        // The timer is a static shared with other tests in the process, so its value is kept here
        // and put back in TearDown.
        m_fSavedTime = Tavik_Timers::s_fLocalScaledTime;
        // A start at 100 rather than 0 makes a recorded use time distinguishable from a field that
        // was left at zero.
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fLocalScaledTime = m_fSavedTime;
        PickupWorld::TearDown();
    }

    // Goes through the real loader and factory, so a null result means that the record was not
    // accepted.
    static KX_ServerEntity_MP_Pickup* LoadPickup(uint32_t version, uint32_t type) {
        return Load<KX_ServerEntity_MP_Pickup>(kPickupGuid, kPickupType, PickupRecord(version, type));
    }

    // The server half and the client half that its create message makes.
    KX_ClientEntity_MP_Pickup* MakeBothHalves(uint32_t type) {
        // Version 1 stores the type as it is, so the type passed in is the one both halves end up
        // with.
        m_pxServer = LoadPickup(1, type);
        // An ASSERT can't be used in a function that returns a value, so the failure is recorded
        // here and null is returned for the caller's own ASSERT to stop on.
        EXPECT_NE(m_pxServer, nullptr);
        if (m_pxServer == nullptr) {
            return nullptr;
        }
        // The message is delivered within this call, which is why the client half can be looked up
        // on the next line.
        m_pxServer->MakeCreateMessage(999);
        return ClientHalf();
    }

    // Gives null both when no client entity has the guid and when the one that has it is no
    // pickup, so tests can use it to prove that nothing was made.
    static KX_ClientEntity_MP_Pickup* ClientHalf() {
        return dynamic_cast<KX_ClientEntity_MP_Pickup*>(Tavik_Entity_Client::s_xList.FindObject(kPickupGuid));
    }

    // Set only by MakeBothHalves; a test that calls LoadPickup itself must use the pointer it gets
    // back.
    KX_ServerEntity_MP_Pickup* m_pxServer = nullptr;

private:
    float m_fSavedTime = 0.0f;
};

// ---- Level records ----------------------------------------------------------------------------------------

struct RecordRow {
    // Becomes part of the test's name, so it must be unique in the table and hold no spaces or
    // punctuation.
    const char* name;
    uint32_t version;
    uint32_t storedType;
    // The type after the loader's renumbering, which is what the pickup reports and what its skin
    // is chosen by.
    uint32_t expectedType;
};

// In version 0 the types from 5 up move by one: 4 stays 4, 5 becomes 6 and 10 becomes 11. All ones
// must stay as it is, because adding one would wrap it to 0, a valid type. Version 2 ignores the
// stored 3 and yields 11.
const RecordRow kRecordRows[] = {
    {"Version0Type4Stays4", 0, 4, 4},
    {"Version0Type5IsFragGrenades", 0, 5, 6},
    {"Version0Type10IsTheHealthPack", 0, 10, 11},
    {"Version0Type11IsPastTheTable", 0, 11, 12},
    {"Version0AllOnesDoesNotWrapToRifleAmmo", 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {"Version1Type5IsGrenadeLauncherAmmo", 1, 5, 5},
    {"Version1Type11", 1, 11, 11},
    {"Version1Type12IsPastTheTable", 1, 12, 12},
    {"Version2HasNoTypeAndKeepsTheHealthPack", 2, 3, 11},
};

class PickupRecords : public PickupTest, public ::testing::WithParamInterface<RecordRow> {};

TEST_P(PickupRecords, LoadTheirTypeAndOfferOnlyTypesOfTheTable) {
    const RecordRow& row = GetParam();
    KX_ServerEntity_MP_Pickup* const pickup = LoadPickup(row.version, row.storedType);
    ASSERT_NE(pickup, nullptr);
    // The limit is exclusive: type 11 is the last one offered, and 12 loads but is inert.
    const bool inRange = row.expectedType < KX_ServerEntity_MP_Pickup::kNumTypes;
    EXPECT_EQ(pickup->GetPickupType(), row.expectedType);
    EXPECT_EQ(pickup->GetClassification(), kPickupType);
    EXPECT_EQ(pickup->IsInert(), !inRange);
    EXPECT_EQ(pickup->IsUsableActive(), inRange) << "an inert pickup is never offered";
    // Both sides use the same lookup, so this only proves that the pickup applies it to the
    // renumbered type. The skin names themselves are pinned in
    // SkinsFollowTheTypeWithNoneForMicroMines.
    EXPECT_EQ(pickup->GetSkinHash(), KX_ServerEntity_MP_Pickup::GetSkinHashForType(row.expectedType));
    EXPECT_EQ(pickup->GetAnimationHash(), Tavik_GetHashID("pickup_anim"));
    EXPECT_EQ(pickup->GetUseAnim(), 131u);
    ExpectNear(pickup->GetPosition(), {2.0f, 0.0f, 3.0f});
}

INSTANTIATE_TEST_SUITE_P(Table, PickupRecords, ::testing::ValuesIn(kRecordRows),
                         [](const ::testing::TestParamInfo<RecordRow>& info) { return std::string(info.param.name); });

TEST_F(PickupTest, SkinsFollowTheTypeWithNoneForMicroMines) {
    EXPECT_EQ(KX_ServerEntity_MP_Pickup::GetSkinHashForType(0), Tavik_GetHashID("pickup_ammo"));
    EXPECT_EQ(KX_ServerEntity_MP_Pickup::GetSkinHashForType(5), Tavik_GetHashID("pickup_mortar"));
    EXPECT_EQ(KX_ServerEntity_MP_Pickup::GetSkinHashForType(11), Tavik_GetHashID("pickup_health"));
    // Type 10 is a valid type without a skin, while 12 lies past the table; both give 0, so a zero
    // hash alone does not tell that a type is invalid.
    EXPECT_EQ(KX_ServerEntity_MP_Pickup::GetSkinHashForType(10), 0u);
    EXPECT_EQ(KX_ServerEntity_MP_Pickup::GetSkinHashForType(12), 0u);
    KX_ServerEntity_MP_Pickup* const mines = LoadPickup(1, 10);
    ASSERT_NE(mines, nullptr);
    // Without a skin hash the object must not be flagged as skinned, though the pickup still
    // loads.
    EXPECT_EQ(mines->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_SKINNED, 0u);
}

TEST_F(PickupTest, SavesAsVersion1WithTheRenumberedTypeAndLoadsBack) {
    KX_ServerEntity_MP_Pickup* const pickup = LoadPickup(0, 5);
    ASSERT_NE(pickup, nullptr);
    const Bytes saved = Save(*pickup);
    // Guards the iterator range on the next line, which would run past the end of a shorter save.
    ASSERT_GE(saved.size(), 8u);
    // Both words are big-endian: version 1, then type 6, renumbered from the stored 5.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 6}));
    // The first pickup is still alive under kPickupGuid, so the copy needs a guid of its own.
    KX_ServerEntity_MP_Pickup* const again = Load<KX_ServerEntity_MP_Pickup>(kPickupGuid + 1, kPickupType, saved);
    ASSERT_NE(again, nullptr);
    // Had the save kept version 0, the stored 6 would be moved on to 7 here.
    EXPECT_EQ(again->GetPickupType(), 6u) << "a saved type is not renumbered a second time";
}

TEST_F(PickupTest, ShortRecordsMakeNothing) {
    const Bytes whole = PickupRecord(1, 3);
    // The cuts fall before the version, after it, after the type, and one byte before the end of
    // the record.
    for (const size_t length : {size_t(0), size_t(4), size_t(8), whole.size() - 1}) {
        // Adding the length gives each attempt its own guid: 5110, 5114, 5118 and so on.
        const uint32_t guid = kPickupGuid + 10 + static_cast<uint32_t>(length);
        bool loaded = true;
        EXPECT_EQ(Load<KX_ServerEntity_MP_Pickup>(guid, kPickupType, Bytes(whole.begin(), whole.begin() + length),
                                                 &loaded),
                  nullptr)
            << length << " bytes";
    }
}

// ---- Hidden after a use, back after the delay --------------------------------------------------------------

TEST_F(PickupTest, AUseHidesItUntilMoreThanTheDelayHasPassed) {
    KX_ServerEntity_MP_Pickup* const pickup = LoadPickup(1, 0);
    ASSERT_NE(pickup, nullptr);
    Send(kPickupGuid, KX_ServerEntity_UsableObject::kMessageUse);
    EXPECT_FALSE(pickup->IsUsableActive());
    EXPECT_NE(pickup->GetUsableFlags() & KX_ServerEntity_UsableObject::USABLE_FLAG_REFUSED, 0u)
        << "the use reaches the usable object as a refused one, which fires no message set";
    // The use time is read from the scaled clock that SetUp put at 100.
    EXPECT_EQ(pickup->GetLastUseTime(), 100.0f);

    // A second use within the delay restarts it.
    Tavik_Timers::s_fLocalScaledTime = 110.0f;
    // Moves the start of the delay from 100 to 110. Counted from the first use, the pickup would
    // already be back at 139.
    Send(kPickupGuid, KX_ServerEntity_UsableObject::kMessageUse);
    Tavik_Timers::s_fLocalScaledTime = 139.0f;
    pickup->Update();
    EXPECT_FALSE(pickup->IsUsableActive()) << "29 s after the second use";

    // 140 - 110 is exactly 30 in floating point, so this tests the strict comparison without
    // rounding getting in the way.
    Tavik_Timers::s_fLocalScaledTime = 140.0f;
    pickup->Update();
    EXPECT_FALSE(pickup->IsUsableActive()) << "exactly 30.0 s is not more than the delay";
    // The return happens in Update, not by the clock alone, so each step sets the time first and
    // then updates.
    Tavik_Timers::s_fLocalScaledTime = 140.01f;
    pickup->Update();
    EXPECT_TRUE(pickup->IsUsableActive());
}

TEST_F(PickupTest, AnInertPickupNeverComesBack) {
    KX_ServerEntity_MP_Pickup* const pickup = LoadPickup(1, 40);
    ASSERT_NE(pickup, nullptr);
    Send(kPickupGuid, KX_ServerEntity_UsableObject::kMessageUse);
    // 900 s after the use, far beyond the delay, so only the unknown type can be keeping the
    // pickup inactive.
    Tavik_Timers::s_fLocalScaledTime = 1000.0f;
    pickup->Update();
    EXPECT_FALSE(pickup->IsUsableActive());
}

// ---- The create message ------------------------------------------------------------------------------------

TEST_F(PickupTest, TheCreateMessageCarriesTheUsableRecordAndTheType) {
    // Version 0 type 7 is renumbered to 8, so the message shows whether the loaded type is sent or
    // the stored one.
    KX_ServerEntity_MP_Pickup* const pickup = LoadPickup(0, 7);
    ASSERT_NE(pickup, nullptr);
    // The catcher must exist before the message is made, as it records what arrives for this guid.
    static_object_test::UpdateCatcher* const catcher = static_object_test::MakeCatcher(kPickupGuid);
    pickup->MakeCreateMessage(999);
    ASSERT_EQ(catcher->Count(KX_Msg_MP_Pickup_Create::kMessageID), 1u);
    const static_object_test::SentMessage& sent = catcher->m_axMessages.back();
    // 148 bytes of the usable static object's record plus 4 for the type.
    EXPECT_EQ(sent.size, 152u);
    EXPECT_EQ(sent.classification, kPickupType);
    EXPECT_EQ(Bytes(sent.data.begin() + 148, sent.data.end()), (Bytes{0, 0, 0, 8}));
    // The base record is written separately and compared byte for byte, so the pickup's message
    // must keep the base layout unchanged and only append to it.
    KX_Msg_UsableStaticObject_Create expected;
    pickup->FillCreateMessage(expected);
    Bytes expectedBytes(148, 0);
    Tavik_DataWriter writer(expectedBytes.data(), 148);
    ASSERT_TRUE(expected.Write(writer));
    EXPECT_EQ(Bytes(sent.data.begin(), sent.data.begin() + 148), expectedBytes);
}

TEST_F(PickupTest, TheClientHalfIsMadeFromTheCreateMessage) {
    KX_ClientEntity_MP_Pickup* const client = MakeBothHalves(2);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetPickupType(), 2u);
    EXPECT_EQ(client->GetClassification(), kPickupType);
    EXPECT_TRUE(client->IsUsableActive());
    EXPECT_TRUE(client->ShouldRenderBlip());
    EXPECT_EQ(client->GetBlipColour(), 0xFF808080u);
    EXPECT_EQ(client->GetUseMessage(0), Text(424));
    EXPECT_NE(client->GetShapeInstance().GetFlags() & Tavik_Shape_Instance::FLAG_FLAT_GREY, 0u);
    ExpectNear(client->GetCurrentPosition(), {2.0f, 0.0f, 3.0f});
    // Making the client half is enough to put it in the radar list; whether its blip is drawn is
    // decided by ShouldRenderBlip.
    EXPECT_NE(KX_HUD_Radar::s_xRadarList.FindObject(kPickupGuid), nullptr);
}

TEST_F(PickupTest, AShortCreateMessageMakesNoPickup) {
    // No server pickup is loaded here, so a client half could come only from this message.
    SendToClient(kPickupGuid, KX_Msg_MP_Pickup_Create::kMessageID, Bytes(151, 0x11));
    EXPECT_EQ(ClientHalf(), nullptr) << "a create one byte short of its record makes nothing";
}

TEST_F(PickupTest, AnOutOfRangeTypeFromTheServerMakesAnInertClient) {
    KX_ClientEntity_MP_Pickup* const client = MakeBothHalves(12);
    ASSERT_NE(client, nullptr);
    // Even if an update says enabled, the client neither offers nor grants an unknown type.
    client->SetUsableFlags(KX_ClientEntity_UsableObject::USABLE_FLAG_ENABLED);
    // Being inert follows from the type and not from the flags, so the enabled flag set above
    // can't undo it.
    EXPECT_TRUE(client->IsInert());
    EXPECT_FALSE(client->CanUse(999));
    EXPECT_FALSE(client->ShouldRenderBlip());
    EXPECT_EQ(client->GetUseMessage(0), nullptr);
    // 104 is also what an ordinary refusal returns, so the caller needs no special case for an
    // unknown type.
    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), 104u);
    // Each slot is checked because an unknown type used as an item number could land in a slot
    // other than the expected one.
    for (uint32_t item = 0; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
        EXPECT_EQ(m_pxInventory->GetNumInInventory(item), 0u);
    }
}

TEST_F(PickupTest, TheDestroyMessageMarksTheClientDestroyed) {
    KX_ClientEntity_MP_Pickup* const client = MakeBothHalves(0);
    ASSERT_NE(client, nullptr);
    SendToClient(kPickupGuid, KX_ClientEntity_MP_Pickup::kMessageDestroy);
    // The message only marks the entity; it is not deleted on the spot, so the pointer can still
    // be read here.
    EXPECT_TRUE(client->IsDestroyed());
}

// ---- Using it on the client --------------------------------------------------------------------------------

struct UseRow {
    const char* name;
    uint32_t type;
    uint32_t ownedItem;   // set to 1 before the use; 0 for none
    uint32_t countBefore;
    // 131 when the use is granted and 104 when it is refused.
    uint32_t expectedAnim;
    int32_t expectedText;  // 0: no HUD message
    uint32_t expectedCount;
    // True exactly for the granted rows, since a refused use must leave the pickup in place for
    // others.
    bool reachesServer;
};

// The maximum is tested before the grant and does not cap the result: rifle ammo at 179 is still
// below it, so the whole 60 is added and gives 239. Ammo for a special weapon is refused with text
// 1012 unless the weapon is owned, and a full stock is refused with 1010.
const UseRow kUseRows[] = {
    {"ShotgunAmmoWithoutTheUnderslungShotgun", 2, 0, 0, 104, 1012, 0, false},
    {"ShotgunAmmoGivesTwoClips", 2, Item::INV_UNDERSLUNG_SHOTGUN_1, 0, 131, 967, 24, true},
    {"VizazAmmoWithoutTheLauncher", 4, 0, 0, 104, 1012, 0, false},
    {"VizazAmmoGivesTwoRounds", 4, Item::INV_VIZAZ_LAUNCHER_1, 0, 131, 969, 2, true},
    {"FullGrenadesRefused", 6, 0, 4, 104, 1010, 4, false},
    {"RifleAmmoOneBelowTheMaximumEndsAboveIt", 0, 0, 179, 131, 965, 239, true},
    {"HealthPackOneBelowTheMaximum", 11, 0, 2, 131, 975, 3, true},
    {"FullHealthPacksRefused", 11, 0, 3, 104, 1010, 3, false},
    {"MicroMinesHaveNoText", 10, 0, 0, 131, 0, 2, true},
};

class PickupUses : public PickupTest, public ::testing::WithParamInterface<UseRow> {};

TEST_P(PickupUses, GrantOrRefuseForTheLocalPlayer) {
    const UseRow& row = GetParam();
    KX_ClientEntity_MP_Pickup* const client = MakeBothHalves(row.type);
    ASSERT_NE(client, nullptr);
    if (row.ownedItem != 0) {
        m_pxInventory->SetNumInInventory(row.ownedItem, 1, false);
    }
    // The pickup type serves directly as the inventory item number, both here and when the count
    // is read back.
    m_pxInventory->SetNumInInventory(row.type, row.countBefore, false);

    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), row.expectedAnim);

    EXPECT_EQ(m_pxInventory->GetNumInInventory(row.type), row.expectedCount);
    if (row.expectedText != 0) {
        // Compares the whole list, so a second text or a repeated one fails as well.
        EXPECT_EQ(HudTexts(), (std::vector<std::u16string>{Text(row.expectedText)}));
    } else {
        EXPECT_TRUE(HudTexts().empty());
    }
    // The use message reaches the server within Use, so its state can be checked without sending
    // an update.
    EXPECT_EQ(m_pxServer->IsUsableActive(), !row.reachesServer) << "the server hides the pickup only when granted";
}

INSTANTIATE_TEST_SUITE_P(Table, PickupUses, ::testing::ValuesIn(kUseRows),
                         [](const ::testing::TestParamInfo<UseRow>& info) { return std::string(info.param.name); });

TEST_F(PickupTest, WithoutAnInventoryOrAHudNothingIsSentAndThePickupStays) {
    KX_ClientEntity_MP_Pickup* const client = MakeBothHalves(6);
    ASSERT_NE(client, nullptr);
    // A missing HUD alone refuses the use, and that must happen before the inventory changes, as
    // the next checks show.
    m_pxLocalPlayer->m_pxHUD = nullptr;
    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), 104u);
    EXPECT_EQ(m_pxInventory->GetNumInInventory(Item::INV_FRAG_GRENADE), 0u);
    EXPECT_TRUE(m_pxServer->IsUsableActive());

    // The HUD is put back so that the next refusal can come only from the missing inventory.
    m_pxLocalPlayer->m_pxHUD = m_pxHUD;
    delete m_pxLocalPlayer->m_pxInventory;
    // Cleared after the delete so that Use sees a player without an inventory and not a dangling
    // pointer.
    m_pxLocalPlayer->m_pxInventory = nullptr;
    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), 104u);
    EXPECT_TRUE(m_pxServer->IsUsableActive());

    EXPECT_EQ(client->Use(kUserGuid), 104u) << "a user that is no local player";
    EXPECT_TRUE(m_pxServer->IsUsableActive());
}

TEST_F(PickupTest, ASecondUseIsRefusedOnceTheUpdateArrivedAndOfferedAgainAfterTheDelay) {
    KX_ClientEntity_MP_Pickup* const client = MakeBothHalves(6);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->CanUse(999));
    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), 131u);
    EXPECT_EQ(m_pxInventory->GetNumInInventory(Item::INV_FRAG_GRENADE), 2u);

    // The client learns that the pickup is hidden only from this update; its own Use does not
    // replace it.
    m_pxServer->MakeClientUpdateMessage();
    EXPECT_FALSE(client->IsUsableActive());
    EXPECT_FALSE(client->CanUse(999));
    EXPECT_FALSE(client->ShouldRenderBlip());

    // 30.5 s after the use at 100. The server must update first, because the message carries the
    // state it has at that moment.
    Tavik_Timers::s_fLocalScaledTime = 130.5f;
    m_pxServer->Update();
    m_pxServer->MakeClientUpdateMessage();
    EXPECT_TRUE(client->CanUse(999));
    EXPECT_TRUE(client->ShouldRenderBlip());
}

// ---- Where the user stands ---------------------------------------------------------------------------------

TEST_F(PickupTest, TheClientSendsTheUserAtMost1Point5TowardsItself) {
    KX_ClientEntity_MP_Pickup* const client = MakeBothHalves(0);
    ASSERT_NE(client, nullptr);
    // The pickup stands at (2, 0, 3).
    struct Case {
        const char* name;
        Tavik_Vector_3 user;
        Tavik_Vector_3 expected;
    };
    // The first user is 5 away along x, so the place is 2 + 1.5 = 3.5. One at distance 1 stays
    // put, and one at distance 0, where there is no direction to work with, does too.
    const Case cases[] = {
        {"far along x", {7.0f, 0.0f, 3.0f}, {3.5f, 0.0f, 3.0f}},
        {"closer than 1.5", {3.0f, 0.0f, 3.0f}, {3.0f, 0.0f, 3.0f}},
        {"standing on it", {2.0f, 0.0f, 3.0f}, {2.0f, 0.0f, 3.0f}},
    };
    // Raised before each use, so the users get 5201 to 5203 and kUserGuid itself stays without an
    // entity.
    uint32_t guid = kUserGuid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pickup_test::MakeClientUser(++guid, c.user);
        Tavik_Vector_3 position;
        client->GetUsePosition(position, guid);
        ExpectNear(position, c.expected);
    }
    const uint32_t eastUser = guid + 1;
    pickup_test::MakeClientUser(eastUser, {7.0f, 0.0f, 3.0f});
    // Yaw 0 looks along +z, so -x is minus a quarter turn.
    EXPECT_NEAR(client->GetUseOrientation(eastUser), -kHalfPi, 1e-4f) << "facing back along -x to the pickup";

    // With no such user the stored data stands.
    client->SetUsePosition({9.0f, 9.0f, 9.0f});
    client->SetUseYaw(0.25f);
    Tavik_Vector_3 stored;
    client->GetUsePosition(stored, 999);
    ExpectNear(stored, {9.0f, 9.0f, 9.0f});
    // No user was made with this guid, so the yaw set above is returned unchanged.
    EXPECT_NEAR(client->GetUseOrientation(kUserGuid + 100), 0.25f, 1e-6f);
}

TEST_F(PickupTest, TheServerAlwaysPlacesTheUser1Point5AwayAndKeepsThePlace) {
    KX_ServerEntity_MP_Pickup* const pickup = LoadPickup(1, 0);
    ASSERT_NE(pickup, nullptr);
    // This user is only 1 away. The client would leave it where it is, but the server moves it out
    // to 3 + 1.5 = 4.5.
    new pickup_test::ServerUser(kUserGuid, {2.0f, 0.0f, 4.0f});
    ExpectNear(pickup->GetUsePosition(kUserGuid), {2.0f, 0.0f, 4.5f});
    EXPECT_NEAR(pickup->GetUseOrientY(kUserGuid), 3.1415927f, 1e-4f) << "facing -z, back to the pickup";
    // The place worked out for the user is the pickup's use data from then on.
    ExpectNear(pickup->GetUsePosition(999), {2.0f, 0.0f, 4.5f});
    // The stored yaw changes together with the position, so a later caller gets a matching pair.
    EXPECT_NEAR(pickup->GetUseOrientY(999), 3.1415927f, 1e-4f);
    // A user exactly on the pickup gives no direction to step back in, so the place is the
    // pickup's own position.
    new pickup_test::ServerUser(kUserGuid + 1, {2.0f, 0.0f, 3.0f});
    ExpectNear(pickup->GetUsePosition(kUserGuid + 1), {2.0f, 0.0f, 3.0f});
    // The new place overwrites the 4.5 from before: the stored data belongs to the last known user
    // and not to each user.
    ExpectNear(pickup->GetUsePosition(999), {2.0f, 0.0f, 3.0f});
    // An unknown user gets the stored place.
    ExpectNear(pickup->GetUsePosition(kUserGuid + 7), {2.0f, 0.0f, 3.0f});
}

}  // namespace KX_MP_Pickup_test_scope
}  // namespace
