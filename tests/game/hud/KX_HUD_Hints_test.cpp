// The HUD's table and automatic hints: who may show, the modal high-priority hint that freezes game time,
// the pending slot, the three listed low-priority hints and their fading, chains, the controls masks and
// the hint save data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_MessageBox.h"
#include "game/hud/KX_HUD_PullOutSelector.h"
#include "tests/engine/text/TextTestSupport.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_Hints_test_scope {

// Scripts short situations against a KX_HUD and compares which hints it lists, holds back, freezes
// time for or saves. The first fixture, HUDHints, owns a HUD with a profile but no owner and calls
// it directly; the second, HUDHintTriggers, builds a world with a player and reads the hints that
// player's state raises. Table rows carry lambdas that set up a case, and a short parameterised
// body runs them. Both fixtures write global state such as settings, timers and the string table,
// so SetUp and TearDown put it into a known state. Both also run one HUD update before the test
// asks for anything, because the frame after a reset defers requests. Time advances by kFrame per
// update, so frame counts in the tests convert to seconds at 60 a second.
constexpr float kFrame = 1.0f / 60.0f;

// Gtest builds a new fixture object for each test and each table row, so seen flags and listed
// hints do not carry over. What does carry over is static: timers, settings and the string table.
// The helpers below are public because the row lambdas live outside the class and reach them
// through a reference.
class HUDHints : public ::testing::Test {
protected:
    void SetUp() override {
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        m_xHUD.SetProfileWithoutOwner(&m_xProfile);
        // Hints are switched on here; the row that sets this to 0 checks what still gets through
        // with them off.
        m_xProfile.m_iHintsShown = 1;
        m_xHUD.Update();  // the first frame after Reset defers every request
        // Every hint has its words, as the game's language file gives them: a modal hint without any is
        // taken down at once (its own test below).
        static char16_t text[] = u"Press A";
        // The table is allocated before the loop fills it, and its 1000 entries have to cover the
        // text ids in the hint data. Two hints may share an id, as 32 and 98 share 800; the second
        // call then just gives the same words again.
        Tavik_LocalisedText::AllocateStringPtrArray(1000);
        for (const KX_HUD::HintData& hint : KX_HUD::g_axHintData) {
            Tavik_LocalisedText::AddString(hint.m_uTextID, text);
        }
    }
    // The time scale is restored here because some rows end with a modal hint still up: after
    // HighFollowOnKeepsTimeFrozen it is 0, and a static left at 0 would reach the next test.
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        KX_Settings::s_uLevel = 0;
    }

public:
    // Runs whole HUD updates with no request in between. 6 frames are 0.1 s, 200 about 3.3 s and
    // 300 are 5 s.
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            m_xHUD.Update();
        }
    }
    // Collects the ids of the listed low-priority hints by position, so a comparison also checks
    // their order. The modal hint is not in this list; tests read it through GetCurrentHint.
    std::vector<int32_t> Listed() const {
        std::vector<int32_t> listed;
        for (uint32_t position = 0; position < m_xHUD.GetNumShownHints(); ++position) {
            listed.push_back(m_xHUD.GetShownHint(position).m_iHint);
        }
        return listed;
    }

    // Declared before the HUD that is given its address, so it is constructed first and destroyed
    // last, and the HUD's pointer stays valid for the HUD's whole life.
    KX_PlayerProfile m_xProfile{0, false};
    KX_HUD m_xHUD;
};

// One row of the hint table. The act step makes the requests and may check return values on the
// way; the check step gets const references, so it can look at the outcome but not alter it.
struct HintCase {
    const char* name;
    std::function<void(HUDHints&, KX_HUD&)> act;
    std::function<void(const HUDHints&, const KX_HUD&)> check;
};

// Read the return values with care: true means the request is finished with, not that the hint is
// up. The rows get true for a shown hint, one refused by level, one already seen, a repeat, a
// dropped fourth and an id outside the table. They get false while a modal hint has to wait, which
// tells the caller to ask again.
const HintCase kHintCases[] = {
    {"LevelOneHintInLevelTwo",
     [](HUDHints&, KX_HUD& hud) {
         // Hint 28 is refused while the level is 2. Unlike a repeat or a dropped hint, this
         // refusal leaves the seen flag clear.
         KX_Settings::s_uLevel = 2;
         EXPECT_TRUE(hud.ShowHintMessage(28));
     },
     [](const HUDHints&, const KX_HUD& hud) {
         EXPECT_EQ(hud.GetCurrentHint(), -1);
         EXPECT_FALSE(hud.HasSeenHint(28)) << "refused by level, so it may still show in its own level";
     }},
    {"AlreadySeen",
     [](HUDHints&, KX_HUD& hud) {
         // The flag is set by hand, so the hint is refused without having been on screen in this
         // test.
         hud.SetHintSeen(5, true);
         EXPECT_TRUE(hud.ShowHintMessage(5));
     },
     [](const HUDHints& test, const KX_HUD&) { EXPECT_TRUE(test.Listed().empty()); }},
    {"LowHintRepeatingAListedText",
     [](HUDHints&, KX_HUD& hud) {
         // Level 1 lets hint 32 through first. Hint 98 then finds text 800 already listed, so the
         // list stays at 32 alone rather than showing the same words twice.
         KX_Settings::s_uLevel = 1;
         hud.ShowHintMessage(32);  // level 1, text 800
         hud.ShowHintMessage(98);  // text 800 too, no follow-on
     },
     [](const HUDHints& test, const KX_HUD& hud) {
         EXPECT_EQ(test.Listed(), std::vector<int32_t>({32}));
         EXPECT_TRUE(hud.HasSeenHint(98)) << "refused as a repeat, and marked seen";
     }},
    {"HighFreezesTimeUntilRemovedThenItsFollowOnIsListed",
     [](HUDHints&, KX_HUD& hud) {
         KX_Settings::s_uLevel = 0;
         EXPECT_TRUE(hud.ShowHintMessage(0));
         // No update runs in this row: raising the hint stops time inside the call itself, and
         // removing it both restores the scale and lists follow-on 1 before returning.
         EXPECT_EQ(hud.GetCurrentHint(), 0);
         EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f);
         hud.RemoveHintMessage(0, false, false);
     },
     [](const HUDHints& test, const KX_HUD& hud) {
         EXPECT_EQ(hud.GetCurrentHint(), -1);
         EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
         EXPECT_EQ(test.Listed(), std::vector<int32_t>({1}));
     }},
    {"HighFollowOnKeepsTimeFrozen",
     [](HUDHints&, KX_HUD& hud) {
         // Hint 78 needs this level. When it is removed, its follow-on 79 takes over as the modal
         // hint within the same call, so the scale ends at 0 rather than returning to 1.
         KX_Settings::s_uLevel = 3;
         hud.ShowHintMessage(78);  // high, follow-on 79 (high)
         hud.RemoveHintMessage(78, false, false);
     },
     [](const HUDHints&, const KX_HUD& hud) {
         EXPECT_EQ(hud.GetCurrentHint(), 79);
         EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f);
     }},
    {"HighWhileAnotherIsCurrentWaitsAndASecondReplacesIt",
     [](HUDHints&, KX_HUD& hud) {
         // There is one pending slot. Hint 2 is up, 3 takes the slot, then 15 overwrites it; 3 is
         // lost but not marked seen, so a later request for it can still succeed.
         hud.ShowHintMessage(2);
         EXPECT_FALSE(hud.ShowHintMessage(3));
         EXPECT_FALSE(hud.ShowHintMessage(15));
     },
     [](const HUDHints&, const KX_HUD& hud) {
         EXPECT_EQ(hud.GetCurrentHint(), 2);
         EXPECT_EQ(hud.GetPendingHint(), 15);
         EXPECT_FALSE(hud.HasSeenHint(3));
     }},
    {"PendingShowsOnceTheCurrentIsGone",
     [](HUDHints& test, KX_HUD& hud) {
         hud.ShowHintMessage(2);
         hud.ShowHintMessage(3);
         hud.RemoveHintMessage(2, false, false);
         // The waiting hint is looked for after an update, which moves it from the pending slot to
         // the current one and leaves the slot at -1.
         test.Frames(1);
     },
     [](const HUDHints&, const KX_HUD& hud) {
         EXPECT_EQ(hud.GetCurrentHint(), 3);
         EXPECT_EQ(hud.GetPendingHint(), -1);
     }},
    {"EarlyRemovalOnlyFadesThenTheHintGoes",
     [](HUDHints& test, KX_HUD& hud) {
         hud.ShowHintMessage(5);
         test.Frames(6);  // 0.1 s of its 2 s
         // Removal at 0.1 s comes before the hint has had its 2 s, so it marks the entry as fading
         // instead of erasing it. The 200 frames that follow, about 3.3 s, are enough for the
         // entry to go.
         hud.RemoveHintMessage(5, false, false);
         EXPECT_TRUE(hud.GetShownHint(0).m_bFading);
         EXPECT_EQ(test.Listed(), std::vector<int32_t>({5})) << "still listed while it fades";
         test.Frames(200);
     },
     [](const HUDHints& test, const KX_HUD&) { EXPECT_TRUE(test.Listed().empty()); }},
    {"ListedHintStaysWithoutRemoval",
     [](HUDHints& test, KX_HUD& hud) {
         hud.ShowHintMessage(5);
         // 5 s is well past the hint's 2 s. Its time stops at exactly 0 and the entry remains,
         // because a listed hint leaves on removal and not on running out.
         test.Frames(300);
     },
     [](const HUDHints& test, const KX_HUD& hud) {
         EXPECT_EQ(test.Listed(), std::vector<int32_t>({5}));
         EXPECT_EQ(hud.GetShownHint(0).m_fTime, 0.0f);
     }},
    {"FourthLowHintIsDroppedWithoutItsMask",
     [](HUDHints&, KX_HUD& hud) {
         // Hints 30, 32 and 33 fill the three places, so 41 finds none. It is not queued the way a
         // modal hint would be.
         KX_Settings::s_uLevel = 1;
         hud.ShowHintMessage(30);
         hud.ShowHintMessage(32);
         hud.ShowHintMessage(33);
         EXPECT_TRUE(hud.ShowHintMessage(41));  // mask shown 0x00012 would never be lifted
     },
     [](const HUDHints& test, const KX_HUD& hud) {
         EXPECT_EQ(test.Listed(), std::vector<int32_t>({30, 32, 33}));
         EXPECT_TRUE(hud.HasSeenHint(41)) << "a dropped hint still counts as seen";
     }},
    {"HintsOffShowOnlyTheControlsChain",
     [](HUDHints& test, KX_HUD& hud) {
         // With the profile's hints off, 5 is discarded while 91, from the controls chain, is
         // listed. The update afterwards is there for the element mask checked below.
         test.m_xProfile.m_iHintsShown = 0;
         hud.ShowHintMessage(5);
         hud.ShowHintMessage(91);
         test.Frames(1);
     },
     [](const HUDHints& test, const KX_HUD& hud) {
         EXPECT_EQ(test.Listed(), std::vector<int32_t>({91}));
         EXPECT_EQ(hud.GetElementMask(0), KX_HUD::kHintsOffElementMask);
         EXPECT_FALSE(hud.HasSeenHint(91)) << "the chain is never counted as seen";
     }},
    {"IdsOutsideTheTableChangeNothing",
     [](HUDHints&, KX_HUD& hud) {
         // Ids just past the table, below zero and far beyond it must not be used as an index. The
         // request reports true so that a caller does not keep asking, and HasSeenHint has to cope
         // with 108 too.
         EXPECT_TRUE(hud.ShowHintMessage(108));
         EXPECT_TRUE(hud.ShowHintMessage(-1));
         hud.RemoveHintMessage(500, true, false);
     },
     [](const HUDHints& test, const KX_HUD& hud) {
         EXPECT_TRUE(test.Listed().empty());
         EXPECT_EQ(hud.GetCurrentHint(), -1);
         EXPECT_FALSE(hud.HasSeenHint(108));
     }},
};

class HUDHintTable : public HUDHints, public ::testing::WithParamInterface<HintCase> {};

// Both lambdas take the base fixture, so this derived object is passed as a HUDHints reference
// along with its own HUD.
TEST_P(HUDHintTable, Case) {
    GetParam().act(*this, m_xHUD);
    GetParam().check(*this, m_xHUD);
}

// Gtest builds the test names from the row names, which therefore have to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Hints, HUDHintTable, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the deferral frame by frame. SetUp has already used up the first frame, so Reset brings
// it back. The low-priority request is simply lost, while hint 0 goes to the pending slot; the
// first update still holds it there and the second raises it.
TEST_F(HUDHints, TheFirstFrameAfterResetDefersEveryRequest) {
    m_xHUD.Reset();
    EXPECT_FALSE(m_xHUD.ShowHintMessage(5));
    EXPECT_FALSE(m_xHUD.ShowHintMessage(0));
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(m_xHUD.GetPendingHint(), 0) << "a deferred high-priority hint waits";
    Frames(1);
    EXPECT_EQ(m_xHUD.GetCurrentHint(), -1) << "the update that clears the flag still defers";
    Frames(1);
    EXPECT_EQ(m_xHUD.GetCurrentHint(), 0);
}

// The box opens and closes over several frames, so its state is read after a margin: 30 frames, or
// 0.5 s, to open and 20, about 0.33 s, to close. The pointer is asserted first because the
// following lines dereference it.
TEST_F(HUDHints, TheCurrentHintKeepsTheHintBoxOpenWhileItIsUp) {
    m_xHUD.ShowHintMessage(0);
    Frames(30);
    ASSERT_NE(m_xHUD.GetHintBox(), nullptr);
    EXPECT_EQ(m_xHUD.GetHintBox()->GetState(), KX_HUD_MessageBox::STATE_OPEN);
    m_xHUD.RemoveHintMessage(0, false, false);
    Frames(20);
    EXPECT_EQ(m_xHUD.GetHintBox()->GetState(), KX_HUD_MessageBox::STATE_CLOSED);
}

// An automatic hint has no id and no removal call: it lives on being asked for again each frame.
// The test makes its request before the update of the same frame, and compares text pointers to
// tell which message a slot holds.
TEST_F(HUDHints, AnAutomaticHintShowsAfterAQuarterSecondOfRequests) {
    const char16_t* const text = u"leave the scope";
    for (int frame = 0; frame < 12; ++frame) {  // 0.2 s
        m_xHUD.AddAutomaticHintMessage(text);
        m_xHUD.Update();
    }
    // Two updates without a request must not push the short run of 0.2 s over the quarter second.
    m_xHUD.Update();
    m_xHUD.Update();
    for (uint32_t slot = 0; slot < KX_HUD::kNumAutomaticHints; ++slot) {
        EXPECT_EQ(m_xHUD.GetShownAutomaticHint(slot).m_pwszText, nullptr) << "asked for 0.2 s: never shown";
    }
    // 18 requests make 0.3 s, which passes the 0.25 s needed, and the message takes slot 0.
    for (int frame = 0; frame < 18; ++frame) {  // 0.3 s
        m_xHUD.AddAutomaticHintMessage(text);
        m_xHUD.Update();
    }
    EXPECT_EQ(m_xHUD.GetShownAutomaticHint(0).m_pwszText, text);
    // 7 frames are about 0.117 s. Six would land right on 0.1 s, where float rounding could decide
    // the result either way.
    Frames(7);
    EXPECT_EQ(m_xHUD.GetShownAutomaticHint(0).m_pwszText, nullptr) << "gone 0.1 s after the last request";
}

// The render observer is a plain function pointer and cannot carry a capture, so the colours are
// gathered in a global that the test clears before each render.
std::vector<uint32_t> g_auPrintedColours;
void RecordColour(const Tavik_Overlay_Quad& quad, bool) { g_auPrintedColours.push_back(quad.m_uColour); }

// Printing needs a font, so a small test font replaces whatever was stored before, and the quad
// observer sees the colour each glyph is drawn in. The alpha is compared between a held message
// and the same message part way through its fade.
TEST_F(HUDHints, AnAutomaticHintFadesByItsAlphaNotItsBlue) {
    Tavik_Font_System::Shutdown();
    ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
    Tavik_Overlay_Quad::s_pfnRenderObserver = &RecordColour;
    const char16_t* const text = u"leave";
    // 30 requests are 0.5 s, which covers the quarter second of waiting and leaves time for the
    // message to brighten.
    for (int frame = 0; frame < 30; ++frame) {
        m_xHUD.AddAutomaticHintMessage(text);
        m_xHUD.Update();
    }
    // Renders the hints once and keeps the quads in the text's grey, leaving out quads of other
    // colours. The record is cleared first, so each call describes a single render.
    auto greyQuads = [this] {
        g_auPrintedColours.clear();
        m_xHUD.RenderHints();
        std::vector<uint32_t> grey;
        for (uint32_t colour : g_auPrintedColours) {
            // The mask drops the top byte, so the grey is recognised at any alpha: 0x80CCCCCC
            // passes as well as 0xFFCCCCCC. Had the fade gone into the blue byte, the low 24 bits
            // would differ and the list would come back empty.
            if ((colour & 0x00FFFFFFu) == 0x00CCCCCCu) {
                grey.push_back(colour);
            }
        }
        return grey;
    };
    std::vector<uint32_t> grey = greyQuads();
    ASSERT_FALSE(grey.empty()) << "printed in 0xAARRGGBB grey";
    const uint32_t shownAlpha = grey[0] >> 24;
    EXPECT_GT(shownAlpha, 0x80u);
    // 3 frames are 0.05 s, half of the 0.1 s after which the message is gone, so it is dimmer yet
    // still drawn.
    Frames(3);  // fading out after the last request
    grey = greyQuads();
    ASSERT_FALSE(grey.empty());
    EXPECT_LT(grey[0] >> 24, shownAlpha) << "fading lowers the alpha byte";
    EXPECT_GT(grey[0] >> 24, 0x00u);
    // The observer is static and would go on recording in later tests if it were left set.
    Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
    Tavik_Font_System::Shutdown();
}

// Saves one modal hint, two listed ones and a flag set by hand, then loads them into a second HUD.
// The writer must end exactly at the promised buffer size and the reader must have nothing left,
// which ties the size calculation, the writing and the reading together: a field added to one has
// to be added to the others.
TEST_F(HUDHints, SaveDataRestoresTheSeenFlagsAndShowsTheSavedHintsAgain) {
    m_xHUD.ShowHintMessage(2);
    m_xHUD.ShowHintMessage(5);
    m_xHUD.ShowHintMessage(9);
    m_xHUD.SetHintSeen(20, true);
    std::vector<uint8_t> bytes(m_xHUD.GetChunkBufferSize());
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(m_xHUD.FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), bytes.size());

    KX_HUD restored;
    // Gets the new HUD past its deferring first frame, as SetUp does for the fixture's own HUD.
    restored.Update();
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored.GetCurrentHint(), 2);
    EXPECT_EQ(restored.GetNumShownHints(), 2u);
    EXPECT_TRUE(restored.HasSeenHint(20));
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

// A named way to damage a good save. It receives the vector itself rather than a pointer, so a row
// can shorten the data as well as patch a byte.
struct SaveCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> corrupt;
};

// Patches of a saved block with no shown hints: each must be refused and leave Reset's state.
const SaveCase kBadSaves[] = {
    {"Version2", [](std::vector<uint8_t>& bytes) { bytes[3] = 2; }},
    {"FourShownHints", [](std::vector<uint8_t>& bytes) { bytes[11] = 4; }},
    {"FlagCountBeyondTheBlock", [](std::vector<uint8_t>& bytes) { bytes[14] = 0x10; }},
    {"Truncated", [](std::vector<uint8_t>& bytes) { bytes.resize(60); }},
};

// The patches count on fixed offsets from the start of the block. Numbers are patched in the last
// byte of a four-byte group, as in bytes 3 and 11, so they read as 2 and 4 with the high byte
// first; four shown hints is one more than the list holds. Changing the save layout means changing
// these offsets.
class HUDSaveData : public HUDHints, public ::testing::WithParamInterface<SaveCase> {};

// Flag 7 is set before saving so that the saved block carries something. If a refused load had
// copied flags before finding the damage, the flag would show up in the restored HUD.
TEST_P(HUDSaveData, IsRefusedAndLeavesTheHintsAsReset) {
    m_xHUD.SetHintSeen(7, true);
    std::vector<uint8_t> bytes(m_xHUD.GetChunkBufferSize());
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(m_xHUD.FillInChunkBuffer(writer));
    GetParam().corrupt(bytes);

    KX_HUD restored;
    restored.Update();
    // Built after the damage, so the reader is given the new length: 60 bytes in the truncated
    // row.
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_FALSE(restored.HasSeenHint(7));
    EXPECT_EQ(restored.GetNumShownHints(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Bad, HUDSaveData, ::testing::ValuesIn(kBadSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Automatic hints raised by the player's own situation -----------------------------------------------

class SituatedPlayer : public player_target_test::TargetPlayer {
public:
    // Stores a bare pointer. The weapons in these tests are locals, so the test must hand back
    // nullptr before the weapon goes out of scope.
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    // Writes the state field directly, skipping whatever a normal change of state would do
    // besides.
    void SetState(KX_PLAYER_STATE state) { m_ePlayerState = state; }
    // What the last wall probe found above the obstacle in front.
    void SetClimbHeights(float mantle, float farVault, float nearVault) {
        m_xWallData.m_fMantleHeight = mantle;
        m_xWallData.m_fFarVaultHeight = farVault;
        m_xWallData.m_fNearVaultHeight = nearVault;
    }
    void SetDecoyMode(uint32_t mode) { m_uHoloDecoyMode = mode; }
    // Makes the focus setter callable by the rows. They pass 7500 for an emplacement, without
    // creating an object of that id.
    void SetTakeFocus(uint32_t guid) { SetTakeFocusObject(guid); }
};

// A weapon whose clip and reserve the test sets.
class LoadedWeapon : public KX_Weapon {
public:
    explicit LoadedWeapon(uint32_t type) : KX_Weapon(0, type) {}
    // Answers with the test's own number, so the reserve can be set without stocking an inventory.
    uint32_t GetAmmoInInventory() const override { return m_uReserve; }
    uint32_t m_uReserve = 0;
};

// Every automatic hint text the player's situations raise, the usable object's prompt (738) among them.
constexpr int32_t kTextIds[] = {736, 738, 740, 741, 742, 744, 745, 746, 747, 748, 750, 752,
                                753, 754, 757, 758, 759, 760, 761, 764, 767, 927};
// Derived from the list, so adding an id there also enlarges the text buffers and the searches
// over them.
constexpr size_t kNumTexts = sizeof kTextIds / sizeof kTextIds[0];

// Here the HUD belongs to a player in a running entity world, and the tests change the player
// rather than call the HUD. It shares no base with HUDHints, so it prepares the statics for
// itself.
class HUDHintTriggers : public ::testing::Test {
protected:
    void SetUp() override {
        // The world, the animations and the upgradeable objects are set up before the player is
        // made, and the texts are in place before the first HUD update.
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        Tavik_LocalisedText::AllocateStringPtrArray(1000);
        for (size_t slot = 0; slot < kNumTexts; ++slot) {
            // Gives each id a one-letter text of its own, from 'a' for 736 to 'v' for 927. The
            // second character stays zero from the member's initialiser and ends the string.
            m_awcTexts[slot][0] = u'a' + static_cast<char16_t>(slot);
            Tavik_LocalisedText::AddString(kTextIds[slot], m_awcTexts[slot]);
        }
        m_pxPlayer = player_target_test::MakeLocalPlayer<SituatedPlayer>();
        // The player stands at the origin facing +z, so anything the helpers place at positive z
        // is in front.
        m_pxPlayer->PlaceAt(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
        m_pxHUD = m_pxPlayer->GetHUD();
        ASSERT_NE(m_pxHUD, nullptr);
        m_pxHUD->Update();  // the first frame after Reset defers every request
    }
    void TearDown() override {
        // The weapon is taken away first, then the players are deleted while the world they live
        // in still exists, and after that the world stops.
        m_pxPlayer->Hold(nullptr);
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Tavik_LocalisedText::Shutdown();
        KX_Settings::s_eGameType = 0;
    }
    // The automatic hints up after 0.4 s of the situation, by text id, in the order they came up.
    std::vector<int32_t> Shown() {
        // 24 frames are 0.4 s: longer than the 0.25 s a new hint needs to appear, and longer than
        // the 0.1 s an old one needs to vanish. One call therefore reflects the present situation
        // even after a different one. The player's frame comes before the HUD's update, so its
        // requests are counted in that same frame.
        for (int frame = 0; frame < 24; ++frame) {
            player_target_test::NextFrame();
            m_pxHUD->Update();
        }
        std::vector<int32_t> shown;
        for (uint32_t slot = 0; slot < KX_HUD::kNumAutomaticHints; ++slot) {
            const char16_t* const text = m_pxHUD->GetShownAutomaticHint(slot).m_pwszText;
            for (size_t id = 0; id < kNumTexts; ++id) {
                // Compares addresses, not letters: the string table hands back the very buffer it
                // was given, and that buffer identifies the id.
                if (text != nullptr && text == m_awcTexts[id]) {
                    shown.push_back(kTextIds[id]);
                }
            }
        }
        // Sorting by id frees the expected lists from the order in which slots were filled, which
        // is why the rows must list their ids in ascending order.
        std::sort(shown.begin(), shown.end());
        return shown;
    }

public:
    // The string table refers to these buffers, so TearDown shuts it down while the fixture still
    // exists.
    char16_t m_awcTexts[kNumTexts][2] = {};
    // Deleted by DeleteAll in TearDown, not by the fixture; m_pxHUD comes from this player and
    // must not be used after that either.
    SituatedPlayer* m_pxPlayer = nullptr;
    KX_HUD* m_pxHUD = nullptr;
};

// The situation each row sets up through the player's own state and choices, and the hints it raises.
struct TriggerCase {
    const char* name;
    // Runs once before the first frame, so what it sets has to last through the 24 frames by
    // itself.
    std::function<void(SituatedPlayer&)> situate;
    std::vector<int32_t> shown;  // sorted
};

// A wall in front that the player hugs; at 1.0 high it is low enough to fire over blind.
void HugLowWall(SituatedPlayer& player) {
    // The wall stands half a unit ahead with its normal pointing back at the player. The third
    // argument is the height: 1.0 here raises the blind fire hint, while the row that passes 3.0
    // raises none.
    player.SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.5f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.5f, true);
}
// A character the player may stand at and use (its prompt is text 738).
void UsableBeside(SituatedPlayer& player) {
    // The character is one unit to the side and not hostile. The player has to look for usable
    // objects after the character exists, or it would have nothing to offer.
    player_target_test::MakeCharacter(7001, Tavik_Vector_3(1.0f, 0.0f, 0.0f), false)->m_bUsable = true;
    player.UpdateUsableObjects();
}
// A hostile in front, turned towards the player: no kill move from behind, but in reach of a blow.
void HostileFacingInReach(SituatedPlayer& player) {
    // Facing -z turns the character towards the player, who looks along +z. Kill moves are worked
    // out before the melee target, and with none available the result is the melee hint 745.
    player_target_test::MakeCharacter(7400, Tavik_Vector_3(0.0f, 0.0f, 1.5f), true)->m_xFacing =
        Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    player.UpdateKillMoveVictims();
    player.UpdateMeleeAttackTarget();
}
// A hostile in front with its back turned: a kill move.
void HostileFromBehind(SituatedPlayer& player) {
    // No facing is given, and the default one points away from the player, which makes this a kill
    // move, hint 744. Only the facing differs from the helper above.
    player_target_test::MakeCharacter(7200, Tavik_Vector_3(0.0f, 0.0f, 1.5f), true);
    player.UpdateKillMoveVictims();
    player.UpdateMeleeAttackTarget();
}

// The grenade selector pulled out, with a second kind of grenade to choose so that it has a bar to open.
void OpenGrenadeSelector(SituatedPlayer& player) {
    player.GetInventory()->SetNumInInventory(29, 1, false);
    player.GetHUD()->GetGrenadeSelector()->Open();
}

// Neighbouring rows mostly differ in one input, so the difference between their lists shows what
// that input does. Rows that combine two situations settle which hint wins: each has its
// single-situation counterpart elsewhere in the table. A change to one trigger can therefore fail
// rows that seem to be about another.
const TriggerCase kTriggerCases[] = {
    {"NothingGoingOnRaisesNothing", [](SituatedPlayer&) {}, {}},
    {"ScopeWithTheGyroReady", [](SituatedPlayer& p) { p.SetState(KX_PLAYER_STATE_SNIPING); }, {753, 754, 757}},
    {"ScopeWithTheGyroCoolingDown",
     [](SituatedPlayer& p) {
         p.SetState(KX_PLAYER_STATE_SNIPING);
         // 3 s outlasts the 0.4 s that Shown runs, so the cooldown cannot end during the row. Hint
         // 753 drops out and 754 and 757 stay.
         p.m_fGyroCooldown = 3.0f;
     },
     {754, 757}},
    {"ScopeWithTheGyroRunning",
     [](SituatedPlayer& p) {
         p.SetState(KX_PLAYER_STATE_SNIPING);
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagGyroActive, true);
     },
     {754, 757}},
    {"ScopeKeepsTheMineAndClimbHintsAway",
     [](SituatedPlayer& p) {
         p.SetState(KX_PLAYER_STATE_SNIPING);
         // The cooldown removes 753, leaving the two plain scope hints. Outside the scope the
         // mines would raise 761 and the height 741; neither may appear here.
         p.m_fGyroCooldown = 3.0f;
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
         p.SetClimbHeights(1.0f, 0.0f, 0.0f);
     },
     {754, 757}},
    {"HangingFromALedge", [](SituatedPlayer& p) { p.SetPrimaryAnimNumber(36); }, {740, 741}},
    {"HangingWithClimbingBarred",
     [](SituatedPlayer& p) {
         p.SetPrimaryAnimNumber(36);
         // Clears one control bit, turning 0xFFFFF into 0xFFEFF. Hint 741 goes with it while 740
         // remains, so the two ledge hints are governed separately.
         p.SetAllowedControlsFlags(0xFFFFFu & ~0x100u);
     },
     {740}},
    {"DecoyNotYetReleased", [](SituatedPlayer& p) { p.SetState(KX_PLAYER_STATE_HOLO_DECOY); }, {746}},
    {"DecoyReleasedAndOut",
     [](SituatedPlayer& p) {
         p.SetState(KX_PLAYER_STATE_HOLO_DECOY);
         // With the timer flag cleared and this mode set, 746 gives way to 747. The next row
         // changes the mode alone and gets neither.
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning, false);
         p.SetDecoyMode(KX_ClientActor_Player::kDecoyModePlayerIsHologram);
     },
     {747}},
    {"DecoyReleasedAndReturning",
     [](SituatedPlayer& p) {
         p.SetState(KX_PLAYER_STATE_HOLO_DECOY);
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning, false);
         p.SetDecoyMode(KX_ClientActor_Player::kDecoyModeReturning);
     },
     {}},
    {"KillMoveOffered", HostileFromBehind, {744}},
    {"MeleeOffered", HostileFacingInReach, {745}},
    {"KillMoveKeepsTheClimbHintAway",
     [](SituatedPlayer& p) {
         // On its own this height raises 741, as the ObstacleToClimbOnto row shows; beside a kill
         // move it must stay hidden.
         p.SetClimbHeights(1.0f, 0.0f, 0.0f);
         HostileFromBehind(p);
     },
     {744}},
    {"UsableObjectShowsItsPrompt", UsableBeside, {738}},
    {"UsableObjectThatRefusesShowsNothing",
     [](SituatedPlayer& p) {
         UsableBeside(p);
         // The object is turned off after the player has already picked it, so having been picked
         // must not be enough to show its prompt. The list returns a base pointer, and the cast is
         // valid because UsableBeside created this id as a Character.
         static_cast<player_target_test::Character*>(KX_ClientEntity_UsableObject::s_xList.FindObject(7001))
             ->m_bUsable = false;
     },
     {}},
    {"UsableObjectGivesWayToBlindFireInCover",
     [](SituatedPlayer& p) {
         UsableBeside(p);
         HugLowWall(p);
     },
     {748}},
    {"CoverLowEnoughToFireOver", HugLowWall, {748}},
    {"CoverWhileLookingAround",
     [](SituatedPlayer& p) {
         HugLowWall(p);
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagLookKeyHeld, true);
     },
     {}},
    {"PeekingFromCover",
     [](SituatedPlayer& p) {
         HugLowWall(p);
         // The same animation raises 767 beside the blind fire hint while a wall is hugged, but
         // 750 with no wall, as PeekingOutOfCover shows.
         p.SetPrimaryAnimNumber(15);
     },
     {748, 767}},
    {"CoverTooHighToFireOver",
     [](SituatedPlayer& p) {
         p.SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.5f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 3.0f, 0.5f, true);
     },
     {}},
    // Across the low wall the foe is a kill move over cover: that hint alone, no blind fire.
    {"CoverWithAFoeAcrossTheWallShowsOnlyTheKillMove",
     [](SituatedPlayer& p) {
         HugLowWall(p);
         HostileFacingInReach(p);
     },
     {744}},
    // The open selector is itself what the player is about: no cover or climbing hint beside it.
    {"GrenadeSelectorOpenInCover",
     [](SituatedPlayer& p) {
         HugLowWall(p);
         OpenGrenadeSelector(p);
     },
     {752}},
    {"GrenadeSelectorOpenBeforeAnObstacle",
     [](SituatedPlayer& p) {
         p.SetClimbHeights(1.0f, 0.0f, 0.0f);
         OpenGrenadeSelector(p);
     },
     {752}},
    {"PeekingOutOfCover", [](SituatedPlayer& p) { p.SetPrimaryAnimNumber(15); }, {750}},
    {"ObstacleToClimbOnto", [](SituatedPlayer& p) { p.SetClimbHeights(1.0f, 0.0f, 0.0f); }, {741}},
    {"ObstacleToVaultFromAfar", [](SituatedPlayer& p) { p.SetClimbHeights(0.0f, 1.0f, 0.0f); }, {742}},
    {"ObstacleToVaultFromNear", [](SituatedPlayer& p) { p.SetClimbHeights(0.0f, 0.0f, 1.0f); }, {742}},
    {"ObstacleWithClimbingBarred",
     [](SituatedPlayer& p) {
         // Two heights are set, which would raise climbing or vaulting hints; clearing the single
         // bit 0x100 bars both kinds.
         p.SetClimbHeights(1.0f, 1.0f, 0.0f);
         p.SetAllowedControlsFlags(0xFFFFFu & ~0x100u);
     },
     {}},
    {"ObstacleWhileManningAnEmplacement",
     [](SituatedPlayer& p) {
         p.SetClimbHeights(1.0f, 0.0f, 0.0f);
         p.SetTakeFocus(7500);
     },
     {}},
    {"MinesDownToSetOff",
     [](SituatedPlayer& p) { p.SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true); },
     {761}},
    {"MinesDownWhileAimingAGrenade",
     [](SituatedPlayer& p) {
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
         // Aiming swaps the mine hint 761 for 758 and 760 although the mines are still down.
         p.SetState(KX_PLAYER_STATE_AIMING_GRENADE);
     },
     {758, 760}},
    {"MinesDownWhileManningAnEmplacement",
     [](SituatedPlayer& p) {
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
         p.SetTakeFocus(7500);
     },
     {}},
    {"MinesDownInMultiplayer",
     [](SituatedPlayer& p) {
         p.SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
         // A static setting rather than player state, so TearDown returns it to 0 for the tests
         // that follow.
         KX_Settings::s_eGameType = 1;
     },
     {}},
};

class HUDHintTriggerTable : public HUDHintTriggers, public ::testing::WithParamInterface<TriggerCase> {};

// The situation is built on a player fresh from SetUp, then Shown runs the frames and the whole
// list is compared, so an extra hint fails the row just as a missing one does.
TEST_P(HUDHintTriggerTable, Case) {
    const TriggerCase& row = GetParam();
    row.situate(*m_pxPlayer);
    EXPECT_EQ(Shown(), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Situations, HUDHintTriggerTable, ::testing::ValuesIn(kTriggerCases),
                         [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(HUDHintTriggers, PlantingTheRifleExplainsHow) {
    // The empty list beforehand shows that 736 comes from the change of state and was not up
    // already.
    EXPECT_TRUE(Shown().empty());
    m_pxPlayer->SetState(KX_PLAYER_STATE_PLANTING_DODEZA);
    EXPECT_EQ(Shown(), std::vector<int32_t>{736});
    m_pxPlayer->SetState(KX_PLAYER_STATE_NORMAL);
}

// Hint 927 needs a weapon of the right type with nothing in the clip and nothing in reserve. With
// type 6, one round in the clip or ten in reserve is enough to silence it, and so is 0xFFFFFFFF,
// which stands for an endless supply; type 8 stays silent even when empty.
TEST_F(HUDHintTriggers, AWeaponWithNothingLeftToFireSaysSo) {
    const struct {
        uint32_t type;
        uint32_t clip;
        uint32_t reserve;
        bool told;
    } rows[] = {
        {6, 0, 0, true},         // an empty shotgun
        {6, 1, 0, false},        // a round left in it
        {6, 0, 10, false},       // rounds to reload from
        {6, 0, 0xFFFFFFFFu, false},  // an endless reserve
        {8, 0, 0, false},        // the pistol never tells
    };
    for (const auto& row : rows) {
        LoadedWeapon weapon(row.type);
        weapon.SetAmmoInWeapon(row.clip);
        weapon.m_uReserve = row.reserve;
        m_pxPlayer->Hold(&weapon);
        const std::vector<int32_t> shown = Shown();
        EXPECT_EQ(shown == std::vector<int32_t>{927}, row.told) << "type " << row.type << " clip " << row.clip
                                                                << " reserve " << row.reserve;
        // The weapon is a local of this loop and dies at the end of the pass, so the player must
        // let go of it first. The frames run next clear 927 from the screen before the following
        // row.
        m_pxPlayer->Hold(nullptr);
        Shown();  // let it go
    }
}

// A modal hint with no words in the loaded language (a disc's language file may lack some) is taken down
// as soon as it is raised, as if dismissed: time never stops behind a hint box that would never open, its
// controls mask after applies and its follow-on is asked for. The rows are the two the demo level raises
// through the owner: the empty rifle (89) and the digipad closed before any salvage (6, then 7).
TEST_F(HUDHintTriggers, AModalHintWithoutWordsGoesAtOnceAndTimeRunsOn) {
    // SetUp supplies words for the automatic hints alone, so these two hints have none. The
    // columns give the controls mask and the listed hints expected afterwards: 0xFFFFF and an
    // empty list for 89, 0x10403 and follow-on 7 for 6.
    const struct {
        const char* name;
        int32_t hint;
        uint32_t controlsAfter;
        std::vector<int32_t> listed;
    } rows[] = {
        {"EmptyRifle", 89, 0xFFFFFu, {}},
        {"DigipadClosed", 6, 0x10403u, {7}},
    };
    m_pxPlayer->SetHealth(100.0f);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left, such as seen flags and listed hints.
        m_pxHUD->Reset();
        m_pxHUD->Update();  // the first frame after Reset defers every request
        // Starting from 0, which neither row expects, proves that the mask found at the end was
        // set by the hint.
        m_pxPlayer->SetAllowedControlsFlags(0);
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        EXPECT_TRUE(m_pxHUD->ShowHintMessage(row.hint));
        // Read straight after the request, before any update, so the hint has to be taken down
        // inside that call.
        EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
        for (int frame = 0; frame < 30; ++frame) {
            m_pxHUD->Update();
            // The scale is checked on each of the 30 frames, so a freeze that came and went would
            // be caught too. The assert stops at the first bad frame.
            ASSERT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f) << "frame " << frame;
        }
        EXPECT_FALSE(m_pxHUD->IsHighPriorityHintDisplayed());
        EXPECT_EQ(m_pxHUD->GetPendingHint(), -1);
        EXPECT_EQ(m_pxHUD->GetHintBox()->GetState(), KX_HUD_MessageBox::STATE_CLOSED);
        EXPECT_TRUE(m_pxHUD->HasSeenHint(row.hint)) << "not raised again every frame";
        EXPECT_EQ(m_pxPlayer->GetAllowedControlsFlags(), row.controlsAfter);
        std::vector<int32_t> listed;
        for (uint32_t position = 0; position < m_pxHUD->GetNumShownHints(); ++position) {
            listed.push_back(m_pxHUD->GetShownHint(position).m_iHint);
        }
        EXPECT_EQ(listed, row.listed);
    }

    // With its words the same request stops time until it is dismissed.
    static char16_t words[] = u"Out of ammunition";
    // Gives hint 89 its words through the text id in the hint table, which turns the case round
    // without changing anything about the request.
    ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_HUD::g_axHintData[89].m_uTextID, words));
    m_pxHUD->Reset();
    m_pxHUD->Update();
    EXPECT_TRUE(m_pxHUD->ShowHintMessage(89));
    m_pxHUD->Update();
    EXPECT_EQ(m_pxHUD->GetCurrentHint(), 89);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f);
    m_pxHUD->RemoveHintMessage(89, false, false);
    // Dismissal sets the scale back within the call. This also leaves time running for later
    // tests, since this fixture's TearDown does not touch the scale.
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
}

// Reminder 764 needs health that is low but above zero, and a pack to use. 25 raises it and 40
// does not, so the limit lies between them; 25 without a pack and 0 with one raise nothing.
TEST_F(HUDHintTriggers, LowHealthWithAPackToHandAsksForIt) {
    ASSERT_NE(m_pxPlayer->GetInventory(), nullptr);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagPlaced, true);
    const struct {
        float health;
        uint32_t packs;
        bool reminder;
    } rows[] = {{25.0f, 1, true}, {40.0f, 1, false}, {25.0f, 0, false}, {0.0f, 1, false}, {80.0f, 1, false}};
    // Each row sets both health and packs, since the player is shared between rows. The 0.4 s
    // inside Shown lets the first row's reminder disappear before the second row is judged.
    for (const auto& row : rows) {
        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK, row.packs, false);
        m_pxPlayer->SetHealth(row.health);
        const std::vector<int32_t> shown = Shown();
        EXPECT_EQ(shown == std::vector<int32_t>{764}, row.reminder) << row.health << " with " << row.packs;
    }
}

}  // namespace KX_HUD_Hints_test_scope
}  // namespace
