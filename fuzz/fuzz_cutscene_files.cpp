// Cutscene files as a level holds them (CUTS, CTAC, CTTR, CTAT and CTEV chunks in a resource file), read
// through the chunk loader with the engine's and the game's readers, then played: the first scenes the file
// made are started (a server scene by its level controller's start message, any other at once) and run
// for frames of the cutscene system, the camera following the active cutscene camera. Each frame's game
// step comes from the frame timer, so a time-scale event's scale reaches game time as in play, and the
// ragdoll clock takes it in. The scenes' wave NPCs and simple vehicles make their entities, which the
// game's event kinds command. Positioned sounds play around the listener meanwhile, one of them moved each
// frame to an actor of the first scene, and the sound system's update follows every frame, so what a
// track, an event or an actor's place does to the listener and to the voices' pan and fade is in reach.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/KX_ChunkParser.h"
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"
#include "game/cutscene/KX_Cutscene_Wave.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/vehicles/KX_WAVENPC_TYPE.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/SimpleVehicleRouteWriter.h"
#include "tools/lib/WordBytes.h"

using tools::ChunkWriter;
using tools::CutsceneWriter;
using SS = Tavik_Sound_System;

namespace {

constexpr const char* kFileName = "cutscenes.tvkBE";
constexpr const char* kSampleFile = "sample.bin";
constexpr Tavik_Sound_ID kSound = 0x10;
constexpr int kMaxScenes = 4;
// Enough frames for every event of a seed to fire at half speed (its time-scale event's 0.5).
constexpr int kFrames = 40;
// The longest frame the timer counts: a fifth of a second.
constexpr uint32_t kTicksPerFrame = console::os::kTicksPerSecond / 5u;
constexpr uint32_t kFirstController = 5000;
constexpr float kEventSpacing = 0.1f;

tools::ScratchDisc* g_pxDisc = nullptr;

void SetUpOnce() {
    static const bool done = [] {
        g_pxDisc = new tools::ScratchDisc();
        console::disc::SetFolder(g_pxDisc->Path());
        // A sample long enough to play through every frame, looped or held.
        const std::vector<uint8_t> entry = tools::AdpcmEncoder::SoundBankEntry(
            tools::AdpcmEncoder::Tone(400.0f, 0.5f, 32000, 32000), 32000, false);
        g_pxDisc->WriteFile(kSampleFile, entry);
        fuzz::StartMessageWorld();
        Tavik_Timers::Initialise();
        Tavik_Physics_System::Initialise();
        Tavik_Random::Initialise();
        Tavik_FileAccess::Initialise();
        SetProjectSpecificChunkParser(KX_ChunkParser);
        Tavik_Chunk_Cutscene::RegisterReaders();
        SS::Initialise();
        const int32_t file = Tavik_FileAccess::Open(kSampleFile);
        if (file >= 0) {
            SS::LoadSoundFromResourceFile(file, static_cast<int32_t>(entry.size()), kSound, "sound");
            Tavik_FileAccess::Close(file);
        }
        return true;
    }();
    (void)done;
}

// The scenes the file made, at most kMaxScenes of them.
std::vector<Tavik_Cutscene*> LoadedScenes() {
    std::vector<Tavik_Cutscene*> scenes;
    Tavik_Cutscene_System::TraverseAllCutscenes(
        [](uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* user) {
            auto* const found = static_cast<std::vector<Tavik_Cutscene*>*>(user);
            if (*cutscene != nullptr) {
                found->push_back(*cutscene);
            }
            return found->size() < kMaxScenes;
        },
        &scenes);
    return scenes;
}

// A server scene starts as the level starts it: its controller (a record naming it) gets the start message.
void StartByController(const Tavik_Cutscene& scene, uint32_t guid) {
    ChunkWriter record;
    record.U32(0).String(scene.GetName().GetTextOrEmpty());
    Tavik_Chunk_Memory_Stream stream(record.Data().data(), static_cast<uint32_t>(record.Data().size()));
    new Tavik_ServerEntity_CutsceneController(guid, stream);
    Tavik_Message* const start =
        Tavik_Network::CreateMessage(Tavik_ServerEntity_CutsceneController::kMessageStart, 0, 0, nullptr);
    if (start == nullptr) {
        return;
    }
    start->m_uSource = 999;
    start->m_uDestination = guid;
    Tavik_Entity_System::DeliverMessageToServerEntity(start);
    Tavik_Network::DestroyMessage(start);
}

// ---- Seeds ----------------------------------------------------------------------------------------------

// A camera on a path of four points, looking along it or at the target, with the track flags given; the
// third point may be not a number.
void WriteCamera(ChunkWriter& writer, uint32_t trackFlags, const char* target, bool notANumber) {
    CutsceneWriter::WriteActorChunk(writer, {.kind = CutsceneWriter::kCameraActor, .trackCount = 2, .name = "eye", .target = target});
    CutsceneWriter::Track first = CutsceneWriter::PathTrack(
        "shot1", {{0.0f, -2.0f, -10.0f}, {5.0f, -2.0f, -5.0f}, {5.0f, -3.0f, 5.0f}, {0.0f, -2.0f, 10.0f}},
        {0.0f, 1.0f, 2.0f, 3.0f}, trackFlags);
    first.orientations = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.38268343f, 0.0f, 0.92387953f},
                          {0.0f, 0.70710678f, 0.0f, 0.70710678f}, {0.0f, 1.0f, 0.0f, 0.0f}};
    first.pauses = {0.5f, 0.0f, 0.0f, 0.0f};
    if (notANumber) {
        first.points[2][0] = std::numeric_limits<float>::quiet_NaN();
    }
    CutsceneWriter::WriteTrack(writer, first);
    CutsceneWriter::WriteTrack(
        writer, CutsceneWriter::PathTrack("shot2", {{10.0f, -1.0f, 0.0f}, {-10.0f, -1.0f, 0.0f}}, {3.0f, 4.0f},
                                          CutsceneWriter::kTrackKeepVertical));
}

// What a scene's file says wrongly: nothing; a camera point and an explosion's direction that are not
// numbers; or a time scale of 4e7.
enum class Damage { NONE, NOT_A_NUMBER, HUGE_TIME_SCALE };

constexpr int32_t kTimeScaleType = 1;
constexpr int32_t kLoopBackType = 5;
constexpr int32_t kExplosionType = 1002;

// An event of every kind aimed at the target, a tenth of a second apart in list order, with the loop-back
// last: fired earlier, it would turn the clock back and push the later ones past the scene's end.
std::vector<CutsceneWriter::Event> EveryKindInTurn(const std::string& target) {
    std::vector<CutsceneWriter::Event> events = CutsceneWriter::EveryEventKind(0.0f, target);
    std::stable_partition(events.begin(), events.end(),
                          [](const CutsceneWriter::Event& event) { return event.type != kLoopBackType; });
    for (size_t index = 0; index < events.size(); ++index) {
        events[index].time = kEventSpacing * static_cast<float>(index + 1);
    }
    return events;
}

// A scene of the type with a camera, a camera target, a skinned actor, a shape and an event of every
// kind; its actors and events counted in its header.
std::vector<uint8_t> Scene(const char* name, int32_t type, uint32_t trackFlags, const char* target = "",
                           Damage damage = Damage::NONE) {
    ChunkWriter writer;
    std::vector<CutsceneWriter::Event> events = EveryKindInTurn("eye");
    for (CutsceneWriter::Event& event : events) {
        if (damage == Damage::NOT_A_NUMBER && event.type == kExplosionType) {
            event.kindFields = CutsceneWriter::ExplosionFields(
                {.direction = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f}, .effect = 0x1234u});
        }
        if (damage == Damage::HUGE_TIME_SCALE && event.type == kTimeScaleType) {
            event.kindFields = tools::WordBytes({tools::FloatWord(4.0e7f)});
        }
    }
    CutsceneWriter::Cutscene scene;
    scene.name = name;
    scene.type = type;
    scene.duration = 4.0f;
    scene.animations.entries = {{0, "walk"}};
    scene.actorCount = 4;
    scene.eventCount = static_cast<int32_t>(events.size());
    CutsceneWriter::WriteCutscene(writer, scene);
    WriteCamera(writer, trackFlags, target, damage == Damage::NOT_A_NUMBER);
    CutsceneWriter::WriteActorChunk(writer, {.kind = CutsceneWriter::kCameraTargetActor, .trackCount = 1, .name = "mark"});
    CutsceneWriter::WriteTrack(writer, CutsceneWriter::PathTrack("mark", {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}},
                                                                 {0.0f, 4.0f}));
    CutsceneWriter::WriteActorChunk(writer, {.kind = CutsceneWriter::kHierarchyActor, .trackCount = 1, .name = "walker"});
    CutsceneWriter::WriteTrack(writer, CutsceneWriter::PathTrack("walk", {{-3.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 2.0f}},
                                                                 {0.0f, 4.0f}, CutsceneWriter::kTrackArcLengths));
    CutsceneWriter::WriteActorChunk(writer, {.kind = CutsceneWriter::kShapeActor, .trackCount = 1, .name = "crate"});
    CutsceneWriter::WriteTrack(writer, CutsceneWriter::PathTrack("crate", {{2.0f, 0.0f, 6.0f}}, {0.0f}));
    for (const CutsceneWriter::Event& event : events) {
        CutsceneWriter::WriteEvent(writer, event);
    }
    writer.Terminator();
    return writer.Data();
}

// A wave of two NPCs, each on a track of its own: a Zovadaz soldier, at which an event of every kind is
// aimed, and an attack dropship; the wave kinds' commands (fire, hold fire, shoot to miss, shoot to hit)
// go to both.
std::vector<uint8_t> WaveOfNpcs() {
    ChunkWriter writer;
    std::vector<CutsceneWriter::Event> events = EveryKindInTurn("soldier");
    for (int32_t type = KX_Cutscene_Event_WaveNPCFiringState::kTypeEnableFiring;
         type <= KX_Cutscene_Event_WaveNPCFiringState::kTypeShootToHit; ++type) {
        events.push_back({.type = type,
                          .time = kEventSpacing * static_cast<float>(events.size() + 1),
                          .target = "craft",
                          .kindFields = tools::WordBytes({1})});
    }
    CutsceneWriter::Cutscene scene;
    scene.name = "npcs";
    scene.type = KX_Cutscene_Wave::kCutsceneType;
    scene.serverFlag = 1;
    scene.duration = 4.0f;
    scene.skins.entries = {{0, "soldier"}};
    scene.animations.entries = {{0, "walk"}};
    scene.actorCount = 2;
    scene.eventCount = static_cast<int32_t>(events.size());
    CutsceneWriter::WriteCutscene(writer, scene);
    const struct {
        const char* name;
        KX_WAVENPC_TYPE kind;
        float height;
    } npcs[] = {{"soldier", KX_WAVENPC_ZOVADAZMAN, 0.0f}, {"craft", KX_WAVENPC_ATTACK_VIRUD, -12.0f}};
    for (const auto& npc : npcs) {
        CutsceneWriter::WriteActorChunk(
            writer, {.kind = KX_ServerCutscene_Actor_WaveNPC::kKind,
                     .trackCount = 1,
                     .name = npc.name,
                     .kindFields = CutsceneWriter::WaveNPCFields({.npcKind = static_cast<uint32_t>(npc.kind)})});
        CutsceneWriter::WriteTrack(writer, CutsceneWriter::PathTrack(npc.name, {{-3.0f, npc.height, 4.0f},
                                                                                {3.0f, npc.height, 4.0f}},
                                                                     {0.0f, 4.0f}));
    }
    for (const CutsceneWriter::Event& event : events) {
        CutsceneWriter::WriteEvent(writer, event);
    }
    writer.Terminator();
    return writer.Data();
}

// A simple vehicle's route with a target to face and an event of every kind aimed at the vehicle (its
// animation change and its engine sound, which plays the loaded sample, among them). The route's wait,
// which stops the route's clock, comes last, and the loop-back, which would push it beyond the frames,
// is left to the other seeds.
std::vector<uint8_t> VehicleRoute() {
    std::vector<CutsceneWriter::Event> events;
    CutsceneWriter::Event wait;
    for (CutsceneWriter::Event& event : EveryKindInTurn("vehicle")) {
        if (event.type == KX_Cutscene_Event_SimpleVehicle_SoundChange::kType) {
            event.kindFields = tools::WordBytes({kSound});
        }
        if (event.type == KX_Cutscene_Event_SimpleVehicleRoute_Wait::kType) {
            wait = event;
        } else if (event.type != kLoopBackType) {
            events.push_back(event);
        }
    }
    wait.time = kEventSpacing * static_cast<float>(events.size() + 1);
    events.push_back(wait);
    ChunkWriter writer;
    tools::SimpleVehicleRouteWriter::Write(
        writer, {.animations = {.entries = {{0, "walk"}}},
                 .vehicleFields = CutsceneWriter::SimpleVehicleFields({.shapes = {0x1234u}, .skins = {0}}),
                 .target = true,
                 .events = events});
    return writer.Data();
}

// One pass of the main loop's clock: the longest frame the timer counts.
void Frame() {
    console::os::AdvanceVirtualClock(kTicksPerFrame);
    Tavik_Timers::HandlePrimaryTimer();
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    return PlainResourceFiles({
        // A story scene whose camera follows its path, turned by the points' own orientations.
        Scene("story", 0, Tavik_Cutscene_Track::kFlagPointOrientation | Tavik_Cutscene_Track::kFlagBlendIntoNext),
        // The same looking at its target, keeping the path's roll, at even speed between points of their own.
        Scene("look", 0,
              Tavik_Cutscene_Track::kFlagPointRoll | Tavik_Cutscene_Track::kFlagArcLengths |
                  Tavik_Cutscene_Track::kFlagPointSpeeds,
              "mark"),
        // A wave (a server scene, started by its controller) on a closed looping path.
        Scene("wave", KX_Cutscene_Wave::kCutsceneType,
              Tavik_Cutscene_Track::kFlagLoop | Tavik_Cutscene_Track::kFlagClosed | Tavik_Cutscene_Track::kFlagKeepVertical),
        // A story scene and a wave whose camera passes a point that is not a number and whose explosion
        // points nowhere.
        Scene("story_nan", 0, 0, "", Damage::NOT_A_NUMBER),
        Scene("wave_nan", KX_Cutscene_Wave::kCutsceneType, 0, "", Damage::NOT_A_NUMBER),
        // A story scene whose time-scale event asks for game time forty million times real time.
        Scene("story_fast", 0, 0, "", Damage::HUGE_TIME_SCALE),
        // A wave whose NPCs make their entities and are commanded.
        WaveOfNpcs(),
        // A simple vehicle driven along its route, commanded by the route's events.
        VehicleRoute(),
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18) {
        return 0;
    }
    SetUpOnce();
    g_pxDisc->WriteFile(kFileName, std::vector<uint8_t>(data, data + size));
    LoadTavikFile(kFileName);

    // One listener, standing at the origin looking along +z until a scene moves it.
    Tavik_Camera::SetNumberOfCameras(1);
    Tavik_Camera::s_axCameraStorage[0].m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    Tavik_Camera::s_axCameraStorage[0].m_xOrientation = Tavik_Matrix_3x3();
    // Each input starts at normal speed with nothing owed to the ragdoll clock.
    Tavik_Timers::Reset();
    Tavik_Physics_System::Reset();
    Frame();
    SS::Update();

    const std::vector<Tavik_Cutscene*> scenes = LoadedScenes();
    uint32_t controller = kFirstController;
    for (Tavik_Cutscene* scene : scenes) {
        if (scene->IsServerCutscene()) {
            StartByController(*scene, controller++);
        } else {
            scene->Initialise();
        }
    }

    // A loop ahead, a one-shot its owner holds to the right, and a loop that goes where an actor goes.
    const Tavik_Vector_3 ahead(0.0f, 0.0f, 5.0f);
    const Tavik_Vector_3 right(3.0f, 0.0f, 0.0f);
    int32_t loop = SS::PlayLoopingSound(kSound, &ahead, 21.0f, 1.0f);
    int32_t held = SS::Create3dSound(kSound, &right, 21.0f, 1.0f);
    SS::PlaySound(held, false);
    int32_t follower = SS::PlayLoopingSound(kSound, &ahead, 21.0f, 1.0f);

    for (int frame = 0; frame < kFrames; ++frame) {
        Frame();
        // The system runs the server scenes; each other scene is run as its controller's client twin runs it.
        Tavik_Cutscene_System::Update();
        for (Tavik_Cutscene* scene : scenes) {
            if (!scene->IsServerCutscene() && scene->IsPlaying()) {
                scene->Update(-1.0f);
            }
        }
        // The first scene's actors are looked up afresh each frame: an event may have ended the scene.
        if (!scenes.empty() && scenes[0]->GetActorCount() > 0) {
            if (const Tavik_Cutscene_Actor* actor = scenes[0]->GetActor(frame % scenes[0]->GetActorCount())) {
                SS::SetSoundPosition(follower, actor->GetPosition(), SS::s_b3dSoundEQDefault);
            }
        }
        SS::Update();
        Tavik_Entity_System::Update();
        Tavik_Physics_System::Update();
    }

    SS::DestroySound(loop);
    SS::DestroySound(held);
    SS::DestroySound(follower);
    Tavik_Cutscene_System::Reset();
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Render::s_bCutsceneHasCameraControl = false;
    return 0;
}
