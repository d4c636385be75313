// Photons: the dynamic pool and its handles, static photons built from the authored lights and found
// through the box tree, and the query that keeps the strongest photons touching a box.
#include "engine/render/Tavik_Photon_System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/render/Tavik_Lighting_System.h"

namespace {
namespace Tavik_Photon_System_test_scope {

using PS = Tavik_Photon_System;

// The centre of kUnitBox as well, so a query given both measures fall-off from the middle of the
// box it gathers for.
const Tavik_Vector_3 kCentre(0.0f, 0.0f, 0.0f);
const Tavik_Bounding_Box kUnitBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);

// The pool, the static photons and the result list are all static members, so tests would see each
// other's photons without a fixture that brings the systems up and down around each one. The tests
// go through the lighting system for this, because its Reset and Shutdown also empty the photon
// system.
class Photons : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Lighting_System::Initialise();
        Tavik_Lighting_System::Reset();
    }
    void TearDown() override { Tavik_Lighting_System::Shutdown(); }

    // Takes a photon from the pool and fills in its position, range and colour; the bounding box
    // is not touched, so a test that sets FLAG_BOX must write it too. A failed creation is
    // reported without stopping the test and returns null, so callers that dereference the result
    // need their own check.
    static Tavik_Photon* Dynamic(const Tavik_Vector_3& at, float range, float red, float green = 0.0f,
                                 float blue = 0.0f, uint32_t extraFlags = 0) {
        Tavik_Photon* const photon = PS::CreatePhoton();
        EXPECT_NE(photon, nullptr);
        if (photon != nullptr) {
            photon->m_xPosition = at;
            photon->m_fRange = range;
            photon->m_fRed = red;
            photon->m_fGreen = green;
            photon->m_fBlue = blue;
            // Added with OR, since CreatePhoton has already set FLAG_ON and a plain assignment
            // would switch the photon off.
            photon->m_uFlags |= extraFlags;
        }
        return photon;
    }

    // Adds one authored light and returns a pointer into the light storage. Use it before the next
    // call, because reserving room for another light may move the storage. The default intensity
    // of 255 makes the scale 255 / 255 = 1, so a default light's photon gets half its colour.
    static Tavik_Light* Light(const Tavik_Vector_3& at, float range, uint32_t flags, float red = 1.0f,
                              float green = 1.0f, float blue = 1.0f, float intensity = 255.0f) {
        // Room is reserved one light at a time, ahead of the allocation that uses it.
        EXPECT_TRUE(Tavik_Lighting_System::ReserveLights(1));
        Tavik_Light* const light = Tavik_Lighting_System::AllocateLight();
        EXPECT_NE(light, nullptr);
        if (light != nullptr) {
            light->m_xPosition = at;
            light->m_fRange = range;
            light->m_uFlags = flags;
            light->m_fRed = red;
            light->m_fGreen = green;
            light->m_fBlue = blue;
            light->m_fIntensity = intensity;
        }
        return light;
    }

    // Copies the photon pointers of the last query in list order, strongest first, so a test can
    // compare the whole list at once. Entries from NumberOfLocalPhotons onwards are not part of
    // the result and are not read.
    static std::vector<Tavik_Photon*> ListedPhotons() {
        std::vector<Tavik_Photon*> photons;
        for (uint32_t entry = 0; entry < PS::NumberOfLocalPhotons; ++entry) {
            photons.push_back(PS::LocalPhotons[entry].m_pxPhoton);
        }
        return photons;
    }
};

// Sixteen photons take handles 0 to 15, and the seventeenth has to come from a second block, where
// numbering carries on at 16. A handle therefore stays a single running index over the blocks,
// which is what GetDynamicPhoton looks up.
TEST_F(Photons, DynamicHandlesFillABlockOfSixteenThenOpenTheNextAtSixteen) {
    std::vector<Tavik_Photon*> photons;
    for (int index = 0; index < 16; ++index) {
        photons.push_back(PS::CreatePhoton());
        ASSERT_NE(photons.back(), nullptr);
        EXPECT_EQ(photons.back()->m_iHandle, index);
        EXPECT_EQ(photons.back()->m_uFlags, Tavik_Photon::FLAG_ON);
    }
    Tavik_Photon* const seventeenth = PS::CreatePhoton();
    ASSERT_NE(seventeenth, nullptr);
    EXPECT_EQ(seventeenth->m_iHandle, 16);
    EXPECT_EQ(PS::GetNumberOfDynamicPhotons(), 17u);
    EXPECT_EQ(PS::GetDynamicPhoton(3), photons[3]);
    // A photon from a newly opened block starts at the origin; compare the recycled record in the
    // next test, which keeps its old values.
    EXPECT_EQ(photons[3]->m_xPosition.x, 0.0f);

    // Blocks stay where they are: earlier photons keep their addresses as the pool grows.
    photons[3]->m_fRange = 7.0f;
    EXPECT_EQ(PS::GetDynamicPhoton(3)->m_fRange, 7.0f);

    // Resetting the lighting system empties the dynamic pool as well. The pointers collected above
    // must not be dereferenced from here on.
    Tavik_Lighting_System::Reset();
    EXPECT_EQ(PS::GetNumberOfDynamicPhotons(), 0u);
    EXPECT_EQ(PS::GetDynamicPhoton(3), nullptr);
    Tavik_Photon* const afterReset = PS::CreatePhoton();
    ASSERT_NE(afterReset, nullptr);
    // Numbering restarts at 0 after a reset, so an old handle number may later name a different
    // photon.
    EXPECT_EQ(afterReset->m_iHandle, 0);
}

// Destroying a photon frees its slot for reuse without clearing the record, and calls that name no
// live pooled photon must leave the count alone.
TEST_F(Photons, ADestroyedHandleIsTheNextOneItsBlockHandsOutAndASecondDestroyDoesNothing) {
    Tavik_Photon* const first = PS::CreatePhoton();
    Tavik_Photon* const second = PS::CreatePhoton();
    Tavik_Photon* const third = PS::CreatePhoton();
    ASSERT_NE(third, nullptr);
    // A marker value: it shows further down whether the record was cleared on release or on reuse.
    second->m_fRed = 0.75f;
    PS::DestroyPhoton(second);
    EXPECT_EQ(PS::GetDynamicPhoton(1), nullptr);
    // The slot is already free. Were this counted again, the total would drop to 1 and the slot
    // could be handed out twice.
    PS::DestroyPhoton(second);
    PS::DestroyPhoton(nullptr);
    // A photon on the stack belongs to no block, so destroying it must not release a pooled one by
    // mistake.
    Tavik_Photon unpooled;
    PS::DestroyPhoton(&unpooled);
    // Three created less one destroyed gives 2; the repeated, null and unpooled calls took nothing
    // off.
    EXPECT_EQ(PS::GetNumberOfDynamicPhotons(), 2u);

    Tavik_Photon* const again = PS::CreatePhoton();
    ASSERT_EQ(again, second) << "the released record is handed out again";
    // The handle goes with the slot, so the reused record is number 1 again and not 3.
    EXPECT_EQ(again->m_iHandle, 1);
    EXPECT_EQ(again->m_uFlags, Tavik_Photon::FLAG_ON);
    // Callers must therefore set the fields they rely on after CreatePhoton; only the flags are
    // seen to be put back to FLAG_ON.
    EXPECT_EQ(again->m_fRed, 0.75f) << "the record keeps what its last user left";
    EXPECT_EQ(PS::GetDynamicPhoton(0), first);
}

// Photons are created weakest first, so a list in creation order, or one that kept the first to
// arrive, would fail. Reds run from 0.1 to 4.0, and a list of 32 keeps 4.0 down to 0.9 and drops
// the eight weakest, 0.1 to 0.8.
TEST_F(Photons, TheQueryKeepsTheStrongestThirtyTwoLargestFirstAndCutsToTheMaximum) {
    // Forty photons at the centre: fall-off 1, so each one's influence is its red.
    for (int index = 1; index <= 40; ++index) {
        Dynamic(kCentre, 10.0f, 0.1f * static_cast<float>(index));
    }
    // The arguments after the box and centre are: gather static photons (an object query) or not
    // (a level-geometry query), gather dynamic photons, the most entries wanted, and whether to
    // clear the list first. Asking for 100 is still held to MAX_LOCAL_PHOTONS.
    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, false, true, 100, true);
    ASSERT_EQ(PS::NumberOfLocalPhotons, PS::MAX_LOCAL_PHOTONS);
    for (uint32_t entry = 0; entry < PS::NumberOfLocalPhotons; ++entry) {
        EXPECT_NEAR(PS::LocalPhotons[entry].m_fInfluence, 0.1f * static_cast<float>(40 - entry), 1e-5f) << entry;
    }

    // A smaller maximum keeps the top of the same order: 4.0, 3.9 and 3.8.
    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, false, true, 3, true);
    ASSERT_EQ(PS::NumberOfLocalPhotons, 3u);
    EXPECT_NEAR(PS::LocalPhotons[0].m_fInfluence, 4.0f, 1e-5f);
    EXPECT_NEAR(PS::LocalPhotons[2].m_fInfluence, 3.8f, 1e-5f);
}

// Influence is the sum of the three colours times 1 - distance / range, with the distance taken
// from the centre passed to the query. The expected values all differ, so the order of the list is
// certain.
TEST_F(Photons, InfluenceFallsOffWithDistanceToZeroAtTheRange) {
    Tavik_Photon* const atCentre = Dynamic(kCentre, 4.0f, 0.5f, 0.25f, 0.25f);
    // Distance 2 of range 4 gives a fall-off of 0.5, and 3 x 0.5 = 1.5 beats the dimmer photon at
    // the centre, whose colours add up to 1.0.
    Tavik_Photon* const halfway = Dynamic(Tavik_Vector_3(2.0f, 0.0f, 0.0f), 4.0f, 1.0f, 1.0f, 1.0f);
    // Fall-off is 1 - 4 / 4 = 0, yet the photon's cube spans z 0 to 8 and meets the box. Joining
    // the list depends on that overlap and not on having any influence.
    Tavik_Photon* const atRange = Dynamic(Tavik_Vector_3(0.0f, 0.0f, 4.0f), 4.0f, 1.0f, 1.0f, 1.0f);
    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, false, true, 32, true);
    ASSERT_EQ(PS::NumberOfLocalPhotons, 3u) << "the photon at its range's distance still touches the box";
    EXPECT_EQ(PS::LocalPhotons[0].m_pxPhoton, halfway);
    EXPECT_FLOAT_EQ(PS::LocalPhotons[0].m_fInfluence, 1.5f);
    EXPECT_EQ(PS::LocalPhotons[1].m_pxPhoton, atCentre);
    EXPECT_FLOAT_EQ(PS::LocalPhotons[1].m_fInfluence, 1.0f);
    EXPECT_EQ(PS::LocalPhotons[2].m_pxPhoton, atRange);
    EXPECT_FLOAT_EQ(PS::LocalPhotons[2].m_fInfluence, 0.0f);
}

// Each row runs one photon through a level-geometry query and an object query. The two differ only
// for a photon flagged as not for level geometry.
TEST_F(Photons, DynamicPhotonsThatCannotReachTheBoxAreSkipped) {
    struct Row {
        const char* label;
        Tavik_Vector_3 at;
        float range;
        uint32_t flagsToClear;
        uint32_t flagsToSet;
        // Passed on in all rows, but it is meant to narrow the photon's reach only where
        // flagsToSet holds FLAG_BOX.
        Tavik_Bounding_Box ownBox;
        bool inLevelGeometryQuery;
        bool inObjectQuery;
    };
    const Tavik_Bounding_Box none;
    // The cube rows bracket the edge: from x = 4 a range of 2.9 reaches down to 1.1 and misses the
    // box's face at 1, while 3.0 reaches exactly 1.0 and counts as touching.
    const Row rows[] = {
        {"plain", kCentre, 2.0f, 0, 0, none, true, true},
        {"switched off", kCentre, 2.0f, Tavik_Photon::FLAG_ON, 0, none, false, false},
        {"range zero", kCentre, 0.0f, 0, 0, none, false, false},
        {"range negative", kCentre, -1.0f, 0, 0, none, false, false},
        {"cube short of the box", Tavik_Vector_3(4.0f, 0.0f, 0.0f), 2.9f, 0, 0, none, false, false},
        {"cube touching the box's face", Tavik_Vector_3(4.0f, 0.0f, 0.0f), 3.0f, 0, 0, none, true, true},
        {"own box away from the query", kCentre, 2.0f, 0, Tavik_Photon::FLAG_BOX,
         Tavik_Bounding_Box(5.0f, 6.0f, 5.0f, 6.0f, 5.0f, 6.0f), false, false},
        {"own box meeting the query", kCentre, 2.0f, 0, Tavik_Photon::FLAG_BOX,
         Tavik_Bounding_Box(0.5f, 6.0f, 0.5f, 6.0f, 0.5f, 6.0f), true, true},
        {"not for level geometry", kCentre, 2.0f, 0, Tavik_Photon::FLAG_NOT_FOR_LEVEL_GEOMETRY, none, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Clears the previous row's photon from the pool; otherwise it would be gathered too and
        // the expected counts of 0 and 1 would not hold.
        Tavik_Photon_System::Reset();
        Tavik_Photon* const photon = Dynamic(row.at, row.range, 1.0f);
        ASSERT_NE(photon, nullptr);
        // Bits are cleared before others are set, which lets a row drop FLAG_ON while the
        // remaining rows keep it.
        photon->m_uFlags = (photon->m_uFlags & ~row.flagsToClear) | row.flagsToSet;
        photon->m_xBoundingBox = row.ownBox;
        PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, false, true, 32, true);
        EXPECT_EQ(PS::NumberOfLocalPhotons, row.inLevelGeometryQuery ? 1u : 0u);
        PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, true, true, 32, true);
        EXPECT_EQ(PS::NumberOfLocalPhotons, row.inObjectQuery ? 1u : 0u);
    }
}

// Without clearing, earlier entries stay and compete with the new ones. The second query gathers
// both photons again, so near (influence 1) appears twice behind bright (influence 3): entries are
// merged by strength and duplicates are not removed.
TEST_F(Photons, AQueryWithoutClearingAddsToThePreviousList) {
    Tavik_Photon* const near = Dynamic(kCentre, 4.0f, 1.0f);
    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, false, true, 32, true);
    Tavik_Photon* const bright = Dynamic(kCentre, 4.0f, 3.0f);
    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, false, true, 32, false);
    EXPECT_EQ(ListedPhotons(), (std::vector<Tavik_Photon*>{bright, near, near}));
}

TEST_F(Photons, StaticLightsBecomeStaticPhotons) {
    // The storage may move as it grows: lights are reached through it, not kept.
    const Tavik_Bounding_Box lightBox(0.0f, 2.0f, 0.0f, 4.0f, 0.0f, 6.0f);
    // The colours are halved on the way: red 1.0 x 255 / 255 x 0.5 = 0.5, green 0.25, blue 0. The
    // box and its flag are carried over to the photon.
    Light(Tavik_Vector_3(1.0f, 2.0f, 3.0f), 5.0f, Tavik_Light::FLAG_STATIC | Tavik_Light::FLAG_BOX, 1.0f, 0.5f, 0.0f,
          255.0f)
        ->m_xBoundingBox = lightBox;
    Light(kCentre, 5.0f, 0);                                  // not static: never a photon
    Light(kCentre, 0.0f, Tavik_Light::FLAG_STATIC);           // no reach
    // Half intensity shows the scaling: 0.4 x 127.5 / 255 x 0.5 = 0.1.
    Light(kCentre, 5.0f, Tavik_Light::FLAG_STATIC, 0.4f, 0.4f, 0.4f, 127.5f);
    Tavik_Light* const shadow =
        Light(kCentre, 6.0f, Tavik_Light::FLAG_STATIC | Tavik_Light::FLAG_SHADOW_VOLUME, 1.0f, 1.0f, 1.0f);
    // A shadow volume's photon carries this strength in all three channels in place of the scaled
    // light colour, hence the 0.8 expected below. No light may be added between taking the pointer
    // and this write.
    shadow->m_fShadowStrength = 0.8f;
    Tavik_Lighting_System::MakeStaticPhotonsList();

    // Five lights give three photons, stored in the order of the lights that qualified, so indices
    // 0, 1 and 2 are the boxed, the half-intensity and the shadow light.
    ASSERT_EQ(PS::s_uNumberOfStaticPhotons, 3u);
    // References into the static storage hold only until the list is rebuilt or reset, so they are
    // not used past that point.
    const Tavik_Photon& first = PS::s_pxStaticPhotonStorage[0];
    EXPECT_EQ(first.m_uFlags, Tavik_Photon::FLAG_ON | Tavik_Photon::FLAG_STATIC | Tavik_Photon::FLAG_BOX);
    EXPECT_FLOAT_EQ(first.m_fRed, 0.5f);
    EXPECT_FLOAT_EQ(first.m_fGreen, 0.25f);
    EXPECT_FLOAT_EQ(first.m_fBlue, 0.0f);
    EXPECT_EQ(first.m_xPosition.z, 3.0f);
    EXPECT_EQ(first.m_fRange, 5.0f);
    EXPECT_EQ(first.m_xBoundingBox, lightBox);
    EXPECT_FLOAT_EQ(PS::s_pxStaticPhotonStorage[1].m_fRed, 0.1f) << "colour x intensity / 255 x 0.5";
    const Tavik_Photon& dark = PS::s_pxStaticPhotonStorage[2];
    EXPECT_EQ(dark.m_uFlags, Tavik_Photon::FLAG_ON | Tavik_Photon::FLAG_STATIC | Tavik_Photon::FLAG_SHADOW_VOLUME);
    EXPECT_FLOAT_EQ(dark.m_fRed, 0.8f);
    EXPECT_FLOAT_EQ(dark.m_fGreen, 0.8f);
    EXPECT_FLOAT_EQ(dark.m_fBlue, 0.8f);

    // Rebuilt, not added to; and gone after a reset.
    Tavik_Lighting_System::MakeStaticPhotonsList();
    EXPECT_EQ(PS::s_uNumberOfStaticPhotons, 3u);
    Tavik_Lighting_System::Reset();
    EXPECT_EQ(PS::s_uNumberOfStaticPhotons, 0u);
    EXPECT_EQ(PS::s_pxStaticPhotonStorage, nullptr);
    EXPECT_EQ(PS::s_pxStaticPhotonTree, nullptr);
    EXPECT_EQ(Tavik_Lighting_System::AmbientR, 20.0f);
}

// A grid of static lights, some boxed, asked about by boxes all over it: the tree must give exactly the
// photons whose reach meets the box, no more (its boxes are coarse) and no fewer.
TEST_F(Photons, TheStaticTreeFindsExactlyThePhotonsWhoseReachMeetsTheBox) {
    // The test's own copy of each light, so that the expected answer is worked out without reading
    // the photon storage or the tree.
    struct Expected {
        Tavik_Vector_3 at;
        float range;
        bool boxed;
        Tavik_Bounding_Box own;
    };
    std::vector<Expected> lights;
    for (int x = 0; x < 8; ++x) {
        for (int z = 0; z < 8; ++z) {
            const Tavik_Vector_3 at(10.0f * static_cast<float>(x), 0.0f, 10.0f * static_cast<float>(z));
            // Ranges cycle through 2 to 6, so neighbours 10 apart sometimes overlap and sometimes
            // leave a gap. For x = 1, z = 0 the range is 2 + 3 % 5 = 5.
            const float range = 2.0f + static_cast<float>((x * 3 + z) % 5);
            const bool boxed = (x + z) % 4 == 0;
            // Lies to one side of the light, and within even the smallest range of 2. A boxed
            // light's reach is therefore exactly this box, off centre, which a tree built from
            // position and range alone would not match.
            const Tavik_Bounding_Box own(at.x, at.x + 1.0f, -1.0f, 1.0f, at.z - 1.0f, at.z);
            Tavik_Light* const light =
                Light(at, range, Tavik_Light::FLAG_STATIC | (boxed ? Tavik_Light::FLAG_BOX : 0u), 0.1f, 0.1f, 0.1f);
            // Written for unboxed lights as well, where it must have no effect because FLAG_BOX is
            // absent.
            light->m_xBoundingBox = own;
            lights.push_back({at, range, boxed, own});
        }
    }
    Tavik_Lighting_System::MakeStaticPhotonsList();
    ASSERT_EQ(PS::s_uNumberOfStaticPhotons, 64u);
    ASSERT_NE(PS::s_pxStaticPhotonTree, nullptr);

    // Works out by brute force which lights should reach the query box, asks the photon system the
    // same question, and compares the two as sets, so the order of the list plays no part.
    auto Check = [&lights](const Tavik_Bounding_Box& query) {
        SCOPED_TRACE(testing::Message() << "x " << query.minX << ".." << query.maxX << ", y " << query.minY << ".."
                                        << query.maxY << ", z " << query.minZ << ".." << query.maxZ);
        // Coordinates are multiples of 10 from 0 to 70, so the key is unique: light (10, 20)
        // becomes 1020 and (20, 10) becomes 2010.
        std::set<float> expected;  // photons named by their x * 100 + z
        for (const Expected& light : lights) {
            Tavik_Bounding_Box reach(light.at.x - light.range, light.at.x + light.range, -light.range, light.range,
                                     light.at.z - light.range, light.at.z + light.range);
            // A boxed light reaches only the part of its cube that lies inside its own box, so the
            // two are intersected axis by axis.
            if (light.boxed) {
                reach.minX = std::max(reach.minX, light.own.minX);
                reach.maxX = std::min(reach.maxX, light.own.maxX);
                reach.minY = std::max(reach.minY, light.own.minY);
                reach.maxY = std::min(reach.maxY, light.own.maxY);
                reach.minZ = std::max(reach.minZ, light.own.minZ);
                reach.maxZ = std::min(reach.maxZ, light.own.maxZ);
            }
            if (reach.Overlaps(query)) {
                expected.insert(light.at.x * 100.0f + light.at.z);
            }
        }
        // A full list might have dropped photons, and the comparison would then test the cut and
        // not the tree. The assertion leaves only this lambda, so the remaining queries still run.
        ASSERT_LT(expected.size(), PS::MAX_LOCAL_PHOTONS) << "the query box is meant to hold fewer than the list";
        // Static photons only: the dynamic gather is off, and the list is cleared so nothing is
        // left from the previous check.
        PS::MakePhotonListForBoundingBox(query, query.GetCentre(), true, false, 32, true);
        std::set<float> found;
        for (const Tavik_Photon* photon : ListedPhotons()) {
            found.insert(photon->m_xPosition.x * 100.0f + photon->m_xPosition.z);
        }
        EXPECT_EQ(found, expected);
    };
    // Chosen to land on a light, between lights, above the plane and across a corner of the grid.
    // The one at x = 200 lies beyond the furthest reach, 70 + 6, and must find nothing.
    const Tavik_Bounding_Box queries[] = {
        {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},    {13.0f, 16.0f, -2.0f, 2.0f, 24.0f, 27.0f},
        {4.0f, 6.0f, 0.0f, 0.5f, 4.0f, 6.0f},        {30.5f, 31.0f, 3.0f, 4.0f, 40.5f, 41.0f},
        {55.0f, 80.0f, -1.0f, 1.0f, 55.0f, 80.0f},   {200.0f, 210.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {17.0f, 23.0f, -0.5f, 0.5f, 0.0f, 9.0f},
    };
    for (const Tavik_Bounding_Box& query : queries) {
        Check(query);
    }
    // Thin boxes just outside each face of each reach, and just touching it: closer than the tree's
    // stored boxes can tell apart.
    for (const Expected& light : lights) {
        const float range = light.range;
        // The faces of the true reach: the own box for a boxed light, the cube otherwise. For the
        // unboxed light at x = 10 with range 5 they are 5 and 15 along x.
        const float low[3] = {light.boxed ? light.own.minX : light.at.x - range, light.boxed ? -1.0f : -range,
                              light.boxed ? light.own.minZ : light.at.z - range};
        const float high[3] = {light.boxed ? light.own.maxX : light.at.x + range, light.boxed ? 1.0f : range,
                               light.boxed ? light.own.maxZ : light.at.z + range};
        const float centre[3] = {light.at.x, 0.0f, light.at.z};
        for (int axis = 0; axis < 3; ++axis) {
            for (float gap : {0.01f, 0.0f}) {
                // A sliver 0.1 wide around the light's centre. Only the axis under test is moved,
                // so that axis alone decides the overlap; a boxed light's centre lies on its box's
                // edge, and the sliver still meets it there.
                float minimum[3] = {centre[0] - 0.05f, -0.05f, centre[2] - 0.05f};
                float maximum[3] = {centre[0] + 0.05f, 0.05f, centre[2] + 0.05f};
                // With the face at 15, a gap of 0.01 gives 15.01 to 15.11, which must miss, and a
                // gap of 0 gives 15 to 15.1, which must be found.
                minimum[axis] = high[axis] + gap;
                maximum[axis] = high[axis] + gap + 0.1f;
                Check({minimum[0], maximum[0], minimum[1], maximum[1], minimum[2], maximum[2]});
                minimum[axis] = low[axis] - gap - 0.1f;
                maximum[axis] = low[axis] - gap;
                Check({minimum[0], maximum[0], minimum[1], maximum[1], minimum[2], maximum[2]});
            }
        }
    }
}

// A shadow light reaching the box multiplies s_fShadowVolumeScale by nothing but its own darkening
// and takes up no list entry. It sits at distance 2 with range 4, a fall-off of 0.5, so the scale
// becomes 1 - 0.8 x 0.5 = 0.6.
TEST_F(Photons, ShadowVolumesDarkenTheScaleInsteadOfJoiningTheList) {
    Tavik_Light* const shadow = Light(Tavik_Vector_3(2.0f, 0.0f, 0.0f), 4.0f,
                                      Tavik_Light::FLAG_STATIC | Tavik_Light::FLAG_SHADOW_VOLUME);
    shadow->m_fShadowStrength = 0.8f;
    Light(Tavik_Vector_3(-1.0f, 0.0f, 0.0f), 4.0f, Tavik_Light::FLAG_STATIC);
    Tavik_Lighting_System::MakeStaticPhotonsList();

    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, true, true, 32, true);
    ASSERT_EQ(PS::NumberOfLocalPhotons, 1u);
    EXPECT_EQ(PS::LocalPhotons[0].m_pxPhoton->m_uFlags & Tavik_Photon::FLAG_SHADOW_VOLUME, 0u);
    EXPECT_FLOAT_EQ(PS::s_fShadowVolumeScale, 0.6f) << "1 - strength 0.8 x fall-off 0.5";

    // A level-geometry query gathers no static photons and leaves the scale as the last one set it.
    Dynamic(kCentre, 4.0f, 1.0f);
    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, false, true, 32, true);
    // The one entry is the dynamic photon just made; the static light still in reach is not
    // gathered.
    EXPECT_EQ(PS::NumberOfLocalPhotons, 1u);
    EXPECT_FLOAT_EQ(PS::s_fShadowVolumeScale, 0.6f);

    // Away from the shadow the next static query starts from 1 again.
    const Tavik_Bounding_Box farBox(-30.0f, -28.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    // The furthest reach to the left is -1 - 4 = -5, well short of this box, so neither the light
    // nor the shadow takes part.
    PS::MakePhotonListForBoundingBox(farBox, farBox.GetCentre(), true, false, 32, true);
    EXPECT_EQ(PS::NumberOfLocalPhotons, 0u);
    EXPECT_FLOAT_EQ(PS::s_fShadowVolumeScale, 1.0f);
}

// With the systems down, creating a photon returns null and a query for both kinds ends with an
// empty list.
TEST_F(Photons, NothingIsHandedOutBeforeInitialiseOrAfterShutdown) {
    Tavik_Lighting_System::Shutdown();
    EXPECT_EQ(PS::CreatePhoton(), nullptr);
    PS::MakePhotonListForBoundingBox(kUnitBox, kCentre, true, true, 32, true);
    EXPECT_EQ(PS::NumberOfLocalPhotons, 0u);
    // Brought up again so that TearDown has a running system to shut down.
    Tavik_Lighting_System::Initialise();
}

}  // namespace Tavik_Photon_System_test_scope
}  // namespace
