// The home-button menu library's stand-in: records what it is given and answers from the script.
#include "console/homemenu.h"

namespace console::homemenu {
namespace {

Record g_record;
int32_t g_pendingChoice = kChoiceNone;

}  // namespace

void Create(const DataInfo* info) {
    g_record.info = info != nullptr ? *info : DataInfo{};
    g_record.created = true;
}

void Delete() {
    g_record.created = false;
    g_record.soundCreated = false;
}

bool IsCreated() { return g_record.created; }

void SetAdjustFlag(bool adjust) { g_record.adjust = adjust; }

void Init() { ++g_record.inits; }

int32_t Calc(const ControllerData* data) {
    ++g_record.calcs;
    // A null record still counts as a step and takes the answer; the last controller data stays as
    // it was.
    if (data != nullptr) {
        g_record.lastControllerData = *data;
        for (int32_t channel = 0; channel < pad::kChannelCount; ++channel) {
            const pad::Status* sample = data->channels[channel].sample;
            // The samples are copied by value because the caller may reuse the memory they sit in.
            // A null pointer stores a default Status, so no sample from an earlier step lingers.
            g_record.lastSamples[channel] = sample != nullptr ? *sample : pad::Status{};
        }
    }
    const int32_t choice = g_pendingChoice;
    // Cleared before returning, so one scripted answer serves one step: after a 2, the next call
    // gives -1 unless a new choice was set.
    g_pendingChoice = kChoiceNone;
    return choice;
}

void Draw() { ++g_record.draws; }

void UpdateSound() { ++g_record.soundUpdates; }

void CreateSound(const void* /*archive*/, void* /*memory*/, uint32_t size) {
    g_record.soundCreated = true;
    g_record.soundMemorySize = size;
}

void SetPendingChoice(int32_t choice) { g_pendingChoice = choice; }

const Record& GetRecord() { return g_record; }

void ResetStandIn() {
    g_record = Record{};
    g_pendingChoice = kChoiceNone;
}

}  // namespace console::homemenu
