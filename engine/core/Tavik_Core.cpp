/*
 * Runs the program from start-up to shutdown as fixed lists of static calls, with the game's own
 * hooks placed between the engine's stages. RunProgram drives early start-up, late start-up, the
 * main loop and shutdown, while Reset is a separate list that RunProgram does not call itself. The
 * order of the lines is the contract: a system may rely only on those brought up above it.
 * TAVIK_TRACED records a name before making the call, so an outer call is listed ahead of the
 * calls inside it. The macro also discards results, so these lists have no failure path.
 */
#include "engine/core/Tavik_Core.h"

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_BuildTimeAndDate.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Debugging.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "engine/fx/Tavik_StaticCorona_System.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "engine/platform/Tavik_Wii_ROMFont.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "engine/sound/Tavik_ShapeSound_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_HashedLocalisedText.h"
#include "engine/text/Tavik_LocalisedText.h"

void Tavik_Core::RunProgram() {
    // Reported before any system is started, so Tavik_Report has to work without them. A
    // replacement stamp shows here only if it was set before RunProgram.
    Tavik_Report("Build timestamp: %s\n", Tavik_GetBuildTimeAndDate());
    TAVIK_TRACED(Tavik_Wii_ROMFont::Initialise());
    // Set ahead of EarlyInitialise, so the size is in place when the renderer and the camera
    // defaults are set up. The centre is half of each side: 640 / 2 = 320 and 480 / 2 = 240.
    // Change the four values together.
    Tavik_Viewport::Height = 480;
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::CentreX = 320.0f;
    Tavik_Viewport::CentreY = 240.0f;
    TAVIK_TRACED(Tavik_Core::EarlyInitialise());
    // The game's early hook runs between the two engine stages: files, rendering, input and fonts
    // have been initialised, but animation, sound, entities and physics have not.
    TAVIK_TRACED(Tavik_Core::Project_EarlyInitialise());
    TAVIK_TRACED(Tavik_Core::LateInitialise());
    TAVIK_TRACED(Tavik_Core::Project_LateInitialise());
    // The result decides whether to go on, so this call cannot go through TAVIK_TRACED, which
    // yields no value. The pass that returns false ends the loop at once, without a
    // Platform_MainLoopPassDone call; if the first pass does so, that function is not called at
    // all.
    while (Project_MainLoop()) {
        Platform_MainLoopPassDone();
    }
    // The game shuts down first, while the engine systems it may still use are up.
    TAVIK_TRACED(Tavik_Core::Project_Shutdown());
    TAVIK_TRACED(Tavik_Core::Shutdown());
}

void Tavik_Core::EarlyInitialise() {
    // Timers and file access come first, so that everything after them can use both. With tracing
    // on, start-up records at least 43 names: 5 from RunProgram, 16 from this list and 22 from
    // LateInitialise.
    TAVIK_TRACED(Tavik_Timers::Initialise());
    TAVIK_TRACED(Tavik_FileAccess::Initialise());
    TAVIK_TRACED(Tavik_HashedLocalisedText::Initialise());
    TAVIK_TRACED(Tavik_FMVSubtitles::Initialise());
    // The platform's own set-up follows timers, files and the two text systems, so those four must
    // not depend on it. The renderer, input and the rest come after it.
    TAVIK_TRACED(Tavik_Core::PlatformInitialise());
    TAVIK_TRACED(Tavik_Core::PlatformProject_EarlyInitialise());
    TAVIK_TRACED(Tavik_Render::Initialise());
    TAVIK_TRACED(Tavik_Camera::SetToDefaults());
    TAVIK_TRACED(Tavik_Random::Initialise());
    TAVIK_TRACED(Tavik_UserInput::Initialise());
    TAVIK_TRACED(Tavik_Environment_System::Initialise());
    TAVIK_TRACED(Tavik_Module_System::Initialise());
    TAVIK_TRACED(Tavik_Material_System::Initialise());
    TAVIK_TRACED(Tavik_Texture_Management::Initialise());
    TAVIK_TRACED(Tavik_Font_System::Initialise());
    TAVIK_TRACED(Tavik_TiledTextureManagement::Initialise());
}

void Tavik_Core::LateInitialise() {
    // The game's console half goes ahead of every engine system in this stage, so it can count
    // only on what early start-up provided.
    TAVIK_TRACED(Tavik_Core::PlatformProject_LateInitialise());
    TAVIK_TRACED(Tavik_TextureAnimation_System::Initialise());
    TAVIK_TRACED(Tavik_Animation_System::Initialise());
    TAVIK_TRACED(Tavik_GI_Solution::Initialise());
    TAVIK_TRACED(Tavik_Lighting_System::Initialise());
    TAVIK_TRACED(Tavik_Dynamics_System::Initialise());
    TAVIK_TRACED(Tavik_Debugging::Initialise());
    TAVIK_TRACED(Tavik_Sound_System::Initialise());
    TAVIK_TRACED(Tavik_AI_Navigation_System::Initialise());
    TAVIK_TRACED(Tavik_SpecialFX_System::Initialise());
    TAVIK_TRACED(Tavik_StaticCorona_System::Initialise());
    TAVIK_TRACED(Tavik_ClassifiedList_System::Initialise());
    TAVIK_TRACED(Tavik_Entity_System::Initialise());
    // Both factories register after the entity system is initialised and before the cutscene
    // system is; keep new factories in this gap.
    TAVIK_TRACED(Tavik_EngineEntity_Factory::Register());
    TAVIK_TRACED(Tavik_CutsceneEntity_Factory::Register());
    TAVIK_TRACED(Tavik_StaticMessage_System::Initialise());
    TAVIK_TRACED(Tavik_Cutscene_System::Initialise());
    TAVIK_TRACED(Tavik_Shape_System::Initialise());
    TAVIK_TRACED(Tavik_Fragment_System::Initialise());
    TAVIK_TRACED(Tavik_ShapeSound_System::Initialise());
    TAVIK_TRACED(Tavik_ModuleReverb_System::Initialise());
    TAVIK_TRACED(Tavik_Physics_System::Initialise());
}

// Not the reverse of start-up: the order below is the one the systems' dependencies on each other
// during their own shutdown allow.
void Tavik_Core::Shutdown() {
    // Render shutdown is split in two: this half runs before any other system goes, and
    // LateShutdown waits until textures, materials and fonts have been shut down.
    TAVIK_TRACED(Tavik_Render::EarlyShutdown());
    TAVIK_TRACED(Tavik_ModuleReverb_System::Shutdown());
    TAVIK_TRACED(Tavik_ShapeSound_System::Shutdown());
    TAVIK_TRACED(Tavik_HashedLocalisedText::Shutdown());
    TAVIK_TRACED(Tavik_FMVSubtitles::Shutdown());
    TAVIK_TRACED(Tavik_Fragment_System::Shutdown());
    TAVIK_TRACED(Tavik_Shape_System::Shutdown());
    // Timers were first up but go eighth here, so the 25 calls that follow must not need them.
    TAVIK_TRACED(Tavik_Timers::Shutdown());
    TAVIK_TRACED(Tavik_Cutscene_System::Shutdown());
    TAVIK_TRACED(Tavik_StaticCorona_System::Shutdown());
    // Entities go before the classified lists, the reverse of start-up, and while sound, animation
    // and dynamics are still up.
    TAVIK_TRACED(Tavik_Entity_System::Shutdown());
    TAVIK_TRACED(Tavik_ClassifiedList_System::Shutdown());
    TAVIK_TRACED(Tavik_SpecialFX_System::Shutdown());
    TAVIK_TRACED(Tavik_AI_Navigation_System::Shutdown());
    TAVIK_TRACED(Tavik_StaticMessage_System::Shutdown());
    TAVIK_TRACED(Tavik_Dynamics_System::Shutdown());
    TAVIK_TRACED(Tavik_GI_Solution::Shutdown());
    TAVIK_TRACED(Tavik_Lighting_System::Shutdown());
    TAVIK_TRACED(Tavik_Sound_System::Shutdown());
    TAVIK_TRACED(Tavik_Animation_System::Shutdown());
    TAVIK_TRACED(Tavik_TextureAnimation_System::Shutdown());
    TAVIK_TRACED(Tavik_TiledTextureManagement::Shutdown());
    TAVIK_TRACED(Tavik_Texture_Management::Shutdown());
    TAVIK_TRACED(Tavik_Material_System::Shutdown());
    TAVIK_TRACED(Tavik_UserInput::Shutdown());
    TAVIK_TRACED(Tavik_Environment_System::Shutdown());
    TAVIK_TRACED(Tavik_Module_System::Shutdown());
    TAVIK_TRACED(Tavik_Font_System::Shutdown());
    TAVIK_TRACED(Tavik_LocalisedText::Shutdown());
    // Files stay available to every shutdown above; only the late render, platform and physics
    // steps run without them.
    TAVIK_TRACED(Tavik_FileAccess::Shutdown());
    TAVIK_TRACED(Tavik_Render::LateShutdown());
    TAVIK_TRACED(Tavik_Core::PlatformShutdown());
    // Physics is last in start-up, shutdown and reset alike; here it even outlives the platform
    // layer, so its shutdown must not rely on it.
    TAVIK_TRACED(Tavik_Physics_System::Shutdown());
}

// Between levels. File access, user input, fonts, hashed localised text, the classified lists and the
// random generators keep their state.
void Tavik_Core::Reset() {
    // Nothing is shut down or initialised again here: each system listed clears itself and stays
    // up. A new system with per-level state needs a line in this list as well as in start-up and
    // shutdown.
    TAVIK_TRACED(Tavik_Render::Reset());
    TAVIK_TRACED(Tavik_Core::PlatformReset());
    // Entities are reset before the dynamics, animation, sound and shape systems.
    TAVIK_TRACED(Tavik_Entity_System::Reset());
    TAVIK_TRACED(Tavik_NetMsg_System::Reset());
    TAVIK_TRACED(Tavik_Dynamics_System::Reset());
    TAVIK_TRACED(Tavik_AI_Navigation_System::Reset());
    TAVIK_TRACED(Tavik_StaticMessage_System::Reset());
    TAVIK_TRACED(Tavik_Environment_System::Reset());
    TAVIK_TRACED(Tavik_Cutscene_System::Reset());
    TAVIK_TRACED(Tavik_Skybox::ClearSkyboxObjectList());
    TAVIK_TRACED(Tavik_Animation_System::Reset());
    TAVIK_TRACED(Tavik_Module_System::Reset());
    TAVIK_TRACED(Tavik_LocalisedText::ResetPages(0));
    TAVIK_TRACED(Tavik_StaticCorona_System::Reset());
    TAVIK_TRACED(Tavik_TextureAnimation_System::Reset());
    // Tiled textures, textures and materials go in the same order as in Shutdown, the reverse of
    // their start-up.
    TAVIK_TRACED(Tavik_TiledTextureManagement::Reset());
    TAVIK_TRACED(Tavik_Texture_Management::Reset());
    TAVIK_TRACED(Tavik_Material_System::Reset());
    TAVIK_TRACED(Tavik_Timers::Reset());
    TAVIK_TRACED(Tavik_SpecialFX_System::Reset());
    TAVIK_TRACED(Tavik_Sound_System::Reset());
    TAVIK_TRACED(Tavik_GI_Solution::Reset());
    TAVIK_TRACED(Tavik_Lighting_System::Reset());
    // From here to the end the order is that of start-up: shapes, fragments, shape sounds, module
    // reverb, physics.
    TAVIK_TRACED(Tavik_Shape_System::Reset());
    TAVIK_TRACED(Tavik_Fragment_System::Reset());
    TAVIK_TRACED(Tavik_ShapeSound_System::Reset());
    TAVIK_TRACED(Tavik_ModuleReverb_System::Reset());
    TAVIK_TRACED(Tavik_Physics_System::Reset());
}
