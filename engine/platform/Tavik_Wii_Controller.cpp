/*
 * Turns one controller sample per update into the key array, where a held or recognised key has a
 * positive value and the others stay zero. Platform_Update clears the keys, reads samples, fills
 * in buttons, pointer, twist, stick and tilt, then takes the change of acceleration between the
 * two newest history entries. RecogniseMotion feeds that change to small per-axis detectors, which
 * set swing and shake keys, add to the swing counts and raise direction flags. RecogniseSequences
 * must run after it, because it matches those flags against direction tables over several updates.
 * The history index moves on only at the very end, since every earlier step uses it to find the
 * newest entry.
 */
#include "engine/platform/Tavik_Wii_Controller.h"

#include <cmath>
#include <cstring>

#include "engine/input/Tavik_Cursor.h"
#include "engine/input/Tavik_Input.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/platform/Tavik_Wii_Input.h"
#include "engine/render/Tavik_Viewport.h"

// Two-entry tables are walked round and round: three steps through this one are +z, -z, +z, or -z,
// +z, -z when the motion starts the other way.
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeRemoteInOutIDs[2] = {TAVIK_WII_DIRECTION_POS_Z,
                                                                         TAVIK_WII_DIRECTION_NEG_Z};
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeNunchuckInOutIDs[2] = {TAVIK_WII_DIRECTION_POS_Z,
                                                                           TAVIK_WII_DIRECTION_NEG_Z};
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeRemoteUpDownIDs[2] = {TAVIK_WII_DIRECTION_POS_Y,
                                                                          TAVIK_WII_DIRECTION_NEG_Y};
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeNunchuckUpDownIDs[2] = {TAVIK_WII_DIRECTION_POS_Y,
                                                                            TAVIK_WII_DIRECTION_NEG_Y};
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeRemoteLeftRightIDs[2] = {TAVIK_WII_DIRECTION_POS_X,
                                                                             TAVIK_WII_DIRECTION_NEG_X};
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeNunchuckLeftRightIDs[2] = {TAVIK_WII_DIRECTION_POS_X,
                                                                               TAVIK_WII_DIRECTION_NEG_X};
// Four directions a quarter turn apart in the x-y plane. The index wraps after the last entry, so
// a fifth step repeats the first direction and closes the circle.
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeRemoteClockwiseCircleIDs[4] = {
    TAVIK_WII_DIRECTION_POS_X, TAVIK_WII_DIRECTION_POS_Y, TAVIK_WII_DIRECTION_NEG_X, TAVIK_WII_DIRECTION_NEG_Y};
// The same circle with the two y entries exchanged, which reverses the sense of rotation.
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeRemoteAntiClockwiseCircleIDs[4] = {
    TAVIK_WII_DIRECTION_POS_X, TAVIK_WII_DIRECTION_NEG_Y, TAVIK_WII_DIRECTION_NEG_X, TAVIK_WII_DIRECTION_POS_Y};
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeNunchuckClockwiseCircleIDs[4] = {
    TAVIK_WII_DIRECTION_POS_X, TAVIK_WII_DIRECTION_POS_Y, TAVIK_WII_DIRECTION_NEG_X, TAVIK_WII_DIRECTION_NEG_Y};
const TAVIK_WII_DIRECTION Tavik_Wii_Controller::s_aeNunchuckAntiClockwiseCircleIDs[4] = {
    TAVIK_WII_DIRECTION_POS_X, TAVIK_WII_DIRECTION_NEG_Y, TAVIK_WII_DIRECTION_NEG_X, TAVIK_WII_DIRECTION_POS_Y};

namespace {

constexpr float kPi = 3.14159265358979f;

// Thresholds on the change of acceleration between two samples.
constexpr float kFineSwingThreshold = 1.0f;
// Twice the fine threshold, so a change of 2.5 arms both detectors while one of 1.5 arms only the
// fine one.
constexpr float kHardShakeThreshold = 2.0f;
constexpr float kSwingCounterThreshold = 1.0f;
// Repeated swings must follow each other within this window to count together.
constexpr float kSwingWindowSeconds = 0.5f;
// Four swings of one device make a repeated shake, while two swings of both devices make a joint
// one. The joint test therefore has to run first and clear both counts.
constexpr uint32_t kRepeatedShakeSwings = 4;
constexpr uint32_t kTogetherShakeSwings = 2;
constexpr float kTogetherShakeLockoutSeconds = 1.0f;
// A sequence gesture's next step must come within this time of the last one.
constexpr float kSequenceStepSeconds = 0.5f;
constexpr float kTiltDeadZone = 0.1f;

// Links one bit of the sample's hold mask to the index of the key it sets.
struct ButtonKey {
    uint32_t uBit;
    uint32_t uKey;
};
// C and Z are left out because Platform_Update reads them separately, and only when the sample
// reports a Nunchuk.
constexpr ButtonKey kRemoteButtons[] = {
    {console::pad::kButtonA, TAVIK_WII_KEY_A},         {console::pad::kButtonB, TAVIK_WII_KEY_B},
    {console::pad::kButtonUp, TAVIK_WII_KEY_UP},       {console::pad::kButtonDown, TAVIK_WII_KEY_DOWN},
    {console::pad::kButtonLeft, TAVIK_WII_KEY_LEFT},   {console::pad::kButtonRight, TAVIK_WII_KEY_RIGHT},
    {console::pad::kButtonPlus, TAVIK_WII_KEY_PLUS},   {console::pad::kButtonMinus, TAVIK_WII_KEY_MINUS},
    {console::pad::kButtonOne, TAVIK_WII_KEY_1},       {console::pad::kButtonTwo, TAVIK_WII_KEY_2},
    {console::pad::kButtonHome, TAVIK_WII_KEY_HOME},
};

// One row describes a gesture as a walk through a cyclic direction table. uSteps may exceed
// uTableLength, because the walk wraps; uTableLength must match the real length of the array that
// paeTable points to.
struct SequenceGesture {
    const TAVIK_WII_DIRECTION* paeTable;
    uint32_t uTableLength;
    bool bNunchuk;      // fed by the Nunchuk's acceleration change rather than the remote's
    float fThreshold;
    uint32_t uSteps;
    uint32_t uKey;
};
// The row number also selects the detector state (SWING_REMOTE_IN_OUT plus the row), the block of
// six flags, the SequenceState and the step time. A new row needs SEQUENCE_GESTURE_COUNT and
// SWING_DETECTOR_COUNT raised with it.
const SequenceGesture kSequenceGestures[Tavik_Wii_Controller::SEQUENCE_GESTURE_COUNT] = {
    {Tavik_Wii_Controller::s_aeRemoteInOutIDs, 2, false, 0.2f, 3, TAVIK_WII_KEY_REMOTE_IN_OUT},
    {Tavik_Wii_Controller::s_aeNunchuckInOutIDs, 2, true, 0.2f, 3, TAVIK_WII_KEY_NUNCHUK_IN_OUT},
    {Tavik_Wii_Controller::s_aeRemoteUpDownIDs, 2, false, 0.4f, 4, TAVIK_WII_KEY_REMOTE_UP_DOWN},
    {Tavik_Wii_Controller::s_aeNunchuckUpDownIDs, 2, true, 0.4f, 4, TAVIK_WII_KEY_NUNCHUK_UP_DOWN},
    {Tavik_Wii_Controller::s_aeRemoteLeftRightIDs, 2, false, 0.4f, 3, TAVIK_WII_KEY_REMOTE_LEFT_RIGHT},
    {Tavik_Wii_Controller::s_aeNunchuckLeftRightIDs, 2, true, 0.4f, 3, TAVIK_WII_KEY_NUNCHUK_LEFT_RIGHT},
    {Tavik_Wii_Controller::s_aeRemoteClockwiseCircleIDs, 4, false, 0.2f, 5, TAVIK_WII_KEY_REMOTE_CLOCKWISE_CIRCLE},
    {Tavik_Wii_Controller::s_aeRemoteAntiClockwiseCircleIDs, 4, false, 0.2f, 5,
     TAVIK_WII_KEY_REMOTE_ANTICLOCKWISE_CIRCLE},
    {Tavik_Wii_Controller::s_aeNunchuckClockwiseCircleIDs, 4, true, 0.2f, 5, TAVIK_WII_KEY_NUNCHUK_CLOCKWISE_CIRCLE},
    {Tavik_Wii_Controller::s_aeNunchuckAntiClockwiseCircleIDs, 4, true, 0.2f, 5,
     TAVIK_WII_KEY_NUNCHUK_ANTICLOCKWISE_CIRCLE},
};

float Clamp(float fValue, float fLow, float fHigh) { return fValue < fLow ? fLow : (fValue > fHigh ? fHigh : fValue); }

// Zero gives zero, which matters where the result is stored as a detector state, since zero there
// means idle.
float Sign(float fValue) { return fValue > 0.0f ? 1.0f : (fValue < 0.0f ? -1.0f : 0.0f); }

// One axis of a swing detector. A motion is reported (as the sign of its first large change) in the
// sample where the acceleration change reverses, after it first went beyond the threshold; a slow drift
// never reports.
int32_t RunSwingDetector(float& fState, float fDelta, float fThreshold) {
    // Idle: only a change beyond the threshold arms the detector, and arming itself reports
    // nothing. With a threshold of 1.0, the changes 1.4, 0.3, -0.1 arm on the first, wait on the
    // second and report +1 on the third.
    if (fState == 0.0f) {
        if (std::fabs(fDelta) > fThreshold) {
            fState = Sign(fDelta);
        }
        return 0;
    }
    // A product of zero or more means the change still has the first direction, or is zero, so the
    // detector stays armed. The reversal needs no minimum size.
    if (fState * fDelta >= 0.0f) {
        return 0;
    }
    const int32_t iReport = fState > 0.0f ? 1 : -1;
    // Back to idle before reporting, so one motion reports once. The reversing change is used up
    // here and does not arm the opposite direction, however large it is.
    fState = 0.0f;
    return iReport;
}

// Averages the four history entries and removes the dead zone, rescaled to the full range.
void AverageTilt(const float (*pafHistory)[3], float* pfTilt) {
    // The factor 0.25 below stands for one over HISTORY_SIZE and has to change with it.
    for (uint32_t uAxis = 0; uAxis < 3; ++uAxis) {
        float fSum = 0.0f;
        for (uint32_t uEntry = 0; uEntry < Tavik_Wii_Controller::HISTORY_SIZE; ++uEntry) {
            fSum += pafHistory[uEntry][uAxis];
        }
        const float fAverage = fSum * 0.25f;
        // An average of 0.55 leaves 0.45 beyond the dead zone, and 0.45 / 0.9 gives 0.5; an
        // average of 0.1 or less gives 0, and 1.0 stays 1.0. Larger averages come out above 1, so
        // the caller clamps.
        const float fBeyond = std::fabs(fAverage) - kTiltDeadZone;
        pfTilt[uAxis] = Sign(fAverage) * (fBeyond > 0.0f ? fBeyond : 0.0f) / (1.0f - kTiltDeadZone);
    }
}

// The swing counter of one device on one axis: counts swings that follow each other within the window.
void RunSwingCounter(float& fState, float fDelta, uint32_t& uCount, float& fWindow) {
    // The count and window are shared by the three axes of a device, while fState belongs to one
    // axis. Swings on different axes therefore add to the same count.
    if (uCount != 0 && fWindow > 0.0f) {
        if (RunSwingDetector(fState, fDelta, kSwingCounterThreshold) != 0) {
            fWindow = kSwingWindowSeconds;
            ++uCount;
        } else {
            // The window is clamped to exactly zero, because the next branch recognises an expired
            // run by comparing it with 0.0f.
            fWindow -= Tavik_Timers::s_fFrameTime;
            if (fWindow < 0.0f) {
                fWindow = 0.0f;
            }
        }
    } else if (fWindow == 0.0f && uCount != 0) {
        // An expired run is dropped in a call of its own, without running the detector. Until then
        // the finished count can still be read by the shake tests.
        uCount = 0;
    } else if (RunSwingDetector(fState, fDelta, kSwingCounterThreshold) != 0) {
        // The first swing of a run. This branch is also reached with time left in the window when
        // a recognised shake has just set the count to zero.
        fWindow = kSwingWindowSeconds;
        ++uCount;
    }
}

}  // namespace

// Everything starts at zero: no connection bit, idle detectors and empty histories. Updates yield
// no keys until ConnectCallback sets the bit, and the first processed sample's change of
// acceleration is measured from zero.
Tavik_Wii_Controller::Tavik_Wii_Controller(uint32_t uSlot)
    : Tavik_Controller(uSlot, TAVIK_WII_KEY_COUNT),
      m_afRemoteHistory{},
      m_afNunchukHistory{},
      m_afSwingStates{},
      m_uHistoryIndex(0),
      m_uRemoteSwingCount(0),
      m_uNunchukSwingCount(0),
      m_axSequences{},
      m_fRemoteSwingWindow(0.0f),
      m_fNunchukSwingWindow(0.0f),
      m_fShakeLockout(0.0f),
      m_afSequenceStepTimes{},
      m_fPointerX(0.0f),
      m_fPointerY(0.0f),
      m_uStatus(0),
      m_axSamples{} {}

Tavik_Wii_Controller::~Tavik_Wii_Controller() = default;

bool Tavik_Wii_Controller::HasAnyKeyBeenPressed() const {
    // Relies on the twelve button keys having the consecutive values 0 to 11, from TAVIK_WII_KEY_A
    // to TAVIK_WII_KEY_2.
    for (uint32_t uKey = TAVIK_WII_KEY_A; uKey <= TAVIK_WII_KEY_2; ++uKey) {
        if (GetKeyValue(uKey) > 0.0f) {
            return true;
        }
    }
    return false;
}

bool Tavik_Wii_Controller::DebouncedHasAnyKeyBeenPressed() const {
    for (uint32_t uKey = TAVIK_WII_KEY_A; uKey <= TAVIK_WII_KEY_2; ++uKey) {
        // Compares each key with its own previous value, so a new button counts even while another
        // is still held down.
        if (GetKeyValue(uKey) > 0.0f && !(GetPreviousKeyValue(uKey) > 0.0f)) {
            return true;
        }
    }
    return false;
}

void Tavik_Wii_Controller::ConnectCallback(int32_t iChannel, int32_t iReason) {
    // Checked before the cast to unsigned, which would turn a negative channel into a huge slot
    // number.
    if (iChannel < 0) {
        return;
    }
    Tavik_Wii_Controller* const pxController =
        dynamic_cast<Tavik_Wii_Controller*>(Tavik_Input::GetController(static_cast<uint32_t>(iChannel)));
    // The cast yields null both for an empty slot and for a controller of another class; either
    // way there is no status word to change.
    if (pxController == nullptr) {
        return;
    }
    if (iReason != console::pad::kResultNoController) {
        pxController->m_uStatus |= STATUS_CONNECTED;
    } else {
        pxController->m_uStatus &= ~STATUS_CONNECTED;
    }
}

// Splits a signed value over two keys that hold magnitudes: -0.4 writes 0.4 to the negative key.
// The other key is not touched, so this relies on Platform_Update having cleared both; a value of
// zero writes neither.
void Tavik_Wii_Controller::SetPair(uint32_t uPositiveKey, uint32_t uNegativeKey, float fValue) {
    if (fValue > 0.0f) {
        m_pfCurrentValues[uPositiveKey] = fValue;
    } else if (fValue < 0.0f) {
        m_pfCurrentValues[uNegativeKey] = -fValue;
    }
}

void Tavik_Wii_Controller::Platform_Update() {
    if (m_uKeyCount < TAVIK_WII_KEY_COUNT) {
        return;  // the key arrays could not be allocated
    }
    const int32_t iChannel = static_cast<int32_t>(m_uSlot);
    // The code below only ever writes keys that are active, so this clearing is what releases the
    // others. It also leaves a disconnected controller with all keys at zero.
    for (uint32_t uKey = 0; uKey < TAVIK_WII_KEY_COUNT; ++uKey) {
        m_pfCurrentValues[uKey] = 0.0f;
    }
    if (!IsConnected()) {
        return;
    }

    // Pointer sensor: kept on exactly while the cursor wants the pointer, except that the home-button
    // menu manages the sensors itself while it is open.
    const bool bWantPointer = Tavik_Cursor::IsPointerEnabled();
    // Acts only when the wanted and the actual state differ, so the sensor is not switched again
    // in each update. Leaving it alone during the menu keeps this code from undoing what
    // ProcessController of the menu has set.
    if (bWantPointer != console::pad::IsPointerEnabled(iChannel) && !Tavik_Wii_HomeButtonMenu::IsActive()) {
        if (bWantPointer) {
            console::pad::EnablePointer(iChannel);
            // A position from before the sensor was off must not reach the cursor, and the sample
            // may have no valid position yet.
            m_fPointerX = 0.0f;
            m_fPointerY = 0.0f;
        } else {
            console::pad::DisablePointer(iChannel);
        }
    }

    // Read before the drawing check, so the sample buffer, which the home-button menu also uses,
    // is refreshed even when no keys are worked out.
    const int32_t iRead = console::pad::Read(iChannel, m_axSamples, SAMPLE_BUFFER_SIZE);
    if (!Tavik_GX::ReadyToDraw()) {
        return;
    }
    if (iRead <= 0) {
        // A momentary gap in the wireless link must not release held buttons.
        std::memcpy(m_pfCurrentValues, m_pfPreviousValues, sizeof(float) * TAVIK_WII_KEY_COUNT);
        // Returns before the history is touched, so the gap adds no entry and the next real sample
        // is compared with the last real one.
        return;
    }
    // Up to sixteen samples can arrive in one read, but only the newest is turned into keys.
    const console::pad::Status& xSample = m_axSamples[0];

    // Status bits from the extension type.
    const uint8_t uDevice = xSample.deviceType;
    const bool bKnownOrNone = uDevice == console::pad::kDeviceCore || uDevice == console::pad::kDeviceNunchuk ||
                              uDevice == console::pad::kDeviceClassic || uDevice == console::pad::kDeviceNotFound ||
                              uDevice == console::pad::kDeviceUnknown;
    // Both bits are rebuilt from each sample, so unplugging a Nunchuk takes effect at once. This
    // has to come before the HasNunchuk calls below, which read the bit.
    m_uStatus &= ~(STATUS_NUNCHUK | STATUS_OTHER_EXTENSION);
    if (!bKnownOrNone) {
        m_uStatus |= STATUS_OTHER_EXTENSION;
    }
    if (uDevice == console::pad::kDeviceNunchuk) {
        m_uStatus |= STATUS_NUNCHUK;
    }

    // Buttons.
    for (const ButtonKey& xButton : kRemoteButtons) {
        if ((xSample.hold & xButton.uBit) != 0) {
            m_pfCurrentValues[xButton.uKey] = 1.0f;
        }
    }
    if (HasNunchuk()) {
        if ((xSample.hold & console::pad::kButtonC) != 0) {
            m_pfCurrentValues[TAVIK_WII_KEY_C] = 1.0f;
        }
        if ((xSample.hold & console::pad::kButtonZ) != 0) {
            m_pfCurrentValues[TAVIK_WII_KEY_Z] = 1.0f;
        }
    }

    // Pointer position in pixels; kept while the pointer is off the screen.
    const bool bPointerValid = xSample.dpdValid > 0;
    // The sensor range -1 to 1 maps to 0 to the full width or height: with a width of 640, an x of
    // 0.5 gives 1.5 * 640 / 2 = 480. The upper clamps are separate variables, so the cursor can be
    // stopped short of the right and bottom edges.
    if (bPointerValid) {
        const float fX = Clamp(xSample.pos.x, -1.0f, dbg_fCursorClampX);
        const float fY = Clamp(xSample.pos.y, -1.0f, dbg_fCursorClampY);
        m_fPointerX = (1.0f + fX) * static_cast<float>(Tavik_Viewport::Width) / 2.0f;
        m_fPointerY = (1.0f + fY) * static_cast<float>(Tavik_Viewport::Height) / 2.0f;
    }

    // The cursor of this slot.
    Tavik_Cursor::SetCursorIndex(m_uSlot);
    if (Tavik_Cursor::IsPointerEnabled()) {
        Tavik_Cursor::UpdateAbs(m_fPointerX, m_fPointerY);
    } else {
        Tavik_Cursor::UpdateAbs(0.0f, 0.0f);
    }
    Tavik_Cursor::SetCursorOffscreen(!bPointerValid);

    // Pointer direction and twist.
    if (bPointerValid) {
        // These use the full range up to 1.0, whatever the cursor clamps are. An x of -0.5 sets
        // POINTER_LEFT to 0.5 and leaves POINTER_RIGHT at zero.
        SetPair(TAVIK_WII_KEY_POINTER_RIGHT, TAVIK_WII_KEY_POINTER_LEFT, Clamp(xSample.pos.x, -1.0f, 1.0f));
        SetPair(TAVIK_WII_KEY_POINTER_DOWN, TAVIK_WII_KEY_POINTER_UP, Clamp(xSample.pos.y, -1.0f, 1.0f));
        // Past a quarter turn (horizon x negative) the twist saturates.
        const float fHorizon = xSample.horizon.x >= 0.0f ? xSample.horizon.y : Sign(xSample.horizon.y);
        // Scales the angle so that a quarter turn is 1: a horizon y of 0.5 is 30 degrees and gives
        // about 0.33. The clamp keeps rounding just past 1 from making asin return NaN.
        const float fTwist = std::asin(Clamp(fHorizon, -1.0f, 1.0f)) * 2.0f / kPi;
        SetPair(TAVIK_WII_KEY_TWIST_POSITIVE, TAVIK_WII_KEY_TWIST_NEGATIVE, fTwist);
    }

    // Nunchuk stick and acceleration.
    if (HasNunchuk()) {
        SetPair(TAVIK_WII_KEY_STICK_RIGHT, TAVIK_WII_KEY_STICK_LEFT, xSample.stick.x);
        SetPair(TAVIK_WII_KEY_STICK_UP, TAVIK_WII_KEY_STICK_DOWN, xSample.stick.y);
        // Written to the same slot as the remote's entry below, because one index serves both
        // histories.
        m_afNunchukHistory[m_uHistoryIndex][0] = xSample.nunchukAcc.x;
        m_afNunchukHistory[m_uHistoryIndex][1] = xSample.nunchukAcc.y;
        m_afNunchukHistory[m_uHistoryIndex][2] = xSample.nunchukAcc.z;
    }
    m_afRemoteHistory[m_uHistoryIndex][0] = xSample.acc.x;
    m_afRemoteHistory[m_uHistoryIndex][1] = xSample.acc.y;
    m_afRemoteHistory[m_uHistoryIndex][2] = xSample.acc.z;

    // Tilt from the average of the last four samples.
    float afRemoteTilt[3];
    float afNunchukTilt[3];
    AverageTilt(m_afRemoteHistory, afRemoteTilt);
    AverageTilt(m_afNunchukHistory, afNunchukTilt);
    // The value is negated and the keys are passed in reverse order, which cancels out: an average
    // x of 0.5 still sets REMOTE_TILT_POS_X to 0.5. The y average has no keys.
    SetPair(TAVIK_WII_KEY_REMOTE_TILT_NEG_X, TAVIK_WII_KEY_REMOTE_TILT_POS_X, Clamp(-afRemoteTilt[0], -1.0f, 1.0f));
    SetPair(TAVIK_WII_KEY_REMOTE_TILT_POS_Z, TAVIK_WII_KEY_REMOTE_TILT_NEG_Z, Clamp(afRemoteTilt[2], -1.0f, 1.0f));
    SetPair(TAVIK_WII_KEY_NUNCHUK_TILT_NEG_X, TAVIK_WII_KEY_NUNCHUK_TILT_POS_X, Clamp(-afNunchukTilt[0], -1.0f, 1.0f));
    SetPair(TAVIK_WII_KEY_NUNCHUK_TILT_POS_Z, TAVIK_WII_KEY_NUNCHUK_TILT_NEG_Z, Clamp(afNunchukTilt[2], -1.0f, 1.0f));

    // Changes of acceleration since the last sample.
    const uint32_t uPrevious = (m_uHistoryIndex + HISTORY_SIZE - 1) % HISTORY_SIZE;
    float afRemoteDelta[3];
    float afNunchukDelta[3];
    for (uint32_t uAxis = 0; uAxis < 3; ++uAxis) {
        afRemoteDelta[uAxis] = m_afRemoteHistory[m_uHistoryIndex][uAxis] - m_afRemoteHistory[uPrevious][uAxis];
        afNunchukDelta[uAxis] = m_afNunchukHistory[m_uHistoryIndex][uAxis] - m_afNunchukHistory[uPrevious][uAxis];
    }

    // Six direction flags for each of the ten gestures, all false at the start of each update, so
    // a report counts only for the sample that produced it.
    bool abFlags[SEQUENCE_GESTURE_COUNT * TAVIK_WII_DIRECTION_COUNT] = {};
    RecogniseMotion(afRemoteDelta, afNunchukDelta, abFlags);

    // Shakes of both devices together, and repeated shakes of one.
    if (m_fShakeLockout > 0.0f) {
        m_fShakeLockout -= Tavik_Timers::s_fFrameTime;
        if (m_fShakeLockout < 0.0f) {
            m_fShakeLockout = 0.0f;
        }
    } else if (m_uRemoteSwingCount >= kTogetherShakeSwings && m_uNunchukSwingCount >= kTogetherShakeSwings &&
               m_fShakeLockout == 0.0f) {
        m_pfCurrentValues[TAVIK_WII_KEY_SHAKEN_TOGETHER] = 1.0f;
        // Clearing both counts and starting the lockout here keeps the same swings from also
        // setting a repeated-shake key a few lines later.
        m_uRemoteSwingCount = 0;
        m_uNunchukSwingCount = 0;
        m_fShakeLockout = kTogetherShakeLockoutSeconds;
    }
    if (m_uRemoteSwingCount >= kRepeatedShakeSwings && m_fShakeLockout == 0.0f) {
        m_pfCurrentValues[TAVIK_WII_KEY_REMOTE_SHAKEN_REPEATEDLY] = 1.0f;
        m_uRemoteSwingCount = 0;
    }
    if (m_uNunchukSwingCount >= kRepeatedShakeSwings && m_fShakeLockout == 0.0f) {
        m_pfCurrentValues[TAVIK_WII_KEY_NUNCHUK_SHAKEN_REPEATEDLY] = 1.0f;
        m_uNunchukSwingCount = 0;
    }

    RecogniseSequences(abFlags);

    // Moves to the oldest entry, which the next sample overwrites.
    m_uHistoryIndex = (m_uHistoryIndex + 1) % HISTORY_SIZE;
}

void Tavik_Wii_Controller::RecogniseMotion(const float* pfRemoteDelta, const float* pfNunchukDelta, bool* pbFlags) {
    for (uint32_t uAxis = 0; uAxis < 3; ++uAxis) {
        const float fRemote = pfRemoteDelta[uAxis];
        const float fNunchuk = pfNunchukDelta[uAxis];

        // Each detector has its own state per axis, so different thresholds can follow the same
        // motion without disturbing each other.
        const int32_t iRemoteSwing = RunSwingDetector(m_afSwingStates[SWING_REMOTE_FINE][uAxis], fRemote,
                                                      kFineSwingThreshold);
        if (iRemoteSwing != 0) {
            // The keys follow the order +x, -x, +y, -y, +z, -z: a negative z swing gives 12 + 2 *
            // 2 + 1 = 17.
            m_pfCurrentValues[TAVIK_WII_KEY_REMOTE_SWING_POS_X + 2 * uAxis + (iRemoteSwing > 0 ? 0 : 1)] = 1.0f;
        }
        const int32_t iNunchukSwing = RunSwingDetector(m_afSwingStates[SWING_NUNCHUK_FINE][uAxis], fNunchuk,
                                                       kFineSwingThreshold);
        if (iNunchukSwing != 0) {
            m_pfCurrentValues[TAVIK_WII_KEY_NUNCHUK_SWING_POS_X + 2 * uAxis + (iNunchukSwing > 0 ? 0 : 1)] = 1.0f;
        }
        if (RunSwingDetector(m_afSwingStates[SWING_REMOTE_HARD_SHAKE][uAxis], fRemote, kHardShakeThreshold) != 0) {
            m_pfCurrentValues[TAVIK_WII_KEY_REMOTE_HARD_SHAKE] = 1.0f;
        }
        if (RunSwingDetector(m_afSwingStates[SWING_NUNCHUK_HARD_SHAKE][uAxis], fNunchuk, kHardShakeThreshold) != 0) {
            m_pfCurrentValues[TAVIK_WII_KEY_NUNCHUK_HARD_SHAKE] = 1.0f;
        }
        RunSwingCounter(m_afSwingStates[SWING_REMOTE_COUNTER][uAxis], fRemote, m_uRemoteSwingCount,
                        m_fRemoteSwingWindow);
        RunSwingCounter(m_afSwingStates[SWING_NUNCHUK_COUNTER][uAxis], fNunchuk, m_uNunchukSwingCount,
                        m_fNunchukSwingWindow);

        for (uint32_t uGesture = 0; uGesture < SEQUENCE_GESTURE_COUNT; ++uGesture) {
            const SequenceGesture& xGesture = kSequenceGestures[uGesture];
            // Gesture rows 0 to 9 use detector states 6 to 15, each with the threshold and device
            // of its row.
            const int32_t iReport = RunSwingDetector(m_afSwingStates[SWING_REMOTE_IN_OUT + uGesture][uAxis],
                                                     xGesture.bNunchuk ? fNunchuk : fRemote, xGesture.fThreshold);
            if (iReport != 0) {
                const uint32_t uDirection = 2 * uAxis + (iReport > 0 ? 0 : 1);
                // Row 2 with a positive y report sets flag 2 * 6 + 2 = 14. Several axes may raise
                // flags in the same sample.
                pbFlags[uGesture * TAVIK_WII_DIRECTION_COUNT + uDirection] = true;
            }
        }
    }
}

void Tavik_Wii_Controller::RecogniseSequences(const bool* pbFlags) {
    const float fNow = Tavik_Timers::s_fLocalUnscaledTime;
    for (uint32_t uGesture = 0; uGesture < SEQUENCE_GESTURE_COUNT; ++uGesture) {
        const SequenceGesture& xGesture = kSequenceGestures[uGesture];
        const bool* const pbGestureFlags = pbFlags + uGesture * TAVIK_WII_DIRECTION_COUNT;
        SequenceState& xState = m_axSequences[uGesture];
        float& fStepTime = m_afSequenceStepTimes[uGesture];
        if (xState.m_uStepCount != 0) {
            // m_uExpectedIndex holds the entry matched last, so the awaited direction is the one
            // after it, wrapping at the end of the table.
            const uint32_t uNext = (xState.m_uExpectedIndex + 1) % xGesture.uTableLength;
            // Only the awaited direction matters; flags for other directions neither advance nor
            // break the sequence. At most one step is taken per update.
            if (pbGestureFlags[xGesture.paeTable[uNext]]) {
                xState.m_uExpectedIndex = uNext;
                ++xState.m_uStepCount;
                fStepTime = fNow;
            } else if (fNow > fStepTime + kSequenceStepSeconds) {
                xState.m_uStepCount = 0;
            }
        } else {
            // Any entry may start the sequence; a later entry wins.
            for (uint32_t uEntry = 0; uEntry < xGesture.uTableLength; ++uEntry) {
                if (pbGestureFlags[xGesture.paeTable[uEntry]]) {
                    xState.m_uExpectedIndex = uEntry;
                    xState.m_uStepCount = 1;
                    fStepTime = fNow;
                }
            }
        }
        // The count restarts from nothing after a hit, so the final step is not reused as the
        // start of the next gesture.
        if (xState.m_uStepCount >= xGesture.uSteps) {
            m_pfCurrentValues[xGesture.uKey] = 1.0f;
            xState.m_uStepCount = 0;
        }
    }
}
