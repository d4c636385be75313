/*
 * Runs the HOME menu as a blocking loop inside the game. ProcessController watches for HOME and
 * calls RunMenu, which pauses the game and keeps polling input and drawing frames until the state
 * is idle again. Within those frames Render moves opening to open and closing to idle, while
 * ProcessController feeds the controllers to the menu library and turns the player's choice into
 * closing, a restart or a return to the system menu. A forbidden bit shares the state word; while
 * it is set, HOME only starts a fading ban icon. Initialise and InitialiseSound load the buffers,
 * which stay allocated until Shutdown.
 */
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"

#include "console/graphics.h"
#include "console/homemenu.h"
#include "console/os.h"
#include "console/pad.h"
#include "console/settings.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/input/Tavik_Input.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/platform/Tavik_Wii_Controller.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/sound/Tavik_Sound_System.h"

// Holds the menu phase, read through STATE_MASK, together with STATE_FORBIDDEN. Code that changes
// only the phase has to keep the remaining bits.
uint32_t Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_IDLE;
uint32_t Tavik_Wii_HomeButtonMenu::m_uBanIconMode = Tavik_Wii_HomeButtonMenu::BAN_ICON_HIDDEN;
// Tick at which the current icon phase began; it is set again at each change of phase.
uint32_t Tavik_Wii_HomeButtonMenu::m_xBanIconTime = 0;
void* Tavik_Wii_HomeButtonMenu::m_xIconTpl = nullptr;
void* Tavik_Wii_HomeButtonMenu::m_pSoundFile = nullptr;
void* Tavik_Wii_HomeButtonMenu::m_pSoundMemory = nullptr;
bool Tavik_Wii_HomeButtonMenu::s_bEnabled = true;
bool Tavik_Wii_HomeButtonMenu::s_bInitialised = false;
uint32_t Tavik_Wii_HomeButtonMenu::s_uBanIconAlpha = 0;

namespace {

// Handed to the library by address, so both records live at file scope rather than on a caller's
// stack.
console::homemenu::DataInfo m_xHbmDataInfo;
console::homemenu::ControllerData m_xHbmControllerData;

// The buffers handed to the menu library through the data-information record.
void* g_pLayoutFile = nullptr;
void* g_pSpeakerFile = nullptr;
void* g_pMessageFile = nullptr;
void* g_pConfigFile = nullptr;
void* g_pWorkMemory = nullptr;

// Whole-number division, so elapsed ticks can be turned into milliseconds without floating point.
constexpr uint32_t kTicksPerMillisecond = console::os::kTicksPerSecond / 1000u;
// With the hold time below, one showing lasts about 250 + 1000 + 250 milliseconds.
constexpr uint32_t kBanIconFadeMilliseconds = 250;
constexpr uint32_t kBanIconHoldMilliseconds = 1000;

// Where a channel without a controller points: off every edge.
constexpr float kNoControllerPosition = -2.0f;

// The ban icon's texture: the icon file's first image, usable once the file has been bound.
console::gfx::TexObj g_xBanIconTexture;
// Guards each use of the texture object: it is true only after a successful bind and is cleared
// before the icon file is freed.
bool g_bBanIconTextureBound = false;

// The ban icon is this many pixels high, and as wide on a 4:3 picture.
constexpr float kBanIconSize = 56.0f;
// The engine's vertex format of screen-space quads: 2D float position, RGBA8 colour, float texture
// coordinates.
constexpr uint8_t kScreenQuadVertexFormat = 2;

constexpr float kMenuWidthWide = 832.0f;
constexpr float kMenuWidthNormal = 608.0f;
constexpr float kMenuHeight = 446.0f;
// The host's display runs at 60 frames a second, never in the PAL format.
constexpr bool kVideoFormatIsPal = false;

// Reads a whole disc file into the second memory bank; null when it is missing or cannot be read.
void* LoadWholeFile(const char* szName, uint32_t* puSize) {
    // Set to zero before anything can fail, so a null result goes with a size of 0. A caller that
    // does not need the size passes null.
    if (puSize != nullptr) {
        *puSize = 0;
    }
    const int32_t iHandle = Tavik_FileAccess::Open(szName);
    if (iHandle < 0) {
        return nullptr;
    }
    const uint32_t uLength = Tavik_FileAccess::Platform_GetFileSize(iHandle);
    // Rounded up to whole 32-byte units, as the console's drive and caches work in them.
    const uint64_t uRounded = (static_cast<uint64_t>(uLength) + 31u) & ~static_cast<uint64_t>(31u);
    // 64-bit arithmetic keeps the rounding from wrapping for lengths near 4 GB. A file of 100
    // bytes gets a block of 128; an empty file gets none and returns null.
    void* pBuffer = nullptr;
    if (uLength != 0 && uRounded <= 0xFFFFFFFFu) {
        pBuffer = Tavik_Wii_MEM2::Allocate(static_cast<unsigned long>(uRounded), true);
    }
    // A failed read gives the block back at once, so the caller never receives a partly filled
    // buffer.
    if (pBuffer != nullptr && !Tavik_FileAccess::ReadData(iHandle, pBuffer, uLength)) {
        Tavik_Wii_MEM2::Free(pBuffer);
        pBuffer = nullptr;
    }
    // Reached on success and on failure alike, so an opened handle is closed in every case.
    Tavik_FileAccess::Close(iHandle);
    if (pBuffer != nullptr && puSize != nullptr) {
        *puSize = uLength;
    }
    // The caller owns the block and frees it through Tavik_Wii_MEM2. The reported size is the
    // file's true length, without the rounding.
    return pBuffer;
}

const char* LayoutFileName(uint8_t uLanguage) {
    switch (uLanguage) {
        case console::settings::kLanguageJapanese:
            return "HomeButton/homeBtn.arc";
        case console::settings::kLanguageGerman:
            return "HomeButton/homeBtn_GER.arc";
        case console::settings::kLanguageFrench:
            return "HomeButton/homeBtn_FRA.arc";
        case console::settings::kLanguageSpanish:
            return "HomeButton/homeBtn_SPA.arc";
        case console::settings::kLanguageItalian:
            return "HomeButton/homeBtn_ITA.arc";
        case console::settings::kLanguageDutch:
            return "HomeButton/homeBtn_NED.arc";
        // English serves both its own setting and any language value without a case here.
        default:
            return "HomeButton/homeBtn_ENG.arc";
    }
}

// Binds the loaded icon file and takes its first image; false for a file that is not a texture file
// the console can read, which then shows no icon.
bool BindBanIconTexture(void* pFile, uint32_t uSize) {
    auto* const pucFile = static_cast<uint8_t*>(pFile);
    // The order of the tests matters: the size check ensures that four bytes exist before the
    // version word is read from them.
    if (pucFile == nullptr || uSize < 4 || Tavik_BigEndian::ReadU32(pucFile) != console::gfx::kTplVersion) {
        return false;
    }
    // The file is bound first, and the image is taken only if that succeeded.
    return console::gfx::TplBind(pucFile, uSize) &&
           console::gfx::TplGetTexObj(pucFile, uSize, 0, &g_xBanIconTexture);
}

bool IsWideScreen() { return console::settings::GetAspectRatio() == console::settings::kAspect16x9; }

// Called just before leaving the game. Waiting for a retrace after the flush gives the black
// setting time to reach the display.
void BlackOut() {
    console::gfx::SetBlack(true);
    console::gfx::Flush();
    console::gfx::WaitForRetrace();
}

}  // namespace

// Loads what the library needs and fills in its record. A file that fails to load leaves a null
// pointer in the record, and the remaining fields are still set.
void Tavik_Wii_HomeButtonMenu::InitHomeButtonInfo() {
    const uint8_t uLanguage = console::settings::GetLanguage();
    uint32_t uConfigSize = 0;
    g_pLayoutFile = LoadWholeFile(LayoutFileName(uLanguage), nullptr);
    g_pSpeakerFile = LoadWholeFile("HomeButton/SpeakerSe.arc", nullptr);
    g_pMessageFile = LoadWholeFile("HomeButton/home.csv", nullptr);
    g_pConfigFile = LoadWholeFile("HomeButton/config.txt", &uConfigSize);
    g_pWorkMemory = Tavik_Wii_MEM2::Allocate(WORK_MEMORY_SIZE, true);

    m_xHbmDataInfo = console::homemenu::DataInfo{};
    m_xHbmDataInfo.layoutBuffer = g_pLayoutFile;
    m_xHbmDataInfo.speakerBuffer = g_pSpeakerFile;
    m_xHbmDataInfo.messageBuffer = g_pMessageFile;
    m_xHbmDataInfo.configBuffer = g_pConfigFile;
    m_xHbmDataInfo.workMemory = g_pWorkMemory;
    // The size is zero when the allocation failed, so the record never promises memory that is not
    // there.
    m_xHbmDataInfo.workMemorySize = g_pWorkMemory != nullptr ? WORK_MEMORY_SIZE : 0;
    m_xHbmDataInfo.soundCallback = &SoundCallback;
    m_xHbmDataInfo.backFlag = 0;
    // Values up to Dutch are passed on as they are; anything above falls back to English, in line
    // with the default of LayoutFileName.
    m_xHbmDataInfo.region = uLanguage <= console::settings::kLanguageDutch
                                 ? static_cast<int32_t>(uLanguage)
                                 : static_cast<int32_t>(console::settings::kLanguageEnglish);
    m_xHbmDataInfo.cursor = 0;
    // The true length of the config file, not the rounded size of its block.
    m_xHbmDataInfo.configBufferSize = uConfigSize;
    m_xHbmDataInfo.frameDelta = kVideoFormatIsPal ? 2.4f : 2.0f;
    // Gives 832 / 608, about 1.37, on a 16:9 display and 1.0 otherwise.
    m_xHbmDataInfo.adjustH = IsWideScreen() ? kMenuWidthWide / kMenuWidthNormal : 1.0f;
    m_xHbmDataInfo.adjustV = 1.0f;
    m_xHbmDataInfo.allocator = nullptr;
}

// InitHomeButtonInfo has to come before Create, which receives the record it fills. The buffer
// pointers are overwritten without being freed, so a second call needs a Shutdown in between.
void Tavik_Wii_HomeButtonMenu::Initialise() {
    m_xHbmControllerData = console::homemenu::ControllerData{};
    InitHomeButtonInfo();
    console::homemenu::Create(&m_xHbmDataInfo);
    console::homemenu::SetAdjustFlag(true);
    uint32_t uIconSize = 0;
    m_xIconTpl = LoadWholeFile("HomeButton/homeBtnIcon.tpl", &uIconSize);
    // The file stays loaded even when this fails; DrawBanIcon then draws nothing and Shutdown
    // still frees it.
    g_bBanIconTextureBound = BindBanIconTexture(m_xIconTpl, uIconSize);
    // Writes the whole state word, so a ban set earlier with Allow(false) is lifted as well.
    m_uState = STATE_IDLE;
    m_uBanIconMode = BAN_ICON_HIDDEN;
    s_bInitialised = true;
}

void Tavik_Wii_HomeButtonMenu::InitialiseSound() {
    m_pSoundFile = LoadWholeFile("homeButton/HomeButtonSe.arc", nullptr);
    m_pSoundMemory = Tavik_Wii_MEM2::Allocate(SOUND_MEMORY_SIZE, true);
    console::homemenu::CreateSound(m_pSoundFile, m_pSoundMemory, m_pSoundMemory != nullptr ? SOUND_MEMORY_SIZE : 0);
}

void Tavik_Wii_HomeButtonMenu::Shutdown() {
    // Cleared first, so that DrawBanIcon cannot use a texture whose file is about to be freed.
    g_bBanIconTextureBound = false;
    Tavik_Wii_MEM2::Free(m_xIconTpl);
    Tavik_Wii_MEM2::Free(m_pSoundMemory);
    Tavik_Wii_MEM2::Free(m_pSoundFile);
    m_xIconTpl = nullptr;
    m_pSoundMemory = nullptr;
    m_pSoundFile = nullptr;
    console::homemenu::Delete();
    // The library was given these buffers through Create, so they are freed only after Delete.
    // Setting each pointer to null keeps a repeated Shutdown from freeing a block twice.
    for (void** ppBuffer : {&g_pLayoutFile, &g_pSpeakerFile, &g_pMessageFile, &g_pConfigFile, &g_pWorkMemory}) {
        Tavik_Wii_MEM2::Free(*ppBuffer);
        *ppBuffer = nullptr;
    }
    s_bInitialised = false;
}

// Opening and closing count as active too, which keeps Tavik_Wii_Controller away from the pointer
// sensors during the whole run.
bool Tavik_Wii_HomeButtonMenu::IsActive() { return (m_uState & STATE_MASK) != STATE_IDLE; }

bool Tavik_Wii_HomeButtonMenu::IsAllowed() { return (m_uState & STATE_FORBIDDEN) == 0; }

void Tavik_Wii_HomeButtonMenu::Allow(bool bAllow) {
    if (bAllow) {
        // Lifting the ban hides the icon at once, without a fade-out.
        m_uState &= ~STATE_FORBIDDEN;
        m_uBanIconMode = BAN_ICON_HIDDEN;
        return;
    }
    // A menu that is already showing is closed on the spot, and the icon tells the player why.
    // Without an open menu no icon appears until HOME is pressed.
    if (IsActive()) {
        Close();
        m_uBanIconMode = BAN_ICON_FADING_IN;
        m_xBanIconTime = console::os::GetTick();
    }
    // Has to follow Close, which overwrites the whole state word and would wipe the bit out again.
    m_uState |= STATE_FORBIDDEN;
}

void Tavik_Wii_HomeButtonMenu::ProcessController() {
    if (!s_bEnabled) {
        return;
    }
    const uint32_t uState = m_uState & STATE_MASK;
    // Only a fully open menu takes input. xEntry.device still holds the result of the previous
    // pass, which is how a controller that has just appeared or gone is noticed.
    if (uState == STATE_OPEN) {
        for (int32_t iChannel = 0; iChannel < console::pad::kChannelCount; ++iChannel) {
            console::homemenu::ControllerChannel& xEntry = m_xHbmControllerData.channels[iChannel];
            uint32_t uDevice = 0;
            if (console::pad::Probe(iChannel, &uDevice) == console::pad::kResultOk) {
                // Switches the sensor on for a new controller, and again if it was found off. The
                // menu has to do this itself, because the controller's own update leaves the
                // sensors alone meanwhile.
                if (xEntry.device != console::homemenu::kDeviceRemote || !console::pad::IsPointerEnabled(iChannel)) {
                    console::pad::EnablePointer(iChannel);
                }
                const Tavik_Wii_Controller* const pxController = dynamic_cast<const Tavik_Wii_Controller*>(
                    Tavik_Input::GetController(static_cast<uint32_t>(iChannel)));
                // Without a controller object the library sees no sample, which it takes as no controller.
                xEntry.sample = pxController != nullptr ? &pxController->GetNewestSample() : nullptr;
                // A probed channel without a sample sits at the centre, 0, whereas a missing
                // controller is placed outside the screen.
                xEntry.x = xEntry.sample != nullptr ? xEntry.sample->pos.x : 0.0f;
                xEntry.y = xEntry.sample != nullptr ? xEntry.sample->pos.y : 0.0f;
                xEntry.device = console::homemenu::kDeviceRemote;
            } else {
                // The sensor is switched off once, when the controller disappears, and not on
                // every later pass.
                if (xEntry.device != console::homemenu::kDeviceNone) {
                    console::pad::DisablePointer(iChannel);
                }
                xEntry.sample = nullptr;
                xEntry.x = kNoControllerPosition;
                xEntry.y = kNoControllerPosition;
                xEntry.device = console::homemenu::kDeviceNone;
            }
        }
        switch (console::homemenu::Calc(&m_xHbmControllerData)) {
            case console::homemenu::kChoiceReturnToGame:
                // Only marks the menu as closing. The next Render calls Close, which ends the loop
                // in RunMenu.
                m_uState = (m_uState & ~STATE_MASK) | STATE_CLOSING;
                break;
            case console::homemenu::kChoiceSystemMenu:
                BlackOut();
                console::os::ReturnToMenu();
                break;
            case console::homemenu::kChoiceReset:
                BlackOut();
                console::os::Restart();
                break;
            default:
                break;
        }
        return;
    }
    // Opening and closing are left to Render, and HOME is ignored meanwhile. This also keeps a
    // pass made from inside the RunMenu loop from starting a second menu.
    if (uState != STATE_IDLE) {
        return;
    }
    for (uint32_t uChannel = 0; uChannel < Tavik_Input::MAX_CONTROLLERS; ++uChannel) {
        if (!Tavik_Input::IsDebouncedKeyPressed(uChannel, TAVIK_WII_KEY_HOME)) {
            continue;
        }
        if (!IsAllowed()) {
            // Pressing HOME again while the icon is showing does not restart its fade.
            if (m_uBanIconMode == BAN_ICON_HIDDEN) {
                m_uBanIconMode = BAN_ICON_FADING_IN;
                m_xBanIconTime = console::os::GetTick();
            }
        } else if (m_uState == STATE_IDLE) {
            // Does not return until the menu has been closed.
            RunMenu();
        }
        // The first channel with a fresh HOME press decides; later channels are not looked at in
        // this pass.
        return;
    }
}

void Tavik_Wii_HomeButtonMenu::RunMenu() {
    // Sound, rumble and timers are stopped here, and Close releases all three. Any way out of the
    // loop therefore has to go through Close.
    Tavik_Sound_System::PauseAllSystems(false);
    Tavik_Rumble_System::s_bPaused = true;
    Tavik_Timers::s_bSystemPause = true;
    console::homemenu::Init();
    // Set before the loop starts, since the loop would otherwise end at once on an idle state.
    m_uState = STATE_OPENING;
    // Nothing in the loop body writes the state directly: it ends when Render or Allow(false) has
    // called Close during one of these calls.
    while ((m_uState & STATE_MASK) != STATE_IDLE) {
        Tavik_Sound_System::Update();
        Tavik_Input::Update();
        Tavik_Rumble_System::Update();
        // The frame's end draws the menu through Render, which also steps it from opening to open and
        // from closing to idle.
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
    }
    // One more poll, so that the presses used in the menu do not reach the game as fresh ones.
    Tavik_Input::Update();
}

// Shared by the normal end in Render and by Allow(false). It drops every bit of the state word,
// the forbidden one included.
void Tavik_Wii_HomeButtonMenu::Close() {
    m_uState = STATE_IDLE;
    Tavik_Sound_System::UnpauseAllSystems();
    Tavik_Rumble_System::s_bPaused = false;
    Tavik_Timers::s_bSystemPause = false;
    // The menu library drew with states of its own: the renderer's are put back to what the game expects.
    Tavik_Render::CurrentStates.SetToDefaults();
}

void Tavik_Wii_HomeButtonMenu::Render() {
    if (!s_bEnabled) {
        return;
    }
    // The icon runs independently of the menu phase and has to come before the IsAllowed test,
    // because it is mostly needed while the menu is forbidden.
    if (m_uBanIconMode != BAN_ICON_HIDDEN) {
        const uint32_t uNow = console::os::GetTick();
        // Unsigned subtraction stays right when the tick counter wraps once between the two
        // readings.
        const uint32_t uElapsed = (uNow - m_xBanIconTime) / kTicksPerMillisecond;
        uint32_t uAlpha = 0;
        switch (m_uBanIconMode) {
            case BAN_ICON_FADING_IN:
                if (uElapsed >= kBanIconFadeMilliseconds) {
                    m_uBanIconMode = BAN_ICON_HOLDING;
                    // Each phase measures from its own start, so a late frame does not shorten the
                    // next phase.
                    m_xBanIconTime = uNow;
                    uAlpha = 255;
                } else {
                    // After 125 ms this gives 255.9 * 0.5 = 127.95, cut to 127. The factor 255.9
                    // stays below 256, so the result always fits a byte.
                    uAlpha = static_cast<uint32_t>(255.9f * static_cast<float>(uElapsed) / 250.0f);
                }
                break;
            case BAN_ICON_HOLDING:
                uAlpha = 255;
                if (uElapsed >= kBanIconHoldMilliseconds) {
                    m_uBanIconMode = BAN_ICON_FADING_OUT;
                    m_xBanIconTime = uNow;
                }
                break;
            // Fading out, the fade-in formula run on the time left: after 100 ms, 255.9 * 150 /
            // 250 is cut to 153. The last frame is drawn with alpha 0 and hides the icon.
            default:
                if (uElapsed >= kBanIconFadeMilliseconds) {
                    m_uBanIconMode = BAN_ICON_HIDDEN;
                    uAlpha = 0;
                } else {
                    uAlpha = static_cast<uint32_t>(255.9f * static_cast<float>(kBanIconFadeMilliseconds - uElapsed) /
                                                   250.0f);
                }
                break;
        }
        DrawBanIcon(uAlpha);
    }
    // While the menu is forbidden its phase does not advance. Allow has already closed a running
    // menu before setting the bit.
    if (!IsAllowed()) {
        return;
    }
    switch (m_uState & STATE_MASK) {
        case STATE_OPENING:
            // Nothing is drawn in this frame. The menu first appears in the next Render, and from
            // now on ProcessController accepts input for it.
            m_uState = (m_uState & ~STATE_MASK) | STATE_OPEN;
            break;
        case STATE_CLOSING:
            Close();
            break;
        case STATE_OPEN:
            RenderMenu();
            break;
        default:
            break;
    }
}

// The host's menu library draws nothing, so the menu's own orthographic view (832 units wide on a
// 16:9 display, 608 otherwise, 446 high) is not set up for it.
void Tavik_Wii_HomeButtonMenu::RenderMenu() {
    namespace gfx = console::gfx;
    // Done first, while the engine's own drawing state is still in place; the calls below replace
    // it.
    ClearScreen();

    // The menu library draws coloured vertices in a view of its own: the menu's width across (wider on
    // a 16:9 display), its height of 446 scaled to the 528-line picture it was laid out for, seen from
    // a camera 800 units in front.
    static const float s_fMenuWidth = IsWideScreen() ? kMenuWidthWide : kMenuWidthNormal;
    const float fScreenWidth = static_cast<float>(Tavik_GX::GetScreenWidth());
    const float fScreenHeight = static_cast<float>(Tavik_GX::GetScreenHeight());
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
    gfx::SetNumChans(1);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
    // No texture coordinates and a single stage that passes the vertex colour through, in keeping
    // with the two attributes described above.
    gfx::SetNumTexGens(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
    gfx::SetTevOp(0, gfx::TevMode::PassColour);
    gfx::SetViewport(0.0f, 0.0f, fScreenWidth, fScreenHeight, 0.0f, 1.0f);
    gfx::SetScissor(0, 0, Tavik_GX::GetScreenWidth(), Tavik_GX::GetScreenHeight());
    // On a 528-line screen this is 223; on 480 lines it becomes 223 * 1.1 = 245.3, so more units
    // fit in the height and the menu looks correspondingly smaller.
    const float fHalfHeight = kMenuHeight / 2.0f * (528.0f / fScreenHeight);
    float afProjection[4][4];
    // The view is centred on the origin: 832 units of width run from -416 to 416.
    gfx::MakeOrtho(afProjection, fHalfHeight, -fHalfHeight, -s_fMenuWidth / 2.0f, s_fMenuWidth / 2.0f, 0.0f, 500.0f);
    gfx::LoadProjection(afProjection, gfx::ProjectionType::Orthographic);
    const float afCamera[3] = {0.0f, 0.0f, 800.0f};
    const float afUp[3] = {0.0f, 1.0f, 0.0f};
    const float afTarget[3] = {0.0f, 0.0f, -100.0f};
    float afView[3][4];
    gfx::MakeLookAt(afView, afCamera, afUp, afTarget);
    gfx::LoadPositionMatrix(afView, 0);

    console::homemenu::UpdateSound();
    console::homemenu::Draw();
    // The library may have changed the vertex formats, so the engine's are set up again before its
    // next draw.
    Tavik_GX::InitVertexFormats();
    // The engine's own screen view comes back, whatever it believed was loaded.
    Tavik_GX::Set3DProjection(false, true);
}

// Covers the game's picture with an opaque, untextured black quad over the whole viewport, so only
// the menu is seen.
void Tavik_Wii_HomeButtonMenu::ClearScreen() {
    Tavik_Overlay_Quad xBlack;
    xBlack.m_uColour = 0xFF000000u;
    xBlack.m_iTextureIndex = -1;
    xBlack.m_eBlendMode = TAVIK_TRANSLUCENCY_OPAQUE;
    xBlack.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
    xBlack.Render(true);
}

void Tavik_Wii_HomeButtonMenu::DrawBanIcon(uint32_t uAlpha) {
    namespace gfx = console::gfx;
    // Recorded even when nothing can be drawn, so it shows the fade's progress without a texture
    // too.
    s_uBanIconAlpha = uAlpha;
    if (!g_bBanIconTextureBound || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;

    // The screen's own pixels, over everything drawn, without depth.
    Tavik_GX::Set3DProjection(false, false);
    // Set directly and not through the state record, so the record still holds the earlier depth
    // settings for the restore at the end.
    Tavik_GX::SetZBufferMode(false, TAVIK_ZBUFFERCMP_ALWAYS, false);

    // Texture colour; texture alpha times the vertex alpha, which carries the fade.
    gfx::LoadTexObj(&g_xBanIconTexture, 0);
    gfx::SetNumChans(1);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
    gfx::SetTevSwapModeTable(0, gfx::ColourComponent::Red, gfx::ColourComponent::Green, gfx::ColourComponent::Blue,
                             gfx::ColourComponent::Alpha);
    gfx::SetTevSwapMode(0, 0, 0);
    gfx::SetTevOp(0, gfx::TevMode::Modulate);
    if (xStates.m_eTranslucencyMode != TAVIK_TRANSLUCENCY_ALPHA_BLEND) {
        // Blending and culling go through the record, which therefore stays correct and needs no
        // restoring afterwards.
        xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    }
    if (xStates.m_eCullMode != TAVIK_CULLMODE_NONE) {
        xStates.SetCullMode(TAVIK_CULLMODE_NONE);
    }
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);

    // 56 pixels high; as wide on a 4:3 picture of square pixels, narrower where the picture is
    // stretched to 16:9.
    float fWidth = kBanIconSize * 0.75f * static_cast<float>(Tavik_GX::GetScreenWidth()) /
                   static_cast<float>(Tavik_GX::GetScreenHeight());
    if (IsWideScreen()) {
        // At 640 by 480 the width is 56 * 0.75 * 640 / 480 = 56, and a 16:9 display narrows it to
        // 42.
        fWidth *= 0.75f;
    }
    const float fCentreX = static_cast<float>(Tavik_Viewport::Width) * 0.5f;
    const float fCentreY = static_cast<float>(Tavik_Viewport::Height) * 0.5f;
    const float fLeft = fCentreX - fWidth * 0.5f;
    const float fRight = fCentreX + fWidth * 0.5f;
    const float fTop = fCentreY - kBanIconSize * 0.5f;
    const float fBottom = fCentreY + kBanIconSize * 0.5f;
    // Limited before the cast, because 256 would otherwise wrap to 0 and make the icon vanish.
    const auto ucAlpha = static_cast<uint8_t>(uAlpha > 255 ? 255 : uAlpha);
    // Four corners, clockwise from the top left. Each sends position, colour and texture
    // coordinate in the order of the description above. White leaves the texture's colour
    // unchanged, so only the alpha fades.
    gfx::Begin(gfx::Primitive::Quads, kScreenQuadVertexFormat, 4);
    gfx::Position2f(fLeft, fTop);
    gfx::Colour4u8(255, 255, 255, ucAlpha);
    gfx::TexCoord2f(0.0f, 0.0f);
    gfx::Position2f(fRight, fTop);
    gfx::Colour4u8(255, 255, 255, ucAlpha);
    gfx::TexCoord2f(1.0f, 0.0f);
    gfx::Position2f(fRight, fBottom);
    gfx::Colour4u8(255, 255, 255, ucAlpha);
    gfx::TexCoord2f(1.0f, 1.0f);
    gfx::Position2f(fLeft, fBottom);
    gfx::Colour4u8(255, 255, 255, ucAlpha);
    gfx::TexCoord2f(0.0f, 1.0f);
    gfx::End();

    // Back to what the renderer's state record says, and stage 0 no longer holds what the record
    // thought it held.
    Tavik_GX::SetZBufferMode(xStates.m_bZBufferEnabled, xStates.m_eZBufferCompareMode, xStates.m_bZBufferWriteEnabled);
    Tavik_GX::InitVertexFormats();
    // The icon's texture was loaded past the record. Marking stage 0 as empty makes the record
    // differ from the next texture the engine asks for.
    xStates.SetTextureIndex(0, -1);
}

// Gives the library the callback its record asks for; it ignores both arguments and answers 0 to
// every event.
int32_t Tavik_Wii_HomeButtonMenu::SoundCallback(int32_t /*iEvent*/, int32_t /*iNumber*/) { return 0; }
