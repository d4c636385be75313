// The console half of file access: each open file is read from the disc through its own 32 KB buffer,
// with asynchronous commands that the main thread waits out while watching the drive.
#include "engine/core/Tavik_FileAccess.h"

#include <cstring>

#include "console/disc.h"
#include "console/os.h"
#include "engine/platform/Tavik_PlatformFileAccessUtils.h"

// The console half's place in a handle's buffer (handles 0 to MAX_OPEN_FILES - 1), which the reader
// keeps so that it can serve reads inside the buffer itself: set after a disc read (both ends null
// while the handle is not open) and moved on over delivered bytes. The one way in to it.
class Tavik_PlatformFileCursor {
public:
    static const uint8_t* Next(int32_t iHandle) { return Tavik_FileAccess::s_axBufferedBytes[iHandle].m_pNext; }
    static const uint8_t* End(int32_t iHandle) { return Tavik_FileAccess::s_axBufferedBytes[iHandle].m_pEnd; }
    static void Set(int32_t iHandle, const uint8_t* pNext, const uint8_t* pEnd) {
        Tavik_FileAccess::s_axBufferedBytes[iHandle] = Tavik_FileAccess::BufferedBytes{pNext, pEnd};
    }
    static void Take(int32_t iHandle, uint32_t uCount) {
        Tavik_FileAccess::s_axBufferedBytes[iHandle].m_pNext += uCount;
    }
};

namespace {

using Cursor = Tavik_PlatformFileCursor;

constexpr uint32_t kBufferSize = 0x8000;  // every disc read is a whole buffer (or the rest of the file)
constexpr uint32_t kBufferAlignment = 32;
constexpr int32_t kDiscPriority = 2;

console::disc::FileInfo g_axFileInfo[Tavik_FileAccess::MAX_OPEN_FILES];
uint8_t* g_apcFileBuffer[Tavik_FileAccess::MAX_OPEN_FILES];
bool g_abPlatformOpen[Tavik_FileAccess::MAX_OPEN_FILES];
uint32_t g_auFileLength[Tavik_FileAccess::MAX_OPEN_FILES];          // exact length of the file
uint32_t g_auBufferStartInFile[Tavik_FileAccess::MAX_OPEN_FILES];   // file offset of the buffer's first byte
uint32_t g_auBufferPositionInFile[Tavik_FileAccess::MAX_OPEN_FILES];  // file offset where the next disc read starts
uint32_t g_auBytesToEnd[Tavik_FileAccess::MAX_OPEN_FILES];  // bytes not yet read from the disc (length rounded up to 32)
// The next byte to deliver from the buffer, and the end of the file's bytes in it, live with the
// reader (Tavik_PlatformFileCursor).

// One disc command is in flight at a time, so one result serves both handles. The completion
// callback only stores the result; the main thread polls the flag.
volatile bool s_bDVDCmdResultValid = false;
volatile int32_t s_iDVDCmdResult = 0;

void CommandDone(int32_t iResult, console::disc::FileInfo* /*pxInfo*/) {
    s_iDVDCmdResult = iResult;
    s_bDVDCmdResultValid = true;
}

// While the command is outstanding the drive is watched: a disc problem shows the disc-error screen
// until it is put right, after which the command completes.
bool WaitForCommand() {
    while (!s_bDVDCmdResultValid) {
        Tavik_PlatformFileAccessUtils::CheckDiscStatus(nullptr);
    }
    return s_iDVDCmdResult >= 0;
}

bool ReadFromDisc(int32_t iHandle, uint8_t* pDestination, uint32_t uLength, uint32_t uOffset) {
    s_bDVDCmdResultValid = false;
    if (!console::disc::ReadAsyncPrio(&g_axFileInfo[iHandle], pDestination, static_cast<int32_t>(uLength),
                                      static_cast<int32_t>(uOffset), CommandDone, kDiscPriority)) {
        return false;
    }
    return WaitForCommand();
}

bool SeekOnDisc(int32_t iHandle, uint32_t uOffset) {
    s_bDVDCmdResultValid = false;
    if (!console::disc::SeekAsyncPrio(&g_axFileInfo[iHandle], static_cast<int32_t>(uOffset), CommandDone,
                                      kDiscPriority)) {
        return false;
    }
    return WaitForCommand();
}

uint32_t PositionInBuffer(int32_t iHandle) {
    return static_cast<uint32_t>(Cursor::Next(iHandle) - g_apcFileBuffer[iHandle]);
}

uint32_t BytesInBuffer(int32_t iHandle) {
    return static_cast<uint32_t>(Cursor::End(iHandle) - Cursor::Next(iHandle));
}

// Reads the next buffer's worth at the next read position. Of what arrives, only the file's own bytes
// are offered: the last read's padding up to the drive's 32-byte unit is not the file's.
bool RefillBuffer(int32_t iHandle) {
    const uint32_t uAmount = g_auBytesToEnd[iHandle] < kBufferSize ? g_auBytesToEnd[iHandle] : kBufferSize;
    uint8_t* const pBuffer = g_apcFileBuffer[iHandle];
    // Past the last disc read the read position stands on the padding up to the drive's 32-byte unit;
    // an empty buffer there still stands at the end of the file.
    const uint32_t uStart = g_auBufferPositionInFile[iHandle];
    g_auBufferStartInFile[iHandle] = uStart < g_auFileLength[iHandle] ? uStart : g_auFileLength[iHandle];
    Cursor::Set(iHandle, pBuffer, pBuffer);
    if (uAmount == 0) {
        return true;
    }
    if (!ReadFromDisc(iHandle, pBuffer, uAmount, g_auBufferPositionInFile[iHandle])) {
        return false;
    }
    const uint32_t uLeftInFile = uStart < g_auFileLength[iHandle] ? g_auFileLength[iHandle] - uStart : 0;
    Cursor::Set(iHandle, pBuffer, pBuffer + (uAmount < uLeftInFile ? uAmount : uLeftInFile));
    g_auBufferPositionInFile[iHandle] += uAmount;
    g_auBytesToEnd[iHandle] -= uAmount;
    return true;
}

bool IsPlatformOpen(int32_t iHandle) {
    return iHandle >= 0 && iHandle < Tavik_FileAccess::MAX_OPEN_FILES && g_abPlatformOpen[iHandle];
}

uint32_t CurrentOffset(int32_t iHandle) { return g_auBufferStartInFile[iHandle] + PositionInBuffer(iHandle); }

}  // namespace

void Tavik_FileAccess::Platform_Initialise() {
    // A drive in its fatal state is the library's to report: it shows the console's own message.
    console::disc::SetAutoFatalMessaging(true);
    for (int32_t i = 0; i < MAX_OPEN_FILES; ++i) {
        if (g_apcFileBuffer[i] == nullptr) {
            g_apcFileBuffer[i] = static_cast<uint8_t*>(Tavik_Memalign(kBufferAlignment, kBufferSize));
            if (g_apcFileBuffer[i] == nullptr) {
                console::os::Panic(__FILE__, __LINE__, "Tavik_FileAccess: no memory for the disc read buffers.");
            }
        }
        g_abPlatformOpen[i] = false;
        Cursor::Set(i, nullptr, nullptr);
    }
}

void Tavik_FileAccess::Platform_Shutdown() {
    for (int32_t i = 0; i < MAX_OPEN_FILES; ++i) {
        Tavik_Free(g_apcFileBuffer[i]);
        g_apcFileBuffer[i] = nullptr;
        Cursor::Set(i, nullptr, nullptr);
    }
}

bool Tavik_FileAccess::Platform_FileExists(const char* pszName) { return console::disc::FileExists(pszName); }

uint32_t Tavik_FileAccess::Platform_GetFileSize(int32_t iHandle) {
    return IsPlatformOpen(iHandle) ? g_auFileLength[iHandle] : 0;
}

uint32_t Tavik_FileAccess::Platform_GetFilePosition(int32_t iHandle) {
    return IsPlatformOpen(iHandle) ? CurrentOffset(iHandle) : 0;
}

bool Tavik_FileAccess::Platform_Open(int32_t iHandle, const char* pszName) {
    if (iHandle < 0 || iHandle >= MAX_OPEN_FILES || g_apcFileBuffer[iHandle] == nullptr || pszName == nullptr) {
        return false;
    }
    char szDiscName[FILENAME_LENGTH];
    uint32_t i = 0;
    for (; pszName[i] != '\0' && i + 1 < FILENAME_LENGTH; ++i) {
        szDiscName[i] = pszName[i] == '\\' ? '/' : pszName[i];
    }
    szDiscName[i] = '\0';
    if (!console::disc::Open(szDiscName, &g_axFileInfo[iHandle])) {
        return false;
    }
    console::os::Report("Opening %s with handle %i\n", szDiscName, static_cast<int>(iHandle));
    g_abPlatformOpen[iHandle] = true;
    g_auFileLength[iHandle] = g_axFileInfo[iHandle].length;
    g_auBytesToEnd[iHandle] = (g_axFileInfo[iHandle].length + 31u) & ~31u;
    g_auBufferPositionInFile[iHandle] = 0;
    if (!RefillBuffer(iHandle)) {
        Platform_Close(iHandle);
        return false;
    }
    return true;
}

uint32_t Tavik_FileAccess::Platform_ReadUpTo(int32_t iHandle, void* pDestination, uint32_t uCount) {
    if (!IsPlatformOpen(iHandle) || pDestination == nullptr) {
        return 0;
    }
    auto* pOut = static_cast<uint8_t*>(pDestination);
    // The buffered bytes end where the file does, so no read delivers past the end of the file.
    uint32_t uRemaining = uCount;
    while (uRemaining > 0) {
        const uint32_t uAvailable = BytesInBuffer(iHandle);
        if (uAvailable == 0) {
            // A refill that failed after an earlier read is tried again here.
            if (g_auBytesToEnd[iHandle] == 0 || !RefillBuffer(iHandle) || BytesInBuffer(iHandle) == 0) {
                break;
            }
            continue;
        }
        const uint32_t uTake = uRemaining < uAvailable ? uRemaining : uAvailable;
        std::memcpy(pOut, Cursor::Next(iHandle), uTake);
        pOut += uTake;
        uRemaining -= uTake;
        Cursor::Take(iHandle, uTake);
        // A used-up buffer is refilled at once, so that the next byte is always in memory.
        if (BytesInBuffer(iHandle) == 0 && g_auBytesToEnd[iHandle] > 0 && !RefillBuffer(iHandle)) {
            break;
        }
    }
    // On the console the data cache is flushed over the destination here, so that the graphics and
    // sound hardware see the data; the host shares one view of memory.
    return static_cast<uint32_t>(pOut - static_cast<uint8_t*>(pDestination));
}

bool Tavik_FileAccess::Platform_ReadData(int32_t iHandle, void* pDestination, uint32_t uCount) {
    if (!IsPlatformOpen(iHandle) || pDestination == nullptr) {
        return false;
    }
    const uint32_t uDelivered = Platform_ReadUpTo(iHandle, pDestination, uCount);
    // Past the end of the file nothing is delivered: the rest of the destination is zeroed.
    if (uDelivered < uCount) {
        std::memset(static_cast<uint8_t*>(pDestination) + uDelivered, 0, uCount - uDelivered);
    }
    return uDelivered == uCount;
}

bool Tavik_FileAccess::Platform_SkipUncompressedData(int32_t iHandle, uint32_t uCount) {
    if (!IsPlatformOpen(iHandle)) {
        return false;
    }
    const uint32_t uOffset = CurrentOffset(iHandle);
    const uint32_t uLeftInFile = uOffset < g_auFileLength[iHandle] ? g_auFileLength[iHandle] - uOffset : 0;
    bool bOk = true;
    if (uCount > uLeftInFile) {
        uCount = uLeftInFile;
        bOk = false;
    }
    const uint32_t uInBuffer = BytesInBuffer(iHandle);
    if (uCount < uInBuffer) {
        Cursor::Take(iHandle, uCount);
        return bOk;
    }
    uint32_t uBeyond = uCount - uInBuffer;
    if (uBeyond >= kBufferSize) {
        // Whole buffers beyond the current one are passed over by moving the read position.
        const uint32_t uWholeBuffers = uBeyond & ~(kBufferSize - 1);
        const uint32_t uNewPosition = g_auBufferPositionInFile[iHandle] + uWholeBuffers;
        if (!SeekOnDisc(iHandle, uNewPosition)) {
            return false;
        }
        g_auBufferPositionInFile[iHandle] = uNewPosition;
        g_auBytesToEnd[iHandle] -= uWholeBuffers;
        uBeyond -= uWholeBuffers;
    }
    if (!RefillBuffer(iHandle)) {
        return false;
    }
    // The skip stays inside the file, so the landing byte lies among the bytes just read.
    Cursor::Take(iHandle, uBeyond);
    return bOk;
}

void Tavik_FileAccess::Platform_Close(int32_t iHandle) {
    if (!IsPlatformOpen(iHandle)) {
        return;
    }
    console::os::Report("Closing filehandle %i\n", static_cast<int>(iHandle));
    console::disc::Close(&g_axFileInfo[iHandle]);
    g_abPlatformOpen[iHandle] = false;
    g_auFileLength[iHandle] = 0;
    g_auBufferStartInFile[iHandle] = 0;
    Cursor::Set(iHandle, nullptr, nullptr);
}
