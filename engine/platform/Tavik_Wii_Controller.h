// The Wii Remote (with or without a Nunchuk) as a controller of 58 keys: each sample turns the
// newest processed sample of its channel into buttons, stick, pointer, twist and tilt values and
// recognises swings, shakes, repeated shakes, back-and-forth motions and circles. It also moves the
// pointer cursor of its slot.
#pragma once

#include "console/pad.h"
#include "engine/input/Tavik_Controller.h"

enum TAVIK_WII_KEY : uint32_t {
    TAVIK_WII_KEY_A = 0,
    TAVIK_WII_KEY_B = 1,
    TAVIK_WII_KEY_C = 2,  // only with a Nunchuk
    TAVIK_WII_KEY_Z = 3,  // only with a Nunchuk
    TAVIK_WII_KEY_UP = 4,
    TAVIK_WII_KEY_DOWN = 5,
    TAVIK_WII_KEY_LEFT = 6,
    TAVIK_WII_KEY_RIGHT = 7,
    TAVIK_WII_KEY_PLUS = 8,
    TAVIK_WII_KEY_MINUS = 9,
    TAVIK_WII_KEY_1 = 10,
    TAVIK_WII_KEY_2 = 11,
    TAVIK_WII_KEY_REMOTE_SWING_POS_X = 12,  // 12 to 17: remote swings +x, -x, +y, -y, +z, -z
    TAVIK_WII_KEY_NUNCHUK_SWING_POS_X = 18,  // 18 to 23: Nunchuk swings in the same order
    TAVIK_WII_KEY_HOME = 24,
    TAVIK_WII_KEY_REMOTE_HARD_SHAKE = 25,
    TAVIK_WII_KEY_NUNCHUK_HARD_SHAKE = 26,
    TAVIK_WII_KEY_REMOTE_SHAKEN_REPEATEDLY = 27,
    TAVIK_WII_KEY_NUNCHUK_SHAKEN_REPEATEDLY = 28,
    TAVIK_WII_KEY_SHAKEN_TOGETHER = 29,
    TAVIK_WII_KEY_REMOTE_IN_OUT = 30,  // 30 to 39: the sequence gestures, in table order
    TAVIK_WII_KEY_NUNCHUK_IN_OUT = 31,
    TAVIK_WII_KEY_REMOTE_UP_DOWN = 32,
    TAVIK_WII_KEY_NUNCHUK_UP_DOWN = 33,
    TAVIK_WII_KEY_REMOTE_LEFT_RIGHT = 34,
    TAVIK_WII_KEY_NUNCHUK_LEFT_RIGHT = 35,
    TAVIK_WII_KEY_REMOTE_CLOCKWISE_CIRCLE = 36,
    TAVIK_WII_KEY_REMOTE_ANTICLOCKWISE_CIRCLE = 37,
    TAVIK_WII_KEY_NUNCHUK_CLOCKWISE_CIRCLE = 38,
    TAVIK_WII_KEY_NUNCHUK_ANTICLOCKWISE_CIRCLE = 39,
    TAVIK_WII_KEY_STICK_UP = 40,
    TAVIK_WII_KEY_STICK_DOWN = 41,
    TAVIK_WII_KEY_STICK_LEFT = 42,
    TAVIK_WII_KEY_STICK_RIGHT = 43,
    TAVIK_WII_KEY_REMOTE_TILT_POS_Z = 44,
    TAVIK_WII_KEY_REMOTE_TILT_NEG_Z = 45,
    TAVIK_WII_KEY_REMOTE_TILT_NEG_X = 46,
    TAVIK_WII_KEY_REMOTE_TILT_POS_X = 47,
    TAVIK_WII_KEY_NUNCHUK_TILT_NEG_Z = 48,
    TAVIK_WII_KEY_NUNCHUK_TILT_POS_Z = 49,
    TAVIK_WII_KEY_NUNCHUK_TILT_NEG_X = 50,
    TAVIK_WII_KEY_NUNCHUK_TILT_POS_X = 51,
    TAVIK_WII_KEY_POINTER_DOWN = 52,  // pointer below the screen centre
    TAVIK_WII_KEY_POINTER_UP = 53,
    TAVIK_WII_KEY_POINTER_LEFT = 54,
    TAVIK_WII_KEY_POINTER_RIGHT = 55,
    TAVIK_WII_KEY_TWIST_NEGATIVE = 56,
    TAVIK_WII_KEY_TWIST_POSITIVE = 57,
    TAVIK_WII_KEY_COUNT = 58,
};

// Directions of a swing report: 2 x axis for +1, 2 x axis + 1 for -1 (axes x, y, z = 0, 1, 2).
enum TAVIK_WII_DIRECTION : uint32_t {
    TAVIK_WII_DIRECTION_POS_X = 0,
    TAVIK_WII_DIRECTION_NEG_X = 1,
    TAVIK_WII_DIRECTION_POS_Y = 2,
    TAVIK_WII_DIRECTION_NEG_Y = 3,
    TAVIK_WII_DIRECTION_POS_Z = 4,
    TAVIK_WII_DIRECTION_NEG_Z = 5,
    TAVIK_WII_DIRECTION_COUNT = 6,
};

class Tavik_Wii_Controller : public Tavik_Controller {
public:
    // Status word bits.
    static constexpr uint32_t STATUS_NUNCHUK = 1u << 25;
    static constexpr uint32_t STATUS_CONNECTED = 1u << 26;
    static constexpr uint32_t STATUS_OTHER_EXTENSION = 1u << 27;

    static constexpr uint32_t HISTORY_SIZE = 4;
    static constexpr uint32_t SAMPLE_BUFFER_SIZE = 16;
    static constexpr uint32_t SWING_DETECTOR_COUNT = 16;
    static constexpr uint32_t SEQUENCE_GESTURE_COUNT = 10;

    // Swing detectors, in the order of their states.
    enum SWING_DETECTOR : uint32_t {
        SWING_REMOTE_FINE = 0,
        SWING_NUNCHUK_FINE,
        SWING_REMOTE_HARD_SHAKE,
        SWING_NUNCHUK_HARD_SHAKE,
        SWING_REMOTE_COUNTER,
        SWING_NUNCHUK_COUNTER,
        SWING_REMOTE_IN_OUT,  // the ten sequence-gesture detectors follow, in gesture-table order
    };

    explicit Tavik_Wii_Controller(uint32_t uSlot);
    ~Tavik_Wii_Controller() override;

    // Only the twelve buttons count: HOME, the stick, the pointer and the gestures never do.
    bool HasAnyKeyBeenPressed() const override;
    bool DebouncedHasAnyKeyBeenPressed() const override;
    void Platform_Update() override;

    // The controller library's connection callback: sets the connected bit unless the reason is the
    // library's no-controller code, which clears it.
    static void ConnectCallback(int32_t iChannel, int32_t iReason);

    bool IsConnected() const { return (m_uStatus & STATUS_CONNECTED) != 0; }
    bool HasNunchuk() const { return (m_uStatus & STATUS_NUNCHUK) != 0; }
    // The newest sample of the last read.
    const console::pad::Status& GetNewestSample() const { return m_axSamples[0]; }

    // Direction tables of the sequence gestures.
    static const TAVIK_WII_DIRECTION s_aeRemoteInOutIDs[2];
    static const TAVIK_WII_DIRECTION s_aeNunchuckInOutIDs[2];
    static const TAVIK_WII_DIRECTION s_aeRemoteUpDownIDs[2];
    static const TAVIK_WII_DIRECTION s_aeNunchuckUpDownIDs[2];
    static const TAVIK_WII_DIRECTION s_aeRemoteLeftRightIDs[2];
    static const TAVIK_WII_DIRECTION s_aeNunchuckLeftRightIDs[2];
    static const TAVIK_WII_DIRECTION s_aeRemoteClockwiseCircleIDs[4];
    static const TAVIK_WII_DIRECTION s_aeRemoteAntiClockwiseCircleIDs[4];
    static const TAVIK_WII_DIRECTION s_aeNunchuckClockwiseCircleIDs[4];
    static const TAVIK_WII_DIRECTION s_aeNunchuckAntiClockwiseCircleIDs[4];

    struct SequenceState {
        uint32_t m_uExpectedIndex;
        uint32_t m_uStepCount;
    };

    float m_afRemoteHistory[HISTORY_SIZE][3];
    float m_afNunchukHistory[HISTORY_SIZE][3];
    float m_afSwingStates[SWING_DETECTOR_COUNT][3];  // each -1.0, 0.0 or 1.0
    uint32_t m_uHistoryIndex;
    uint32_t m_uRemoteSwingCount;
    uint32_t m_uNunchukSwingCount;
    SequenceState m_axSequences[SEQUENCE_GESTURE_COUNT];
    float m_fRemoteSwingWindow;
    float m_fNunchukSwingWindow;
    float m_fShakeLockout;
    float m_afSequenceStepTimes[SEQUENCE_GESTURE_COUNT];
    float m_fPointerX;  // screen pixels
    float m_fPointerY;
    uint32_t m_uStatus;
    console::pad::Status m_axSamples[SAMPLE_BUFFER_SIZE];

private:
    void SetPair(uint32_t uPositiveKey, uint32_t uNegativeKey, float fValue);
    void RecogniseMotion(const float* pfRemoteDelta, const float* pfNunchukDelta, bool* pbFlags);
    void RecogniseSequences(const bool* pbFlags);
};
