// Which sound set, with how many general slots, each kind of client actor makes when it is initialised.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <typeinfo>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_ClientActor_ArmouredTactical.h"
#include "game/actors/KX_ClientActor_Divuro.h"
#include "game/actors/KX_ClientActor_Duzarer.h"
#include "game/actors/KX_ClientActor_EMP.h"
#include "game/actors/KX_ClientActor_GI.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_RivuSergeant.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_ClientActor_Sounds_Duzarer.h"
#include "game/actors/KX_ClientActor_Sounds_GIGrunt.h"
#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_Sounds_RivuSergeant.h"
#include "game/actors/KX_ClientActor_Sounds_RivuSniper.h"
#include "game/actors/KX_ClientActor_Sounds_TAN.h"
#include "game/actors/KX_ClientActor_Sounds_VozizozInfantryman.h"
#include "game/actors/KX_ClientActor_Vozizoz.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_ClientActor_SetupSound_test_scope {

// The skin built in SetUp and the hash passed to Initialise both come from this string, so the two
// places must keep using the same name.
const char* const kSkinName = "sound_owner";

struct OwnerCase {
    const char* name;
    // A factory and not a ready actor, because kOwners is filled during static initialisation,
    // before SetUp has started the systems; the actor is built only when the test body calls this.
    std::function<KX_ClientEntity_Actor*()> make;
    // Held by pointer because std::type_info cannot be copied; typeid results last for the whole
    // program, so the address stays valid.
    const std::type_info* set;
    unsigned int slots;
};

template <class T>
std::function<KX_ClientEntity_Actor*()> Make() {
    // The new actor is handed back as a base pointer that the caller owns, so T must derive from
    // KX_ClientEntity_Actor and be default constructible.
    return [] { return new T(); };
}

// Each name becomes the suffix of a test name, so it must be unique and hold only letters, digits
// and underscores. Divuro and RivuSniper share one set type and are the two rows with a single
// slot.
const OwnerCase kOwners[] = {
    {"EMPKeepsTheBaseSet", Make<KX_ClientActor_EMP>(), &typeid(KX_ClientActor_Sounds), 3},
    {"GI", Make<KX_ClientActor_GI>(), &typeid(KX_ClientActor_Sounds_GIGrunt), 3},
    {"TolvoInheritsTheGISet", Make<KX_ClientActor_Tolvo>(), &typeid(KX_ClientActor_Sounds_GIGrunt), 3},
    {"RivuInfantrymanTakesTheRivuSet", Make<KX_ClientActor_RivuInfantryman>(),
     &typeid(KX_ClientActor_Sounds_RivuInfantryman), 3},
    {"RivuSergeant", Make<KX_ClientActor_RivuSergeant>(), &typeid(KX_ClientActor_Sounds_RivuSergeant), 3},
    {"RivuSniper", Make<KX_ClientActor_RivuSniper>(), &typeid(KX_ClientActor_Sounds_RivuSniper), 1},
    {"Divuro", Make<KX_ClientActor_Divuro>(), &typeid(KX_ClientActor_Sounds_RivuSniper), 1},
    {"Vozizoz", Make<KX_ClientActor_Vozizoz>(), &typeid(KX_ClientActor_Sounds_VozizozInfantryman), 3},
    {"ArmouredTactical", Make<KX_ClientActor_ArmouredTactical>(), &typeid(KX_ClientActor_Sounds_TAN), 3},
    {"Duzarer", Make<KX_ClientActor_Duzarer>(), &typeid(KX_ClientActor_Sounds_Duzarer), 3},
};

class SoundSetOwners : public testing::TestWithParam<OwnerCase> {
protected:
    void SetUp() override {
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Animation_System::Initialise();
        // A fatal failure here makes gtest skip the test body, so no actor is initialised without
        // its skin; TearDown still runs.
        ASSERT_NE(actor_world::MakeOneBoneSkin(kSkinName), nullptr);
    }
    // The entity system is reset first, while the classified lists and the animation system are
    // still up.
    void TearDown() override {
        Tavik_Entity_System::Reset();
        Tavik_ClassifiedList_System::Shutdown();
        Tavik_Animation_System::Reset();
    }
};

TEST_P(SoundSetOwners, MakeTheirSpeciesSetOnInitialise) {
    const OwnerCase& c = GetParam();
    KX_ClientEntity_Actor* const actor = c.make();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetSounds(), nullptr) << "no set before Initialise";
    actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
    KX_ClientActor_Sounds* const sounds = actor->GetSounds();
    // Fatal, since typeid on a dereferenced null pointer throws and the later checks call through
    // the pointer.
    ASSERT_NE(sounds, nullptr);
    // typeid on the dereferenced pointer gives the dynamic type, and the match is exact: a set
    // class derived from the expected one fails too.
    EXPECT_EQ(typeid(*sounds), *c.set) << typeid(*sounds).name();
    EXPECT_EQ(sounds->GetSlotCount(), c.slots);
    EXPECT_TRUE(sounds->SlotsAreUsable());
    // The test owns the actor and deletes it before TearDown takes the systems away.
    delete actor;
}

INSTANTIATE_TEST_SUITE_P(ActorSounds, SoundSetOwners, testing::ValuesIn(kOwners),
                         [](const testing::TestParamInfo<OwnerCase>& info) { return info.param.name; });

}  // namespace KX_ClientActor_SetupSound_test_scope
}  // namespace
