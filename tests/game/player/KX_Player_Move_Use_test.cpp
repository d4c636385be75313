// The use moves: what the walk does on each poll for a plain object, a rifle bio-chip volume switched on
// or off with the rifle, the pistol or no weapon, an unmanned Zovadaz emplacement and an object whose
// focus the player already holds; the walk ending when the object vanishes or the player is stuck; the
// use's animation slot, its end, the focus hand-over and the abort.
#include <gtest/gtest.h>

#include <memory>

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/player/KX_Player_Move_StartUsingObject.h"
#include "game/player/KX_Player_Move_UseObject.h"
#include "tests/game/player/PlayerMoveSupport.h"

namespace {
namespace KX_Player_Move_Use_test_scope {

using namespace player_move_test;

// What a usable object answers, as the test sets it, and what it was asked.
struct Script {
    // What IsOn answers. It starts off, so a test must set it before the poll or Start that is
    // meant to see an object already switched on.
    bool on = false;
    // Finished by default, so a use is held open by the object only where a test sets this to
    // false.
    bool finished = true;
    // The answer to Use. 93 is a slot with a crouched form, so a crouching player given this
    // default plays 146 instead.
    uint32_t slot = 93;
    // Three units along z from the origin. The table test puts the player at the origin first, so
    // its first HasFinished is asked away from this point and its second one on it.
    Tavik_Vector_3 usePosition{0.0f, 0.0f, 3.0f};
    float useYaw = 0.0f;
    // The three counters record calls and are not reset between rows or between repeated starts,
    // so expectations are totals for the object's lifetime.
    int uses = 0;
    int finishes = 0;
    int aborts = 0;
};

// Derives from the real entity class rather than from a common stub, so a move that tells objects
// apart by their class still sees a genuine chip volume or emplacement. Only the use interface is
// replaced by answers from the script.
template <class Base>
class Scripted : public Base {
public:
    // The arguments reach Base as lvalues, because they are passed on by name without forwarding.
    // That suits constructors taking values or const references; one that takes an rvalue
    // reference would not compile here.
    template <class... Args>
    explicit Scripted(Args&&... args) : Base(args...) {}
    uint32_t Use(uint32_t /*user*/) override {
        // Counts every call, so a test can tell that each Start asks the object exactly once.
        ++m_xScript.uses;
        return m_xScript.slot;
    }
    bool IsOn() const override { return m_xScript.on; }
    bool IsFinishedUsing() const override { return m_xScript.finished; }
    void AbortUse() override { ++m_xScript.aborts; }
    void FinishUsing(uint32_t /*user*/) override { ++m_xScript.finishes; }
    void GetUsePosition(Tavik_Vector_3& out, uint32_t /*user*/) override { out = m_xScript.usePosition; }
    float GetUseOrientation(uint32_t /*user*/) override { return m_xScript.useYaw; }
    Script m_xScript;
};

using PlainObject = Scripted<KX_ClientEntity_UsableStaticObject>;
using ChipVolume = Scripted<KX_ClientEntity_BiochipPlacementVolume>;

// Fixes the constructor's parameters, so the classification is already a uint16_t when it passes
// through the template to the emplacement.
class Gun : public Scripted<KX_ClientEntity_GunEmplacement> {
public:
    Gun(const Tavik_Message& message, uint16_t classification) : Scripted(message, classification) {}
};

class UseMoves : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        // The base SetUp has to come first, since the lookups need what it prepares. Both moves
        // are found by name, not created, so the fixture only borrows the pointers and has nothing
        // to delete.
        m_pxWalk = Find<KX_Player_Move_StartUsingObject>("StartUsingObject");
        m_pxUse = Find<KX_Player_Move_UseObject>("UseObject");
    }

    // Made under the GUID, as a create message's source would give it.
    template <class Object, class... Args>
    std::unique_ptr<Object> Make(uint32_t guid, Args... args) {
        Tavik_Message message{};
        // The GUID has to be in place before the constructor runs and is put back to kGuidNone
        // straight after, so that an entity made later does not come up under the same number.
        Tavik_Entity_System::NextClientGuid = guid;
        auto object = std::make_unique<Object>(message, args...);
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        return object;
    }
    // The chip type is not a constructor argument; it arrives with the create message. A volume
    // that skipped ProcessBiochipCreateMessage would not have been told which chip it takes.
    std::unique_ptr<ChipVolume> MakeChipVolume(uint32_t guid, uint32_t chip) {
        auto volume = Make<ChipVolume>(guid);
        KX_Msg_BiochipVolume_Create create;
        create.m_uChipType = chip;
        volume->ProcessBiochipCreateMessage(create, 0.0f);
        return volume;
    }
    // Sets both halves of a request: the selected object and the flag. The walk needs both, and a
    // GUID without the flag or a flag with an unknown GUID starts nothing.
    void RequestUse(uint32_t guid) {
        m_pxPlayer->m_uSelectedUsableGUID = guid;
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true);
    }
    bool UseRequested() const { return m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested); }

    KX_Player_Move_StartUsingObject* m_pxWalk = nullptr;
    KX_Player_Move_UseObject* m_pxUse = nullptr;
};

// ---- The walk -------------------------------------------------------------------------------------------------

TEST_F(UseMoves, EachKindOfObjectGetsItsOwnHandlingOnEveryPoll) {
    // CHIP_ON and CHIP_OFF differ only in the script's on value, while FOCUS_HELD is an
    // emplacement that is switched on and already has the player as its holder.
    enum Kind { PLAIN, CHIP_ON, CHIP_OFF, ZOVADAZ_OFF, FOCUS_HELD };
    struct Row {
        const char* name;
        Kind kind;
        uint32_t weapon;  // 0: none
        bool holsters;
        // The type held after two polls. A pistol (8) at a rifle chip is still 8, because it has
        // only begun to holster, whereas empty hands end up with the rifle (3).
        uint32_t weaponAfter;
        // ShouldStart sends one message per poll to a switched-on rifle chip volume, whatever is
        // in the player's hands, so two polls give 2. A volume that is off gets 0.
        int chipMessages;  // over two polls
        bool keepsWeaponDisabled;
        // True exactly in the rows where a weapon is being holstered: standing in the right place
        // is not enough until that change is over.
        bool waits;        // at the use position, facing it
        bool endsAtOnce;   // away from the use position
    };
    const Row rows[] = {
        {"plain object, rifle", PLAIN, 3, false, 3, 0, true, false, false},
        {"rifle chip on, rifle", CHIP_ON, 3, false, 3, 2, false, false, false},
        {"rifle chip on, pistol", CHIP_ON, 8, true, 8, 2, false, true, false},
        {"rifle chip on, no weapon", CHIP_ON, 0, false, 3, 2, false, false, false},
        {"rifle chip off, pistol", CHIP_OFF, 8, true, 8, 0, false, true, false},
        {"rifle chip off, no weapon", CHIP_OFF, 0, false, 3, 0, false, false, false},
        {"Zovadaz off, rifle", ZOVADAZ_OFF, 3, true, 3, 0, false, true, false},
        {"Zovadaz off, no weapon", ZOVADAZ_OFF, 0, false, 0, 0, true, false, false},
        {"focus already held", FOCUS_HELD, 3, false, 3, 0, true, false, true},
    };
    // One GUID serves every row. That works because the object is owned inside the loop body and
    // is destroyed before the next row creates its own.
    constexpr uint32_t kObject = 6100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SentMessages().clear();
        // The script pointer goes into the object on the heap. Moving the unique_ptr to its base
        // type hands over ownership without moving the object, so the pointer stays valid until
        // the end of the row.
        std::unique_ptr<KX_ClientEntity_UsableObject> object;
        Script* script = nullptr;
        if (row.kind == PLAIN) {
            auto plain = Make<PlainObject>(kObject);
            script = &plain->m_xScript;
            object = std::move(plain);
        } else if (row.kind == CHIP_ON || row.kind == CHIP_OFF) {
            auto volume = MakeChipVolume(kObject, KX_Player_Move_StartUsingObject::kRifleChip);
            script = &volume->m_xScript;
            script->on = row.kind == CHIP_ON;
            object = std::move(volume);
        } else {
            // Only ZOVADAZ_OFF gets the Zovadaz class; the other kind that reaches this branch,
            // FOCUS_HELD, becomes a heavy machine gun.
            auto gun = Make<Gun>(kObject, row.kind == ZOVADAZ_OFF ? KX_ClientEntity_GunEmplacement::kClassZovadaz
                                                                 : KX_ClientEntity_GunEmplacement::kClassHeavyMachineGun);
            script = &gun->m_xScript;
            script->on = row.kind == FOCUS_HELD;
            if (row.kind == FOCUS_HELD) {
                gun->SetHolderGUID(m_pxPlayer->GetGuid());
            }
            object = std::move(gun);
        }
        // The player is shared by all rows, so the weapon has to be set or dropped each time;
        // otherwise a row would inherit what the previous one left in hand.
        if (row.weapon == 0) {
            m_pxPlayer->DropWeapon();
        } else {
            m_pxPlayer->HoldWeapon(row.weapon);
        }
        m_pxPlayer->SetPosition(Tavik_Vector_3());
        RequestUse(kObject);

        // Polling is not a pure query: it sends messages, changes weapons and alters the move's
        // properties. The second call shows that a repeat still answers yes, and it supplies the
        // second chip message counted below.
        ASSERT_TRUE(m_pxWalk->ShouldStart());
        EXPECT_TRUE(m_pxWalk->ShouldStart());
        EXPECT_EQ(SentWithId(KX_Player_Move_StartUsingObject::kMessageRifleChipUser).size(),
                  static_cast<size_t>(row.chipMessages));
        for (const Sent& sent : SentWithId(KX_Player_Move_StartUsingObject::kMessageRifleChipUser)) {
            EXPECT_EQ(sent.destination, kObject);
            EXPECT_EQ(sent.source, m_pxPlayer->GetGuid());
            EXPECT_TRUE(sent.data.empty());
        }
        const KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
        // No weapon is read as type 0, matching the table's 0 for empty hands.
        EXPECT_EQ(weapon != nullptr ? weapon->GetType() : 0u, row.weaponAfter);
        EXPECT_EQ(weapon != nullptr && weapon->IsHolstering(), row.holsters);
        EXPECT_EQ(m_pxWalk->HasProperty(KX_Player_Move::kDisablesWeapon), row.keepsWeaponDisabled);
        // The player is still at the origin, three units short, so only an already held focus may
        // end the walk here.
        EXPECT_EQ(m_pxWalk->HasFinished(), row.endsAtOnce);

        // At the use position, facing it: only a weapon still changing holds the use back.
        m_pxPlayer->SetPosition(script->usePosition);
        // An identity orientation with yaw 0 matches the script's useYaw of 0, so neither distance
        // nor facing can be what keeps the walk going.
        m_pxPlayer->ResetAnimOrientation(Tavik_Matrix_3x3(), 0.0f);
        EXPECT_EQ(m_pxWalk->HasFinished(), !row.waits);
    }
}

TEST_F(UseMoves, WithoutTheUseRequestTheWalkNeverStarts) {
    auto object = Make<PlainObject>(6101);
    // The object exists and is selected, but the request flag is not raised.
    m_pxPlayer->m_uSelectedUsableGUID = 6101;
    EXPECT_FALSE(m_pxWalk->ShouldStart());
    RequestUse(6102);
    EXPECT_FALSE(m_pxWalk->ShouldStart()) << "no such object";
}

TEST_F(UseMoves, AnObjectThatVanishesEndsTheWalkWithoutAnAbort) {
    auto object = Make<PlainObject>(6103);
    RequestUse(6103);
    ASSERT_TRUE(m_pxWalk->ShouldStart());
    ASSERT_TRUE(m_pxWalk->Start());
    EXPECT_EQ(m_pxWalk->Update(), m_pxWalk);
    // Destroys the entity between two updates. The walk has to find it again by GUID on each
    // update, since a pointer kept from Start would now dangle.
    object.reset();
    EXPECT_EQ(m_pxWalk->Update(), nullptr);
    EXPECT_TRUE(UseRequested()) << "no abort cleared the request";
    EXPECT_FALSE(m_pxWalk->ShouldStart()) << "and no walk starts again";
}

TEST_F(UseMoves, AWalkStuckForAQuarterSecondAbortsAndDrawsTheWeaponForTheRifleChip) {
    auto volume = MakeChipVolume(6104, KX_Player_Move_StartUsingObject::kRifleChip);
    m_pxPlayer->HoldWeapon(3);
    RequestUse(6104);
    ASSERT_TRUE(m_pxWalk->ShouldStart());
    ASSERT_TRUE(m_pxWalk->Start());
    int frames = 0;
    // Update returns the move itself while it goes on. The limit of 100 stops the loop if the walk
    // never gives up; the frame count below would then fail the test.
    while (m_pxWalk->Update() == m_pxWalk && frames < 100) {
        ++frames;
    }
    // At sixty frames a second 0.25 s is 15 frames. The tolerance of one allows for rounding in
    // the summed frame times.
    EXPECT_NEAR(frames, 15, 1) << "0.25 s without progress";
    // Unlike an abort of the use move, an abort of the walk clears the request.
    EXPECT_FALSE(UseRequested());
    ASSERT_NE(m_pxPlayer->GetWeapon(), nullptr);
    EXPECT_TRUE(m_pxPlayer->GetWeapon()->IsDrawing());
}

TEST_F(UseMoves, TheWalkWaitsForTheRifleToSettleAtARifleChip) {
    auto volume = MakeChipVolume(6105, KX_Player_Move_StartUsingObject::kRifleChip);
    m_pxPlayer->HoldWeapon(3);
    m_pxPlayer->GetWeapon()->SetState(KX_Weapon::STATE_DRAWING);
    RequestUse(6105);
    ASSERT_TRUE(m_pxWalk->ShouldStart());
    ASSERT_TRUE(m_pxWalk->Start());
    // Sixty frames is four times the 15 after which a stuck walk aborts, so the time spent waiting
    // for a drawing rifle must not count as being stuck.
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_EQ(m_pxWalk->Update(), m_pxWalk) << frame;
    }
}

// ---- The use ------------------------------------------------------------------------------------------------

TEST_F(UseMoves, TheUseAnimationIsTheObjectsAnswerWithItsCrouchedForms) {
    auto object = Make<PlainObject>(6106);
    RequestUse(6106);
    // Two slots have a crouched form, 93 to 146 and 131 to 147. The last row shows that a slot
    // without one, 91, is played unchanged even when crouched.
    const struct {
        uint32_t slot;
        bool crouched;
        uint32_t played;
    } rows[] = {{93, false, 93}, {93, true, 146}, {131, true, 147}, {131, false, 131}, {91, true, 91}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.slot << (row.crouched ? " crouched" : ""));
        m_pxPlayer->SetCrouched(row.crouched);
        // The rows reuse one player, so the fourth has to bring him back up from the crouch of the
        // third before Start picks its slot.
        if (!row.crouched) {
            m_pxPlayer->UpdateCrouching();
        }
        object->m_xScript.slot = row.slot;
        ASSERT_TRUE(m_pxUse->Start());
        EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), row.played);
    }
    EXPECT_EQ(object->m_xScript.uses, 5);
}

TEST_F(UseMoves, AUseSlotOutsideTheAnimationTableFailsTheStart) {
    auto object = Make<PlainObject>(6107);
    RequestUse(6107);
    // Puts slot 0 in place first, so a failed Start that had still changed the animation would
    // show.
    Play(0);
    // The first value past the end, one far beyond it and the largest 32-bit value, which would
    // look like -1 if the check were made on a signed number.
    for (const uint32_t slot : {kHighestSlot + 1, 5000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(slot);
        object->m_xScript.slot = slot;
        EXPECT_FALSE(m_pxUse->Start());
        EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), 0u);
    }
    m_pxPlayer->m_uSelectedUsableGUID = 999;
    EXPECT_FALSE(m_pxUse->Start()) << "no object";
}

TEST_F(UseMoves, TheUseEndsWhenBothTheAnimationAndTheObjectAreDoneAndHandsOverTheFocus) {
    auto gun = Make<Gun>(6108, KX_ClientEntity_GunEmplacement::kClassHeavyMachineGun);
    RequestUse(6108);
    gun->m_xScript.finished = false;
    ASSERT_TRUE(m_pxUse->Start());
    // Whether the object was off is noted at Start, and Finish decides on the hand-over from that.
    EXPECT_TRUE(m_pxUse->FocusObjectWasOff());
    FinishPrimary();
    EXPECT_FALSE(m_pxUse->HasFinished()) << "the object is still busy";
    gun->m_xScript.finished = true;
    EXPECT_TRUE(m_pxUse->HasFinished());

    // Drops whatever Start sent, so the messages counted below come from Finish alone.
    SentMessages().clear();
    m_pxUse->Finish();
    EXPECT_FALSE(UseRequested());
    EXPECT_EQ(gun->m_xScript.finishes, 1);
    const std::vector<Sent> focus = SentWithId(KX_Msg_TakeFocus::kMessageID);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].destination, 6108u);
    // The emplacement is both source and destination; the player appears only in the payload.
    EXPECT_EQ(focus[0].source, 6108u);
    KX_Msg_TakeFocus payload;
    ASSERT_TRUE(focus[0].Read(payload));
    EXPECT_EQ(payload.m_uUserGUID, m_pxPlayer->GetGuid());

    // Switched on already: no hand-over.
    gun->m_xScript.on = true;
    // The first Finish cleared the request, so it has to be raised again for the second use.
    RequestUse(6108);
    ASSERT_TRUE(m_pxUse->Start());
    EXPECT_FALSE(m_pxUse->FocusObjectWasOff());
    SentMessages().clear();
    m_pxUse->Finish();
    EXPECT_TRUE(SentWithId(KX_Msg_TakeFocus::kMessageID).empty());
}

TEST_F(UseMoves, AnAbortedUseIsAbortedOnTheObjectOnlyWhileItIsStillBusy) {
    auto object = Make<PlainObject>(6109);
    RequestUse(6109);
    ASSERT_TRUE(m_pxUse->Start());
    // Set after Start, because Abort asks the object for its state at that moment: busy passes the
    // abort on, finished leaves the count at 1.
    object->m_xScript.finished = false;
    m_pxUse->Abort();
    EXPECT_EQ(object->m_xScript.aborts, 1);
    EXPECT_TRUE(UseRequested()) << "an abort keeps the request";
    object->m_xScript.finished = true;
    m_pxUse->Abort();
    EXPECT_EQ(object->m_xScript.aborts, 1);
}

TEST_F(UseMoves, TheZovadazIsUsedFromWhereThePlayerStands) {
    auto gun = Make<Gun>(6110, KX_ClientEntity_GunEmplacement::kClassZovadaz);
    gun->m_xScript.on = true;
    RequestUse(6110);
    ASSERT_TRUE(m_pxUse->Start());
    // Starts non-zero, so the zeros below can only come from GetVelocity writing all three
    // components.
    Tavik_Vector_3 velocity(1.0f, 1.0f, 1.0f);
    m_pxUse->GetVelocity(velocity);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
}

}  // namespace KX_Player_Move_Use_test_scope
}  // namespace
