// What the tests that run a behaviour through its AI frame by frame share: the states it goes through,
// each with the game time it came after the one before, and coverpoints placed facing what they hide
// from.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "game/ai/KX_AI_Location_System.h"

namespace behaviour_test {

struct StateChange {
    int32_t state;
    float time;  // game time since the change before
};

// Frames until the trace holds the given number of states, `stop` says so, or the game time is up;
// `onChange` hears of each new state just after the frame that brought it.
inline std::vector<StateChange> TraceStates(const std::function<int32_t()>& state, const std::function<bool()>& stop,
                                            const std::function<void()>& frame, size_t states, float limit,
                                            const std::function<void(int32_t)>& onChange = nullptr) {
    std::vector<StateChange> trace{{state(), 0.0f}};
    float since = 0.0f;
    for (float time = 0.0f; time < limit && trace.size() < states && !stop(); time += Tavik_Timers::s_fGameTime) {
        frame();
        since += Tavik_Timers::s_fGameTime;
        if (state() != trace.back().state) {
            trace.push_back({state(), since});
            since = 0.0f;
            if (onChange) {
                onChange(trace.back().state);
            }
        }
    }
    return trace;
}

inline std::vector<int32_t> States(const std::vector<StateChange>& trace) {
    std::vector<int32_t> states;
    for (const StateChange& change : trace) {
        states.push_back(change.state);
    }
    return states;
}

// A coverpoint any side may use, facing the point it hides from: low, or high with the emerge point
// given.
inline KX_AI_Coverpoint& PlaceCover(int32_t index, const Tavik_Vector_3& position, const Tavik_Vector_3& from,
                                    int32_t emergePoint = -1) {
    KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[index];
    point.m_iAllegianceGroup = 6;
    point.m_xPosition = position;
    point.m_xFacing = (from - position).Normalised();
    point.m_ucLowCover = emergePoint < 0 ? 1 : 0;
    point.m_iFirstEmergePoint = emergePoint;
    point.m_iNumEmergePoints = emergePoint < 0 ? 0 : 1;
    return point;
}

}  // namespace behaviour_test
