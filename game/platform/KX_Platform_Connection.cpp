// The console half of the game's log. The console build formats the line and drops it; on the host the
// line goes to the report output, which is the run's log.
#include "game/core/KX_Connection.h"


#include "console/os.h"

void KX_Connection::Platform_OutputLog(const char16_t* line) {
    char utf8[1024];
    size_t length = 0;
    for (const char16_t* character = line; *character != 0 && length + 4 < sizeof utf8; ++character) {
        const uint32_t code = *character;
        if (code < 0x80) {
            utf8[length++] = static_cast<char>(code);
        } else if (code < 0x800) {
            utf8[length++] = static_cast<char>(0xC0 | (code >> 6));
            utf8[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Surrogate halves are written as they are; the log holds no characters outside the BMP.
            utf8[length++] = static_cast<char>(0xE0 | (code >> 12));
            utf8[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8[length++] = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    utf8[length] = '\0';
    console::os::Report("%s\n", utf8);
}

bool KX_Connection::Platform_SetPlayerName(uint32_t /*playerIndex*/, char16_t* /*buffer*/, uint32_t /*capacity*/) {
    return false;
}
bool KX_Connection::Platform_PublishInternetGame() { return true; }
void KX_Connection::Platform_UnpublishInternetGame() {}
void KX_Connection::Platform_EnterState_Playing() {}
void KX_Connection::Platform_EnterState_Disconnecting() {}
