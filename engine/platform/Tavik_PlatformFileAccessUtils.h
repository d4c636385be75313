// The disc-error screen: while the drive reports a missing, wrong or unreadable disc, the whole
// program waits behind a full-screen message in the console's language (sound, rumble and the game
// frozen) until the drive reports a good disc again.
#pragma once

#include "engine/core/Tavik_Base.h"

// The video kit's handle of a playing video.
struct BINK;

class Tavik_PlatformFileAccessUtils {
public:
    enum DISC_ERROR : int32_t {
        DISC_ERROR_NONE = 0,
        DISC_ERROR_NO_DISC = 1,
        DISC_ERROR_WRONG_DISC = 2,
        DISC_ERROR_UNREADABLE = 3,
    };

    // Checks the drive; when it reports a disc error, shows the disc-error screen until the error is
    // resolved. Returns true when the screen was shown, false when the drive was fine. Video playback
    // passes its video so that the video's sound is switched off meanwhile; everyone else passes null.
    static bool CheckDiscStatus(BINK* pxVideo);

    // The disc error a drive status stands for: fatal error and retry are an unreadable disc, then no
    // disc and wrong disc; every other status is no error.
    static int32_t GetDiscError(int32_t iDriveStatus);
};

// The game's message for a disc error, in the console's language (8-bit text for the ROM font).
const char* PlatformProject_GetDiscErrorString(int32_t iError);
