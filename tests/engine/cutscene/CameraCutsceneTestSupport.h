// What drawing tests run under: a cutscene of a given type that holds the camera, running while a check
// is made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/core/Tavik_String.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"

namespace camera_cutscene_test {

// A running cutscene of the given type that holds the camera.
class CameraCutscene : public Tavik_Cutscene {
public:
    explicit CameraCutscene(int32_t type) : Tavik_Cutscene(Tavik_String("camera")), m_iType(type) {}
    int32_t GetCutsceneType() const override { return m_iType; }
    bool ControlsCamera() const override { return true; }

private:
    int32_t m_iType;
};

// Runs the check while a camera cutscene of the type runs (none for type 0), then clears the cutscenes.
inline void WhileCameraCutsceneRuns(int32_t type, const std::function<void()>& check) {
    CameraCutscene cutscene(type);
    if (type != 0) {
        cutscene.Initialise();
        Tavik_Cutscene_System::Update();
    }
    check();
    Tavik_Cutscene_System::Reset();
}

}  // namespace camera_cutscene_test
