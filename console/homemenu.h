// Host stand-in for the console's home-button menu library. It accepts the data-information and
// controller records the game fills, draws nothing and plays nothing, and answers the per-frame step
// from the scripted input (the "menu=" token of the pad script, see pad.h) or from a test.
#pragma once

#include <cstdint>

#include "console/pad.h"

namespace console::homemenu {

// Answers of the per-frame step.
constexpr int32_t kChoiceNone = -1;  // nothing chosen yet
constexpr int32_t kChoiceReturnToGame = 0;
constexpr int32_t kChoiceSystemMenu = 1;
constexpr int32_t kChoiceReset = 2;

using SoundCallback = int32_t (*)(int32_t event, int32_t number);

// The data-information record the menu is created from.
struct DataInfo {
    const void* layoutBuffer = nullptr;
    const void* speakerBuffer = nullptr;
    const void* messageBuffer = nullptr;
    const void* configBuffer = nullptr;
    void* workMemory = nullptr;
    uint32_t workMemorySize = 0;
    SoundCallback soundCallback = nullptr;
    int32_t backFlag = 0;
    int32_t region = 0;
    int32_t cursor = 0;
    uint32_t configBufferSize = 0;
    float frameDelta = 0.0f;
    float adjustH = 0.0f;
    float adjustV = 0.0f;
    void* allocator = nullptr;
};

// Device words of the controller record.
constexpr uint32_t kDeviceRemote = 0;
constexpr uint32_t kDeviceNone = 253;

struct ControllerChannel {
    const pad::Status* sample = nullptr;  // the channel's newest sample, null without a controller
    float x = 0.0f;
    float y = 0.0f;
    uint32_t device = 0;
};
struct ControllerData {
    ControllerChannel channels[pad::kChannelCount];
};

void Create(const DataInfo* info);
void Delete();
bool IsCreated();
void SetAdjustFlag(bool adjust);
// Starts a new showing of the menu.
void Init();
// The per-frame step: the user's choice, or kChoiceNone.
int32_t Calc(const ControllerData* data);
void Draw();
void UpdateSound();
void CreateSound(const void* archive, void* memory, uint32_t size);

// ---- Host side ----------------------------------------------------------------------------------------
// The answer of the next step (taken once); kChoiceNone withdraws it.
void SetPendingChoice(int32_t choice);

struct Record {
    DataInfo info;                  // as given to Create
    bool created = false;
    bool adjust = false;
    bool soundCreated = false;
    uint32_t soundMemorySize = 0;
    uint32_t inits = 0;             // showings started
    uint32_t calcs = 0;
    uint32_t draws = 0;
    uint32_t soundUpdates = 0;
    ControllerData lastControllerData;  // the record given to the last step
    pad::Status lastSamples[pad::kChannelCount];  // copies of the samples it pointed at
};
const Record& GetRecord();
void ResetStandIn();

}  // namespace console::homemenu
