/*
 * Drives the static menu system through layers that record their own activations, deactivations,
 * draws and input reads, then compares what the system did with an expected course, often update
 * by update. Layers enter either directly through AddCurrentLayer or through action messages,
 * which mark phases and next layers; later updates carry the change out, advancing transitions and
 * unlinking closed layers. The current layers, the frame time, the hook settings and the render
 * flags are shared static state, so a test that changes such state has to consider what the
 * following ones start from. At the default step used here an update adds 0.25 to a transition, so
 * a full fade takes four updates and a closed layer is unlinked in the fifth.
 */
#include "engine/menu/Tavik_MenuSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "tests/engine/menu/MenuTestSupport.h"

namespace {
namespace Tavik_MenuSystem_test_scope {

using menu_test::CloseEverything;
using menu_test::MenuSystemTest;
using menu_test::RecordingLayer;

// One system update as seen from outside: the stack afterwards and which layers read input in it.
struct Step {
    // Layers from bottom to top, each as its name and phase number: 0 is active, 1 transition in,
    // 2 transition out and 3 closed. "A 2, B 1" is therefore B fading in above a fading A.
    std::string stack;
    // Names of the readers run together in the fixed order A, B, C, whatever their order in the
    // stack; empty when no layer read input.
    std::string readInput;
};

// Keeps three layers ready but not current, so that each test chooses which ones enter the stack.
// Step results cover these three alone as far as input goes: a layer local to a test appears in
// the stack text but never among the readers.
class MenuChains : public MenuSystemTest {
protected:
    // Runs one update and reports it.
    Step Frame() {
        // The flags have to be cleared before the update, or a layer that read input in an earlier
        // one would be reported again.
        for (RecordingLayer* pxLayer : m_apxLayers) {
            pxLayer->m_bReadInput = false;
        }
        Tavik_MenuSystem::Update();
        std::string sReaders;
        for (RecordingLayer* pxLayer : m_apxLayers) {
            if (pxLayer->m_bReadInput) {
                sReaders += pxLayer->m_sName;
            }
        }
        return {Stack(), sReaders};
    }
    // Collects one step per update, so a test can check the exact update in which a phase changes
    // and not only the final state.
    std::vector<Step> Run(int iFrames) {
        std::vector<Step> axSteps;
        for (int i = 0; i < iFrames; ++i) {
            axSteps.push_back(Frame());
        }
        return axSteps;
    }
    // A on its own, brought fully in.
    void StartWithA() {
        // A failing ASSERT returns from this helper only; the test that called it carries on with
        // its next statement.
        ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xA));
        Frames(4);
        ASSERT_EQ(Stack(), "A 0");
    }

    // Declared ahead of the layers because they are given its address; members are destroyed in
    // reverse, so the log also outlives them.
    std::vector<std::string> m_asLog;
    RecordingLayer m_xA{"A", &m_asLog};
    RecordingLayer m_xB{"B", &m_asLog};
    RecordingLayer m_xC{"C", &m_asLog};
    // The order here decides the order of the names in Step::readInput.
    std::vector<RecordingLayer*> m_apxLayers{&m_xA, &m_xB, &m_xC};
};

// Lets EXPECT_EQ compare whole vectors of steps. It and PrintTo must stay in the namespace of
// Step, where argument-dependent lookup finds them.
bool operator==(const Step& a, const Step& b) { return a.stack == b.stack && a.readInput == b.readInput; }
// GoogleTest calls this for a failed comparison, so the message shows the steps in the form in
// which the expectations are written.
void PrintTo(const Step& step, std::ostream* os) { *os << "{\"" << step.stack << "\", \"" << step.readInput << "\"}"; }

// Activation happens inside AddCurrentLayer, before any update. The transition then moves 0.25,
// 0.5, 0.75, 1.0, and because the phase advances before input is read, the fourth update already
// counts A as a reader.
TEST_F(MenuChains, ALayerAddedFadesInAndReadsInputFromTheUpdateItsTransitionEnds) {
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xA));
    EXPECT_EQ(m_xA.m_iActivations, 1);
    EXPECT_EQ(Run(4), (std::vector<Step>{{"A 1", ""}, {"A 1", ""}, {"A 1", ""}, {"A 0", "A"}}));
    EXPECT_FLOAT_EQ(m_xA.GetPhase(), 1.0f);
}

// Go from A to B, and once A has left the list, back: A comes in again on top of the fading B and
// reads input in the update in which its transition ends, the one in which B reaches closed.
TEST_F(MenuChains, GoToThenBackCrossFadesBothWays) {
    StartWithA();
    const Tavik_MenuAction xGoto{.m_uType = TAVIK_MENUACTION_GOTO, .m_pxTarget = &m_xB};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xGoto, &m_xA));
    // The way back is stored while the message is handled, before B has entered the list.
    EXPECT_EQ(m_xB.m_pxPrevLayer, &m_xA);
    // B joins in the first update and advances in that same update, which is why both fades end
    // together in the fourth. A stays listed as closed for that one update and is gone in the
    // fifth.
    EXPECT_EQ(Run(5), (std::vector<Step>{
                          {"A 2, B 1", ""},
                          {"A 2, B 1", ""},
                          {"A 2, B 1", ""},
                          {"A 3, B 0", "B"},
                          {"B 0", "B"},
                      }));
    EXPECT_EQ(m_xA.m_iDeactivations, 1);

    const Tavik_MenuAction xBack{.m_uType = TAVIK_MENUACTION_BACK};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xBack, &m_xB));
    EXPECT_EQ(Run(5), (std::vector<Step>{
                          {"B 2, A 1", ""},
                          {"B 2, A 1", ""},
                          {"B 2, A 1", ""},
                          {"B 3, A 0", "A"},
                          {"A 0", "A"},
                      }));
    EXPECT_EQ(m_xA.m_iActivations, 2);
    EXPECT_EQ(m_xB.m_iDeactivations, 1);
}

// Push B over A: A stays current and active throughout but reads no input until B has been unlinked.
TEST_F(MenuChains, PushThenBackKeepsTheLowerLayerActiveUnderneath) {
    StartWithA();
    const Tavik_MenuAction xPush{.m_uType = TAVIK_MENUACTION_PUSH, .m_pxTarget = &m_xB};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xPush, &m_xA));
    EXPECT_EQ(Run(4), (std::vector<Step>{{"A 0, B 1", ""}, {"A 0, B 1", ""}, {"A 0, B 1", ""}, {"A 0, B 0", "B"}}));

    const Tavik_MenuAction xBack{.m_uType = TAVIK_MENUACTION_BACK};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xBack, &m_xB));
    // In the fourth update B is closed but still on top, so nobody reads input; A gets it back
    // only in the fifth. After a go-to the returning layer lies above the closing one and has no
    // such gap.
    EXPECT_EQ(Run(5), (std::vector<Step>{
                          {"A 0, B 2", ""},
                          {"A 0, B 2", ""},
                          {"A 0, B 2", ""},
                          {"A 0, B 3", ""},
                          {"A 0", "A"},
                      }));
    EXPECT_EQ(m_xA.m_iActivations, 1) << "the lower layer was never brought in again";
    EXPECT_EQ(m_xA.m_iDeactivations, 0);
}

// Without a caller a push puts the layer on top at once.
TEST_F(MenuChains, PushWithoutACallerAddsTheLayerAtOnce) {
    StartWithA();
    const Tavik_MenuAction xPush{.m_uType = TAVIK_MENUACTION_PUSH, .m_pxTarget = &m_xB};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xPush, nullptr));
    EXPECT_EQ(Stack(), "A 0, B 1");
    EXPECT_EQ(m_xB.m_iActivations, 1);
    // With no caller there is no layer to return to, so B is left without a previous layer.
    EXPECT_EQ(m_xB.m_pxPrevLayer, nullptr);
    // Pushing it again adds nothing.
    EXPECT_FALSE(Tavik_MenuSystem::HandleMessage(&xPush, nullptr));
    EXPECT_EQ(Stack(), "A 0, B 1");
    EXPECT_EQ(m_xB.m_iActivations, 1);
}

// Fading starts from the progress each layer has reached: A from 1.0 and B, after two updates,
// from 0.5. B therefore needs two more updates to close and A four.
TEST_F(MenuChains, CloseAllFadesEveryLayerOutAndForgetsTheirNextLayers) {
    StartWithA();
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    Frames(2);
    // A next layer left in place would be brought in while A fades out. The closing message has to
    // clear it, and C staying at zero activations confirms that it did.
    m_xA.m_pxNextLayer = &m_xC;
    const Tavik_MenuAction xClose{.m_uType = TAVIK_MENUACTION_CLOSE_ALL};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xClose, nullptr));
    EXPECT_EQ(m_xA.m_pxNextLayer, nullptr);
    // B was half way in: it fades back out from there, so it closes two updates before A.
    EXPECT_EQ(Run(5), (std::vector<Step>{{"A 2, B 2", ""}, {"A 2, B 3", ""}, {"A 2", ""}, {"A 3", ""}, {"", ""}}));
    EXPECT_EQ(m_xA.m_iDeactivations, 1);
    EXPECT_EQ(m_xB.m_iDeactivations, 1);
    EXPECT_EQ(m_xC.m_iActivations, 0);
}

// Closing at once deactivates every layer in the same frame; from the next frame nothing is drawn, and
// unlinking or closing again does not deactivate a second time.
TEST_F(MenuChains, CloseAllNowDeactivatesEveryLayerOnceAndDrawsNothingMore) {
    StartWithA();
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    const Tavik_MenuAction xCloseNow{.m_uType = TAVIK_MENUACTION_CLOSE_ALL_NOW};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xCloseNow, nullptr));
    EXPECT_EQ(Stack(), "A 3, B 3");
    EXPECT_EQ(m_xA.m_iDeactivations, 1);
    EXPECT_EQ(m_xB.m_iDeactivations, 1);
    // The layers are closed but still listed here, so a second message meets them again; the
    // counts at the end must stay at one.
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xCloseNow, nullptr));

    // Drops the entries made so far, so that whatever the log holds afterwards comes from Render.
    m_asLog.clear();
    Tavik_MenuSystem::Render();
    EXPECT_TRUE(m_asLog.empty());
    Frames(1);
    EXPECT_EQ(Stack(), "");
    EXPECT_FALSE(Tavik_MenuSystem::IsAnyCurrentLayers());
    EXPECT_EQ(m_xA.m_iDeactivations, 1);
    EXPECT_EQ(m_xB.m_iDeactivations, 1);
}

// The caller, B, becomes the previous layer of C although it is closing too. After five updates
// both old layers have been unlinked and C alone is left, fully in.
TEST_F(MenuChains, CloseAllThenBringsTheTargetInAsEverythingFades) {
    StartWithA();
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    Frames(4);
    const Tavik_MenuAction xCloseThen{.m_uType = TAVIK_MENUACTION_CLOSE_ALL_THEN, .m_pxTarget = &m_xC};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xCloseThen, &m_xB));
    EXPECT_EQ(m_xC.m_pxPrevLayer, &m_xB);
    EXPECT_EQ(Run(5).back(), (Step{"C 0", "C"}));
}

TEST_F(MenuChains, TheRootIgnoresAPlainBackButAPageSpecificBackActionRuns) {
    StartWithA();
    // The device goes on reporting back in the updates that follow, which is why the page's own
    // action further down runs without the flag being set again.
    m_xDevice.m_bBack = true;
    Frames(2);
    EXPECT_EQ(Stack(), "A 0") << "the default back action on the root does nothing";

    // Static so that the lambda can reach it without a capture. It outlives the test body and so
    // is set to zero on each run.
    static int s_iCalls;
    s_iCalls = 0;
    const Tavik_MenuAction xOwnBack{.m_uType = TAVIK_MENUACTION_CALL_FUNCTION, .m_pfnFunction = [] {
                                        ++s_iCalls;
                                        return true;
                                    }};
    m_xA.m_pxBackAction = &xOwnBack;
    Frames(1);
    EXPECT_EQ(s_iCalls, 1);
    // xOwnBack ends with this body while the layer lives on in the fixture, so the layer must not
    // keep pointing at it.
    m_xA.m_pxBackAction = &Tavik_MenuLayer::s_xGotoPrevLayer;
}

// The key is read after transitions have advanced, so the first update only turns B to fading out.
// A is linked in the second, which makes the key one update slower than a message sent between
// updates.
TEST_F(MenuChains, TheBackKeyOnAPageWithAPreviousLayerGoesBack) {
    StartWithA();
    const Tavik_MenuAction xGoto{.m_uType = TAVIK_MENUACTION_GOTO, .m_pxTarget = &m_xB};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xGoto, &m_xA));
    Frames(5);
    ASSERT_EQ(Stack(), "B 0");
    m_xDevice.m_bBack = true;
    Frames(1);
    EXPECT_EQ(Stack(), "B 2");
    Frames(1);
    EXPECT_EQ(Stack(), "B 2, A 1");
}

TEST_F(MenuChains, AnInputConsumedByTheLayerSkipsBackAndClick) {
    StartWithA();
    // Gives back somewhere to go. Without a previous layer A would stay put anyway, as the root
    // does, and the test would prove nothing about consumed input.
    m_xA.m_pxPrevLayer = &m_xB;
    m_xA.m_bConsumeInput = true;
    m_xDevice.m_bBack = true;
    Frames(1);
    EXPECT_EQ(Stack(), "A 0");
}

// A layer asked to go 0.375 s into its transition in fades back out from there.
TEST_F(MenuChains, ATransitionOutDuringTheTransitionInTurnsBackFromWhereItWas) {
    // Half the usual step, and exact in binary: three updates give a progress of 0.375.
    Tavik_Timers::s_fFrameTime = 0.125f;
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xA));
    Frames(3);
    EXPECT_FLOAT_EQ(m_xA.GetPhase(), 0.375f);
    m_xA.RequestTransitionOut();
    EXPECT_EQ(m_xA.m_ePhase, TAVIK_MENULAYER_TRANSITION_OUT);
    // The timer counts the time spent in the current transition, so turning around sets it to 1 -
    // 0.375 = 0.625. Two updates later it is 0.875, leaving a progress of 0.125, and the third
    // closes the layer.
    EXPECT_FLOAT_EQ(m_xA.m_fTransitionTimer, 0.625f);
    Frames(2);
    EXPECT_EQ(Stack(), "A 2");
    EXPECT_FLOAT_EQ(m_xA.GetPhase(), 0.125f);
    Frames(1);
    EXPECT_EQ(Stack(), "A 3");
}

// B goes back to A while A is still fading out: A turns around from its current progress and is not
// activated again.
TEST_F(MenuChains, NamingALayerThatIsFadingOutTurnsItAround) {
    StartWithA();
    const Tavik_MenuAction xGoto{.m_uType = TAVIK_MENUACTION_GOTO, .m_pxTarget = &m_xB};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xGoto, &m_xA));
    Frames(2);
    // Two updates of fading out leave A half visible, and B is half way in. Back then makes A the
    // next layer of B while A is still listed.
    EXPECT_FLOAT_EQ(m_xA.GetPhase(), 0.5f);
    const Tavik_MenuAction xBack{.m_uType = TAVIK_MENUACTION_BACK};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xBack, &m_xB));
    Frames(1);
    // A keeps its place under B, since it is turned around and not added again; one update takes
    // it from 0.5 to 0.75.
    EXPECT_EQ(Stack(), "A 1, B 2");
    EXPECT_FLOAT_EQ(m_xA.GetPhase(), 0.75f);
    EXPECT_EQ(m_xA.m_iActivations, 1);
}

// A layer closed but not yet unlinked can be named again: it is brought in afresh and activated.
TEST_F(MenuChains, NamingAClosedLayerStillInTheListBringsItInAgain) {
    StartWithA();
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    // Sets the closed state by hand, with the matching Deactivate call, because a layer stays
    // listed as closed for one update only.
    m_xA.m_ePhase = TAVIK_MENULAYER_CLOSED;
    m_xA.Deactivate();
    m_xB.m_pxNextLayer = &m_xA;
    Frames(1);
    // The next layer of B is honoured before closed layers are unlinked, and although B itself is
    // still fading in. A keeps its place at the bottom and starts again from no progress.
    EXPECT_EQ(Stack(), "A 1, B 1");
    EXPECT_EQ(m_xA.m_iActivations, 2);
}

// Pushed over, a layer that uses the lower-layer fade dims to 0.55 at no more than 2.5 a second.
TEST_F(MenuChains, ALowerLayerDimsTowardsItsShareOfTheAlpha) {
    m_xA.m_bUseLowerLayerFade = true;
    StartWithA();
    Frames(4);
    ASSERT_FLOAT_EQ(m_xA.m_fAlpha, 1.0f);
    // One update may now change the alpha by at most 2.5 * 0.05 = 0.125.
    Tavik_Timers::s_fFrameTime = 0.05f;
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    std::vector<float> afAlpha;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        afAlpha.push_back(m_xA.m_fAlpha);
    }
    // The fourth step would reach 0.5 but stops at the target of 0.55, where the alpha then stays.
    const std::vector<float> afExpected = {0.875f, 0.75f, 0.625f, 0.55f, 0.55f};
    for (size_t i = 0; i < afExpected.size(); ++i) {
        EXPECT_NEAR(afAlpha[i], afExpected[i], 1e-5f) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(m_xB.m_fAlpha, m_xB.GetPhase()) << "without the fade the alpha is the progress";
}

// The raise action works on its caller and needs no target. B is still fading in when A passes it,
// and both keep their phases.
TEST_F(MenuChains, RaiseMovesACurrentLayerToTheTopWithoutActivatingIt) {
    StartWithA();
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    const Tavik_MenuAction xRaise{.m_uType = TAVIK_MENUACTION_RAISE};
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xRaise, &m_xA));
    EXPECT_EQ(Stack(), "B 1, A 0");
    // GetLayer counts from the top, the reverse of the order in the stack text: index 0 is the
    // last name listed.
    EXPECT_EQ(Tavik_MenuSystem::GetLayer(0), &m_xA);
    EXPECT_EQ(Tavik_MenuSystem::GetLayer(1), &m_xB);
    EXPECT_EQ(Tavik_MenuSystem::GetLayer(2), nullptr);
    EXPECT_EQ(m_xA.m_iActivations, 1);
    // Raising the top layer or a layer that is not current changes nothing.
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xRaise, &m_xA));
    // Raising a layer that is not current counts as success, so it does not make a chain fail.
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xRaise, &m_xC));
    EXPECT_EQ(Stack(), "B 1, A 0");
}

// Both refusals show in the return value alone: a null layer never enters the list, and a second
// add neither restarts the fade nor activates again.
TEST_F(MenuChains, AddingALayerTwiceIsRefused) {
    EXPECT_FALSE(Tavik_MenuSystem::AddCurrentLayer(nullptr));
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xA));
    Frames(4);
    EXPECT_FALSE(Tavik_MenuSystem::AddCurrentLayer(&m_xA));
    EXPECT_EQ(Stack(), "A 0") << "the layer keeps its place and phase";
    EXPECT_EQ(m_xA.m_iActivations, 1);
    EXPECT_EQ(Tavik_MenuSystem::GetNumCurrentLayers(), 1u);
}

// Actions that lack what they need fail, change nothing, and the chain still runs to its end.
TEST_F(MenuChains, AnActionMissingItsCallerOrTargetFailsAndTheChainGoesOn) {
    StartWithA();
    struct Case {
        const char* name;
        uint32_t type;
        bool withCaller;
        bool withTarget;
    };
    // Each row takes away something its type needs, or uses a type that neither the engine nor the
    // hook handles. Back is listed without a caller only, since it takes no target.
    const Case cases[] = {
        {"close all then, no target", TAVIK_MENUACTION_CLOSE_ALL_THEN, true, false},
        {"push, no target", TAVIK_MENUACTION_PUSH, true, false},
        {"goto, no caller", TAVIK_MENUACTION_GOTO, false, true},
        {"goto, no target", TAVIK_MENUACTION_GOTO, true, false},
        {"switch, no caller", TAVIK_MENUACTION_SWITCH, false, true},
        {"sibling, no target", TAVIK_MENUACTION_GOTO_SIBLING, true, false},
        {"back, no caller", TAVIK_MENUACTION_BACK, false, false},
        {"unknown engine type", 13, true, true},
        {"game type the hook declines", 105, true, true},
    };
    static int s_iCalls;
    for (const Case& c : cases) {
        s_iCalls = 0;
        // Follows the failing action in the chain. It succeeds, yet the result of the whole chain
        // must remain false.
        const Tavik_MenuAction xAfter{.m_uType = TAVIK_MENUACTION_CALL_FUNCTION, .m_pfnFunction = [] {
                                          ++s_iCalls;
                                          return true;
                                      }};
        const Tavik_MenuAction xFailing{.m_uType = c.type, .m_pxTarget = c.withTarget ? &m_xB : nullptr, .m_pxNext = &xAfter};
        EXPECT_FALSE(Tavik_MenuSystem::HandleMessage(&xFailing, c.withCaller ? &m_xA : nullptr)) << c.name;
        EXPECT_EQ(s_iCalls, 1) << c.name;
        // Closing all and then going on is exempt from the phase check. The names are compared as
        // strings because comparing the bare pointers would not compare their text.
        if (std::string(c.name) != "close all then, no target") {
            EXPECT_EQ(m_xA.m_ePhase, TAVIK_MENULAYER_ACTIVE) << c.name;
        }
        EXPECT_EQ(m_xA.m_pxNextLayer, nullptr) << c.name;
        // Puts A back to active so that the next row starts from the same phase, whatever this one
        // did to it.
        m_xA.m_ePhase = TAVIK_MENULAYER_ACTIVE;
    }
    EXPECT_EQ(m_xB.m_iActivations, 0);
}

// Starts from B as the caller, with C before it, and C as the target, with A before it. A go-to
// stores the caller, B; a switch leaves A; a sibling takes over the caller's own previous layer,
// which here is C itself. The three outcomes differ, so no kind can pass for another.
TEST_F(MenuChains, TheGoToKindsSetThePreviousLayerOfTheTargetDifferently) {
    struct Case {
        const char* name;
        uint32_t type;
        Tavik_MenuLayer* expectedPrevious;
    };
    const Case cases[] = {
        {"goto", TAVIK_MENUACTION_GOTO, &m_xB},
        {"switch", TAVIK_MENUACTION_SWITCH, &m_xA},  // left as it was
        {"sibling", TAVIK_MENUACTION_GOTO_SIBLING, &m_xC},
    };
    for (const Case& c : cases) {
        // Handling a message changes the phase of B and may change the previous layer of C, so
        // these are set again for each kind. None of the layers is in the list here; the message
        // works on their fields alone.
        m_xB.m_pxPrevLayer = &m_xC;
        m_xB.m_ePhase = TAVIK_MENULAYER_ACTIVE;
        m_xC.m_pxPrevLayer = &m_xA;
        const Tavik_MenuAction xAction{.m_uType = c.type, .m_pxTarget = &m_xC};
        ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&xAction, &m_xB)) << c.name;
        EXPECT_EQ(m_xB.m_pxNextLayer, &m_xC) << c.name;
        EXPECT_EQ(m_xB.m_ePhase, TAVIK_MENULAYER_TRANSITION_OUT) << c.name;
        EXPECT_EQ(m_xC.m_pxPrevLayer, c.expectedPrevious) << c.name;
    }
}

TEST_F(MenuChains, CallsAndItemActionsJoinTheirResultsToTheChain) {
    // Static for the same reason as the counters above: the lambda stores what it receives without
    // capturing anything.
    static Tavik_MenuLayer* s_pxCaller;
    static uint32_t s_uParameter;
    const Tavik_MenuAction xItem{.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = 7};
    const Tavik_MenuAction xLayerCall{.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
                                      .m_pfnLayerFunction =
                                          [](Tavik_MenuLayer* pxCaller, uint32_t uParameter) {
                                              s_pxCaller = pxCaller;
                                              s_uParameter = uParameter;
                                              return true;
                                          },
                                      .m_uParameter = 42,
                                      .m_pxNext = &xItem};
    // The chain runs two actions: the layer function gets the caller and 42, then the caller is
    // handed item 7. The result is true because both report true.
    EXPECT_TRUE(Tavik_MenuSystem::HandleMessage(&xLayerCall, &m_xA));
    EXPECT_EQ(s_pxCaller, &m_xA);
    EXPECT_EQ(s_uParameter, 42u);
    EXPECT_EQ(m_xA.m_auItems, (std::vector<uint32_t>{7}));

    m_xA.m_bItemResult = false;
    EXPECT_FALSE(Tavik_MenuSystem::HandleMessage(&xItem, &m_xA));
    // Without a caller or a function there is nothing to do, and that is not a failure.
    const Tavik_MenuAction xNothing{.m_uType = TAVIK_MENUACTION_CALL_FUNCTION,
                                    .m_pxNext = &xItem};
    // The layer still answers false for items, so a true result shows that without a caller the
    // item is not offered to it.
    EXPECT_TRUE(Tavik_MenuSystem::HandleMessage(&xNothing, nullptr));
}

// The game's hook sees every action first; what it handles the engine skips.
TEST_F(MenuChains, TheGameHookSeesEveryActionAndWhatItTakesIsSkipped) {
    StartWithA();
    s_uHookHandles = 105;
    // Closes a chain of three: a back, a game type and an action that does nothing. The back has
    // no previous layer to go to, yet it counts as success. The game type succeeds only because
    // the hook takes it; declined, it would make the chain fail.
    const Tavik_MenuAction xNone{.m_uType = TAVIK_MENUACTION_NONE};
    const Tavik_MenuAction xGame{.m_uType = 105, .m_uParameter = 3, .m_pxNext = &xNone};
    const Tavik_MenuAction xBack{.m_uType = TAVIK_MENUACTION_BACK, .m_pxNext = &xGame};
    s_auHookTypes.clear();
    EXPECT_TRUE(Tavik_MenuSystem::HandleMessage(&xBack, &m_xA));
    EXPECT_EQ(s_auHookTypes, (std::vector<uint32_t>{TAVIK_MENUACTION_BACK, 105, TAVIK_MENUACTION_NONE}));

    // The hook can also take an engine type. A is active here, so the engine's own handling would
    // have deactivated it at once.
    s_uHookHandles = TAVIK_MENUACTION_CLOSE_ALL_NOW;
    const Tavik_MenuAction xCloseNow{.m_uType = TAVIK_MENUACTION_CLOSE_ALL_NOW};
    EXPECT_TRUE(Tavik_MenuSystem::HandleMessage(&xCloseNow, nullptr));
    EXPECT_EQ(m_xA.m_iDeactivations, 0) << "the game took the action";
    // The setting is static and would reach later tests; this value matches none of the action
    // types used here.
    s_uHookHandles = UINT32_MAX;
}

// A layer whose update runs the system's update again: the inner call does nothing.
TEST_F(MenuChains, ANestedSystemUpdateDoesNothing) {
    // Calls back into the system from inside its own update. The flag starts out false, so finding
    // it true shows both that the override ran and that the refused inner call reports success.
    class Nesting : public RecordingLayer {
    public:
        using RecordingLayer::RecordingLayer;
        bool Update() override {
            m_bInner = Tavik_MenuSystem::Update();
            return RecordingLayer::Update();
        }
        bool m_bInner = false;
    };
    Nesting xNesting("N", nullptr);
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&xNesting));
    Frames(1);
    EXPECT_TRUE(xNesting.m_bInner);
    // A second advance would have made this 0.5. The input device is likewise updated once.
    EXPECT_FLOAT_EQ(xNesting.m_fTransitionTimer, 0.25f) << "advanced once, not twice";
    EXPECT_EQ(m_xDevice.m_iUpdates, 1);
    // Runs while the local layer is still alive, since it is destroyed at the end of this body,
    // before the fixture is torn down.
    CloseEverything();
}

// Layers draw from the bottom up, closed ones not at all, then the input devices; the widescreen
// squeeze follows the camera while the menus draw and is off afterwards.
TEST_F(MenuChains, LayersDrawBottomUpWithTheWidescreenSqueezeOnlyWhileTheyDraw) {
    // Samples the render flag in the middle of its own draw, the only moment at which the squeeze
    // can be seen, as it is off again once Render returns.
    class Watching : public RecordingLayer {
    public:
        using RecordingLayer::RecordingLayer;
        bool Render() override {
            m_bSqueezed = Tavik_Render::s_bRenderForWidescreen;
            return RecordingLayer::Render();
        }
        bool m_bSqueezed = false;
    };
    Watching xBottom("A", &m_asLog);
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&xBottom));
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xC));
    // Closed by hand between two drawable layers, so the log shows that drawing skips it and goes
    // on to C.
    m_xB.m_ePhase = TAVIK_MENULAYER_CLOSED;
    const bool bSavedWidescreen = Tavik_Camera::s_bIsWidescreen;
    // Static state put back at the end. The checks in between are EXPECTs, which carry on after a
    // failure; a failing ASSERT would return early and leave it changed.
    Tavik_Camera::s_bIsWidescreen = true;
    m_asLog.clear();
    EXPECT_TRUE(Tavik_MenuSystem::Render());
    EXPECT_EQ(m_asLog, (std::vector<std::string>{"A draw", "C draw"}));
    EXPECT_TRUE(xBottom.m_bSqueezed);
    EXPECT_FALSE(Tavik_Render::s_bRenderForWidescreen);
    EXPECT_EQ(m_xDevice.m_iRenders, 1);
    // The menus are drawn again, but the count of device draws must stay at one.
    Tavik_MenuSystem::s_bRenderInputDevices = false;
    Tavik_MenuSystem::Render();
    EXPECT_EQ(m_xDevice.m_iRenders, 1);
    Tavik_MenuSystem::s_bRenderInputDevices = true;
    Tavik_Camera::s_bIsWidescreen = bSavedWidescreen;
    CloseEverything();
}

// Deactivation runs in the reverse of the order in which the layers were added, and the list is
// empty without a further update. B is deactivated even though it is still fading in.
TEST_F(MenuChains, ShutdownDeactivatesFromTheTopDownAndEmptiesTheList) {
    StartWithA();
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&m_xB));
    m_asLog.clear();
    EXPECT_TRUE(Tavik_MenuSystem::Shutdown());
    EXPECT_EQ(m_asLog, (std::vector<std::string>{"B deactivate", "A deactivate"}));
    EXPECT_FALSE(Tavik_MenuSystem::IsAnyCurrentLayers());
}

TEST_F(MenuChains, LookUpsAnswerNullOutsideTheirRange) {
    // Asks about the top of an empty list, which must answer false and not read a layer that is
    // not there.
    EXPECT_FALSE(Tavik_MenuSystem::GetIsTopLayer(&m_xA)) << "no layer is current";
    EXPECT_EQ(Tavik_MenuSystem::GetLayer(0), nullptr);
    EXPECT_EQ(Tavik_MenuSystem::GetInputDevice(0), &m_xDevice);
    EXPECT_EQ(Tavik_MenuSystem::GetInputDevice(1), nullptr);
    // The index is signed, so the lower bound needs its own check beside the one past the last
    // device.
    EXPECT_EQ(Tavik_MenuSystem::GetInputDevice(-1), nullptr);
}

}  // namespace Tavik_MenuSystem_test_scope
}  // namespace

namespace {
namespace Tavik_MenuSystem_test_scope {

// A page deleted while still current leaves the stack, and no current layer goes on to it.
TEST_F(MenuChains, APageDeletedWhileCurrentLeavesTheStack) {
    StartWithA();
    // Allocated by hand so that the test decides when it is destroyed, namely while it is on top
    // and fading in.
    auto* pxDoomed = new RecordingLayer("D", nullptr);
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(pxDoomed));
    // Links the two layers in both directions. Destroying the page must clear this pointer, or the
    // next update would bring in a layer that no longer exists.
    m_xA.m_pxNextLayer = pxDoomed;
    pxDoomed->m_pxPrevLayer = &m_xA;
    delete pxDoomed;
    EXPECT_EQ(Stack(), "A 0");
    EXPECT_EQ(m_xA.m_pxNextLayer, nullptr);
    // An update after the deletion shows that nothing still leads to the destroyed page: A stays
    // alone and active.
    Frames(1);
    EXPECT_EQ(Stack(), "A 0");
}

}  // namespace Tavik_MenuSystem_test_scope
}  // namespace
