/*
 * Plays rumble templates and sums their strengths into one motor magnitude per player each frame.
 * AddHUDRumble and AddWorldRumble copy a template into a pool entry. Update stores the frame time
 * and Update2 passes the entries to Play, which advances a rumble, restarts it while plays remain
 * and reports when it can be freed. HUD rumbles add to one player's magnitude, world rumbles to
 * those of the players in range. Multipliers and the clamp follow once both pools are done, then
 * the platform half is called. Initialise must come before rumbles are added, because the pools
 * are null until then.
 */
#include "engine/input/Tavik_Rumble_System.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

Tavik_Rumble_System::HUDRumblePool* Tavik_Rumble_System::s_pxHUDRumbleList = nullptr;
Tavik_Rumble_System::WorldRumblePool* Tavik_Rumble_System::s_pxWorldRumbleList = nullptr;
Tavik_Rumble_System::PlatformRumblePool* Tavik_Rumble_System::s_pxDynamicPlatformRumbleList = nullptr;
// The slots start without a rumbler and with a multiplier of 0, which silences a player until
// AddPlayer or SetPlayerRumbleMultiplier raises it.
Tavik_RumbleUser Tavik_Rumble_System::s_axCurrentUsers[Tavik_Rumble_System::MAX_PLAYERS];
float Tavik_Rumble_System::s_fCurrentMotorMagnitudes[Tavik_Rumble_System::MAX_PLAYERS] = {};
float Tavik_Rumble_System::s_fCurrentTimeSlice = 0.0f;
bool Tavik_Rumble_System::s_bPaused = false;
bool Tavik_Rumble_System::s_bInitialised = false;
Tavik_Rumble_System::ProjectIsRumbleActive Tavik_Rumble_System::s_pfnProjectIsRumbleActive = nullptr;
Tavik_Rumble_System::ProjectGetRumblerPosition Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = nullptr;
Tavik_Platform_Rumble* Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HEARTBEAT = nullptr;
Tavik_Platform_Rumble* Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT = nullptr;
Tavik_Platform_Rumble* Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_EXPLOSION = nullptr;
Tavik_Platform_Rumble* Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_SINGLESHOT = nullptr;

namespace {

// Deleting a null pointer does nothing, so this also works before the first Initialise. Templates
// hold plain pointers to effects, and one that points into these pools must not be used
// afterwards. The standard effects are cleared too and have to be set again.
void DeletePools() {
    delete Tavik_Rumble_System::s_pxHUDRumbleList;
    delete Tavik_Rumble_System::s_pxWorldRumbleList;
    delete Tavik_Rumble_System::s_pxDynamicPlatformRumbleList;
    delete Tavik_Rumble::s_pxDynamicRumbleList;
    delete Tavik_Rumble::s_pxDynamicRumbleStepList;
    Tavik_Rumble_System::s_pxHUDRumbleList = nullptr;
    Tavik_Rumble_System::s_pxWorldRumbleList = nullptr;
    Tavik_Rumble_System::s_pxDynamicPlatformRumbleList = nullptr;
    Tavik_Rumble::s_pxDynamicRumbleList = nullptr;
    Tavik_Rumble::s_pxDynamicRumbleStepList = nullptr;
    Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HEARTBEAT = nullptr;
    Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_HIT = nullptr;
    Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_EXPLOSION = nullptr;
    Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_SINGLESHOT = nullptr;
}

// A rumbler is the renderable client entity with the player's GUID; one marked for deletion no longer
// stands anywhere.
bool GetRumblerEntityPosition(uint32_t uGUID, Tavik_Vector_3& xPosition) {
    const Tavik_Entity_Renderable* const pxRumbler = Tavik_Entity_Renderable::s_xList.FindObject(uGUID);
    if (pxRumbler == nullptr) {
        return false;
    }
    xPosition = pxRumbler->GetCurrentPosition();
    return true;
}

// An ended effect answers a negative value, -0.0 included (it ended exactly at the end of the step).
bool HasEnded(float fResult) { return std::signbit(fResult); }

// Plays one rumble for this frame: fnAdd(strength) for every strength it gives, restarting it while
// plays remain. Answers false when the rumble has finished and must be freed.
template <typename AddStrength>
bool Play(Tavik_ActiveRumble& xRumble, float fTimeStep, AddStrength&& fnAdd) {
    // Each turn plays what is left of the frame, so a short effect can end and start again within
    // it. If an effect ends 0.02 s before the end of a 0.05 s frame, its next play begins 0.02 s
    // in. At most one strength is added per call.
    for (;;) {
        if (xRumble.HasEffect()) {
            const float fResult = xRumble.Update(fTimeStep);
            if (!HasEnded(fResult)) {
                fnAdd(fResult);
                return true;
            }
            // The time left may only shrink from turn to turn, so rounding in the overshoot cannot
            // add time to the frame.
            if (-fResult < fTimeStep) {
                fTimeStep = -fResult;
            }
        } else {
            return false;
        }
        // The last play is counted as 1, not 0. A negative count is left alone and goes on for
        // ever; 0 would do the same here, which is why both callers turn it away first.
        if (xRumble.m_iPlays == 1) {
            return false;
        }
        if (xRumble.m_iPlays > 1) {
            --xRumble.m_iPlays;
        }
        xRumble.Restart();
    }
}

// The first update gets 0 seconds, so a new rumble is heard from its very beginning instead of
// skipping a frame's worth of its first step.
float TakeTimeStep(Tavik_ActiveRumble& xRumble) {
    if (!xRumble.m_bStarted) {
        xRumble.m_bStarted = true;
        return 0.0f;
    }
    return Tavik_Rumble_System::s_fCurrentTimeSlice;
}

void CheckHUDRumble(Tavik_HUDRumble& xRumble, int32_t iHandle) {
    if (xRumble.m_bHeld || xRumble.m_iPlays == 0) {
        return;
    }
    // A rumble started before the pause waits where it stands and goes on afterwards; one started
    // during the pause plays in both states.
    if (!xRumble.m_bPlaysWhilePaused && Tavik_Rumble_System::IsGamePaused()) {
        return;
    }
    const float fTimeStep = TakeTimeStep(xRumble);
    const uint32_t uPlayer = xRumble.m_uPlayerIndex;
    const bool bPlaying = Play(xRumble, fTimeStep, [uPlayer](float fStrength) {
        Tavik_Rumble_System::s_fCurrentMotorMagnitudes[uPlayer] += fStrength;
    });
    // ForEach allows the visited entry to be released. The pool may give the same handle to a
    // later rumble, so callers cannot count on an old one.
    if (!bPlaying) {
        Tavik_Rumble_System::s_pxHUDRumbleList->Release(iHandle);
    }
}

void CheckWorldRumble(Tavik_WorldRumble& xRumble, int32_t iHandle) {
    if (xRumble.m_bHeld || Tavik_Rumble_System::IsGamePaused()) {
        return;
    }
    // Distances are measured once, before Play, and the strength callback below only reads them.
    bool abHasDistance[Tavik_Rumble_System::MAX_PLAYERS] = {};
    float afDistance[Tavik_Rumble_System::MAX_PLAYERS] = {};
    for (uint32_t uSlot = 0; uSlot < Tavik_Rumble_System::MAX_PLAYERS; ++uSlot) {
        const Tavik_RumbleUser& xUser = Tavik_Rumble_System::s_axCurrentUsers[uSlot];
        Tavik_Vector_3 xRumbler;
        bool bFound = false;
        // A project hook replaces the entity lookup altogether. It is asked for every slot, so it
        // must cope with NO_RUMBLER.
        if (Tavik_Rumble_System::s_pfnProjectGetRumblerPosition != nullptr) {
            bFound = Tavik_Rumble_System::s_pfnProjectGetRumblerPosition(xUser.m_uRumblerGUID, xRumbler);
        } else if (xUser.m_uRumblerGUID != Tavik_Rumble_System::NO_RUMBLER) {
            bFound = GetRumblerEntityPosition(xUser.m_uRumblerGUID, xRumbler);
        }
        if (bFound) {
            abHasDistance[uSlot] = true;
            afDistance[uSlot] = xRumble.m_xPosition.DistanceTo(xRumbler);
        }
    }
    if (xRumble.m_iPlays == 0) {
        return;
    }
    const float fTimeStep = TakeTimeStep(xRumble);
    const float fOuter = xRumble.m_fOuterRadius;
    const float fInner = xRumble.m_fInnerRadius;
    const bool bPlaying = Play(xRumble, fTimeStep, [&](float fStrength) {
        for (uint32_t uSlot = 0; uSlot < Tavik_Rumble_System::MAX_PLAYERS; ++uSlot) {
            if (!abHasDistance[uSlot]) {
                continue;
            }
            const float fDistance = afDistance[uSlot];
            // Magnitudes are picked by controller index here but scaled by slot in Update2;
            // AddPlayer keeps the two equal.
            float& fMagnitude =
                Tavik_Rumble_System::s_fCurrentMotorMagnitudes[Tavik_Rumble_System::s_axCurrentUsers[uSlot]
                                                                   .m_iControllerIndex];
            if (fDistance < 0.0f || fDistance >= fOuter) {
                continue;
            }
            // Beyond this test the distance lies between the two radii, so the outer one is larger
            // and the division below is never by zero.
            if (fDistance <= fInner) {
                fMagnitude += fStrength;
                continue;
            }
            // Across the ring between the radii up to a whole unit of strength is taken away.
            const float fFaded = fStrength - 1.0f + (fOuter - fDistance) / (fOuter - fInner);
            // With strength 0.8 and radii 10 and 2, a distance of 6 gives 0.8 - 1 + 0.5 = 0.3,
            // while 9 gives -0.075. Negative results are dropped, as adding them would weaken
            // other rumbles.
            if (fFaded > 0.0f) {
                fMagnitude += fFaded;
            }
        }
    });
    if (!bPlaying) {
        Tavik_Rumble_System::s_pxWorldRumbleList->Release(iHandle);
    }
}

// Levels, rate and plays are copied, so later changes to the template do not reach a running
// rumble, while the effect itself is shared by pointer. Restart must follow the assignment of
// m_pxEffect, from which it takes the first step.
template <typename TRumble, typename TTemplate>
void StartRumble(TRumble& xRumble, const TTemplate& xTemplate, bool bHeld, int32_t iHandle) {
    xRumble.m_pxEffect = xTemplate.m_pxEffect;
    xRumble.m_fMaximumLevel = xTemplate.m_fMaximumLevel;
    xRumble.m_fMinimumLevel = xTemplate.m_fMinimumLevel;
    xRumble.m_fRate = xTemplate.m_fRate;
    xRumble.m_iPlays = xTemplate.m_iPlays;
    xRumble.m_bHeld = bHeld;
    xRumble.m_bStarted = false;
    xRumble.m_iHandle = iHandle;
    xRumble.Restart();
}

}  // namespace

// ---- Templates ------------------------------------------------------------------------------------------------

void Tavik_HUDRumble_Template::Create(Tavik_Platform_Rumble* pxEffect, float fMaximumLevel, float fMinimumLevel,
                                      float fRate, int32_t iPlays) {
    m_fMaximumLevel = fMaximumLevel;
    m_fMinimumLevel = fMinimumLevel;
    m_fRate = fRate;
    m_iPlays = iPlays;
    m_pxEffect = pxEffect;
}

void Tavik_WorldRumble_Template::Create(Tavik_Platform_Rumble* pxEffect, float fMaximumLevel, float fMinimumLevel,
                                        float fRate, int32_t iPlays, float fOuterRadius, float fInnerRadius) {
    m_fMaximumLevel = fMaximumLevel;
    m_fMinimumLevel = fMinimumLevel;
    m_fRate = fRate;
    m_iPlays = iPlays;
    m_pxEffect = pxEffect;
    // The outer radius comes first in the argument list. If the outer were the smaller, there
    // would be no fading ring, only full strength inside it and nothing beyond.
    m_fOuterRadius = fOuterRadius;
    m_fInnerRadius = fInnerRadius;
}

// ---- Playback ---------------------------------------------------------------------------------------------------

bool Tavik_ActiveRumble::HasEffect() const {
    return m_pxEffect != nullptr && m_pxEffect->m_pxRumble != nullptr && m_pxCurrentStep != nullptr;
}

// Leaves m_iPlays and m_bStarted alone: Play does the counting, and a replay must not get the zero
// first time step again. Without an effect the current step becomes null, which makes HasEffect
// false.
void Tavik_ActiveRumble::Restart() {
    m_fPosition = 0.0f;
    const Tavik_Rumble* const pxRumble = m_pxEffect != nullptr ? m_pxEffect->m_pxRumble : nullptr;
    m_pxCurrentStep = pxRumble != nullptr ? pxRumble->m_pxFirstStep : nullptr;
    m_iRepeatsLeft = m_pxCurrentStep != nullptr ? m_pxCurrentStep->m_iRepeats : 0;
}

float Tavik_ActiveRumble::Update(float fTimeStep) {
    if (!HasEffect()) {
        return 0.0f;
    }
    const Tavik_Rumble* const pxRumble = m_pxEffect->m_pxRumble;
    Tavik_Rumble_Step* pxStep = m_pxCurrentStep;
    // Passes per second of every step are scaled by the effect's rate and this rumble's own rate.
    const float fScale = pxRumble->m_fRate * m_fRate;
    // Progress is counted in passes: a step rate of 2 with a scale of 1.5 over 0.1 s adds 0.3. A
    // whole part of 1 or more means passes were completed.
    m_fPosition += pxStep->m_fRate * fScale * fTimeStep;
    float fWhole = std::floor(m_fPosition);
    while (fWhole >= 1.0f) {
        // A step that repeats for ever only drops its finished passes, so steps chained behind it
        // are not reached.
        if (pxStep->m_iRepeats == 0) {
            m_fPosition -= fWhole;
            break;
        }
        // With 3 passes left, a position of 1.25 leaves 2 passes and 0.25. The test is strict, so
        // 1 pass left at exactly 1.0 ends the step.
        if (static_cast<float>(m_iRepeatsLeft) > fWhole) {
            m_iRepeatsLeft -= static_cast<int32_t>(fWhole);
            m_fPosition -= fWhole;
            break;
        }
        // The step is over. The overshoot is kept in seconds of real time, so that what an ended effect
        // hands back is the time really left in the frame, whatever the rates.
        const float fOvershoot = (m_fPosition - static_cast<float>(m_iRepeatsLeft)) / (pxStep->m_fRate * fScale);
        if (pxStep->m_pxNext == nullptr) {
            m_fPosition = 1.0f;
            return -fOvershoot;
        }
        pxStep = pxStep->m_pxNext;
        m_pxCurrentStep = pxStep;
        m_iRepeatsLeft = pxStep->m_iRepeats;
        // Turns the seconds left over into passes of the new step: 0.25 s at a rate of 4 is
        // already 1.0, so the loop may run through several short steps in one frame.
        m_fPosition = fOvershoot * pxStep->m_fRate * fScale;
        fWhole = std::floor(m_fPosition);
    }
    // A level of 0 maps to the minimum and 1 to the maximum. The result has to stay at 0 or above,
    // since Play takes a set sign bit as the end of the effect.
    const float fLevel = pxStep->GetLevel(m_fPosition);
    return m_fMinimumLevel + fLevel * (m_fMaximumLevel - m_fMinimumLevel);
}

// ---- The system -----------------------------------------------------------------------------------------------

void Tavik_Rumble_System::Initialise() {
    DeletePools();
    // A pool that cannot be had stays null, and what would use it does nothing.
    s_pxHUDRumbleList = new (std::nothrow) HUDRumblePool;
    s_pxWorldRumbleList = new (std::nothrow) WorldRumblePool;
    s_pxDynamicPlatformRumbleList = new (std::nothrow) PlatformRumblePool;
    Tavik_Rumble::s_pxDynamicRumbleList = new (std::nothrow) Tavik_Rumble::Pool;
    Tavik_Rumble::s_pxDynamicRumbleStepList = new (std::nothrow) Tavik_Rumble::StepPool;
    s_bPaused = false;
    // The pools exist before these hooks run, so the hooks can build effects. The users are reset
    // after them, so players have to be added once Initialise is done.
    Platform_Initialise();
    Project_Initialise();
    for (Tavik_RumbleUser& xUser : s_axCurrentUsers) {
        xUser.m_uRumblerGUID = NO_RUMBLER;
        xUser.m_iControllerIndex = 0;
    }
    s_bInitialised = true;
}

void Tavik_Rumble_System::Shutdown() {
    // Stopping comes first, while the pools and the platform half are still up. The two shutdown
    // hooks then run with the pools already gone.
    StopAllRumbling();
    DeletePools();
    Platform_Shutdown();
    Project_Shutdown();
    s_bInitialised = false;
}

// Sets the multiplier back to 1.0 as well, so a player's own setting must be applied after this
// call.
void Tavik_Rumble_System::AddPlayer(uint32_t uSlot, uint32_t uRumblerGUID) {
    s_axCurrentUsers[uSlot].m_uRumblerGUID = uRumblerGUID;
    s_axCurrentUsers[uSlot].m_iControllerIndex = static_cast<int32_t>(uSlot);
    s_axCurrentUsers[uSlot].m_fMultiplier = 1.0f;
}

void Tavik_Rumble_System::SetPlayerRumbleMultiplier(uint32_t uSlot, float fMultiplier) {
    if (uSlot < MAX_PLAYERS) {
        s_axCurrentUsers[uSlot].m_fMultiplier = fMultiplier;
    }
}

// Separate from s_bPaused: this state holds back world rumbles and HUD rumbles started outside the
// pause, whereas s_bPaused silences everything.
bool Tavik_Rumble_System::IsGamePaused() {
    return Tavik_Timers::s_bSystemPause || Tavik_Timers::s_fGameTimeScale <= 0.0f;
}

int32_t Tavik_Rumble_System::AddHUDRumble(int32_t iPlayerNumber, const Tavik_HUDRumble_Template& xTemplate,
                                          bool bHeld) {
    if (iPlayerNumber < 1 || iPlayerNumber > static_cast<int32_t>(MAX_PLAYERS) || s_pxHUDRumbleList == nullptr) {
        return -1;
    }
    int32_t iHandle = -1;
    Tavik_HUDRumble* const pxRumble = s_pxHUDRumbleList->Allocate(&iHandle);
    if (pxRumble == nullptr) {
        return -1;
    }
    StartRumble(*pxRumble, xTemplate, bHeld, iHandle);
    // Player numbers count from 1 and magnitudes from 0, so player 3 adds to index 2.
    pxRumble->m_uPlayerIndex = static_cast<uint8_t>(iPlayerNumber - 1);
    pxRumble->m_bPlaysWhilePaused = IsGamePaused();
    return iHandle;
}

int32_t Tavik_Rumble_System::AddWorldRumble(const Tavik_Vector_3& xPosition,
                                            const Tavik_WorldRumble_Template& xTemplate, bool bHeld) {
    if (s_pxWorldRumbleList == nullptr) {
        return -1;
    }
    int32_t iHandle = -1;
    Tavik_WorldRumble* const pxRumble = s_pxWorldRumbleList->Allocate(&iHandle);
    if (pxRumble == nullptr) {
        return -1;
    }
    StartRumble(*pxRumble, xTemplate, bHeld, iHandle);
    // The position is stored once, so the rumble does not follow a moving source by itself.
    pxRumble->m_xPosition = xPosition;
    pxRumble->m_fOuterRadius = xTemplate.m_fOuterRadius;
    pxRumble->m_fInnerRadius = xTemplate.m_fInnerRadius;
    return iHandle;
}

// Only playing rumbles are released; effects and their steps stay, so new rumbles can start at
// once. Handles given out earlier become stale and may be reissued.
void Tavik_Rumble_System::StopAllRumbling() {
    if (s_pxHUDRumbleList != nullptr) {
        s_pxHUDRumbleList->ReleaseAll();
    }
    if (s_pxWorldRumbleList != nullptr) {
        s_pxWorldRumbleList->ReleaseAll();
    }
    s_bPaused = false;
    Platform_StopAllRumbles();
}

void Tavik_Rumble_System::Update() {
    s_fCurrentTimeSlice = Tavik_Timers::s_fFrameTime;
    Update2();
}

// Called on its own, this advances rumbles by the time slice stored last.
void Tavik_Rumble_System::Update2() {
    for (float& fMagnitude : s_fCurrentMotorMagnitudes) {
        fMagnitude = 0.0f;
    }
    if (!s_bPaused) {
        if (s_pxHUDRumbleList != nullptr) {
            s_pxHUDRumbleList->ForEach(&CheckHUDRumble);
        }
        if (s_pxWorldRumbleList != nullptr) {
            s_pxWorldRumbleList->ForEach(&CheckWorldRumble);
        }
        // The clamp comes after the multiplier: 0.7 and 0.6 add up to 1.3, and a multiplier of 0.5
        // makes that 0.65, where clamping first would give 0.5.
        for (uint32_t uSlot = 0; uSlot < MAX_PLAYERS; ++uSlot) {
            float& fMagnitude = s_fCurrentMotorMagnitudes[uSlot];
            if (s_pfnProjectIsRumbleActive == nullptr || s_pfnProjectIsRumbleActive(uSlot)) {
                fMagnitude *= s_axCurrentUsers[uSlot].m_fMultiplier;
            } else {
                fMagnitude = 0.0f;
            }
            fMagnitude = fMagnitude < 0.0f ? 0.0f : (fMagnitude > 1.0f ? 1.0f : fMagnitude);
        }
    }
    // Called while s_bPaused is set too, with all magnitudes at 0.
    Platform_PlayCurrentRumbles();
}
