#include "engine/core/Tavik_FileAccess.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_CopySmall.h"
#include "engine/core/Tavik_Handle_List.h"

namespace {

// The file names of the open files, by handle, and the positions of the compressed ones: the bytes of
// the stream delivered since the open (the magic, then decompressed bytes). A plain file's position is
// the console half's place in the file.
Tavik_Handle_List* HandleList = nullptr;
char g_aszFilenames[Tavik_FileAccess::MAX_OPEN_FILES][Tavik_FileAccess::FILENAME_LENGTH];
uint32_t g_auStreamPosition[Tavik_FileAccess::MAX_OPEN_FILES];
bool g_abOpen[Tavik_FileAccess::MAX_OPEN_FILES];

char g_szReadStringBuffer[Tavik_FileAccess::READ_STRING_CAPACITY];
uint32_t g_uReadStringLength = 0;

constexpr uint32_t kSkipPieceSize = 1024;

bool IsValidOpenHandle(int32_t iHandle) {
    return iHandle >= 0 && iHandle < Tavik_FileAccess::MAX_OPEN_FILES && g_abOpen[iHandle];
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MagicIs(const uint8_t* pMagic, const char* pszExpected) {
    for (uint32_t i = 0; i < Tavik_FileAccess::MAGIC_SIZE; ++i) {
        if (FoldCase(static_cast<char>(pMagic[i])) != FoldCase(pszExpected[i])) {
            return false;
        }
    }
    return true;
}

// Delivers decoded (or raw) bytes for one open handle through its decoder; returns how many arrived.
uint32_t DeliverBytes(int32_t iHandle, Tavik_DecoderWrapper& xDecoder, uint8_t* pDestination, uint32_t uCount) {
    switch (xDecoder.m_eKind) {
        case Tavik_DecoderWrapper::KIND_HUFFMAN:
            return xDecoder.m_xHuffman.Decompress(pDestination, uCount);
        case Tavik_DecoderWrapper::KIND_ZLIB:
            return xDecoder.m_xZlib.Decompress(pDestination, uCount);
        default:
            break;
    }
    // Plain: the console half stops at the end of the file and says how much arrived.
    return Tavik_FileAccess::Platform_ReadUpTo(iHandle, pDestination, uCount);
}

}  // namespace

Tavik_FileAccess::BufferedBytes Tavik_FileAccess::s_axBufferedBytes[Tavik_FileAccess::MAX_OPEN_FILES];
Tavik_DecoderWrapper Tavik_FileAccess::s_axDecompressors[Tavik_FileAccess::MAX_OPEN_FILES];

void Tavik_FileAccess::Initialise() {
    if (HandleList == nullptr) {
        // Without it no file opens.
        HandleList = new (std::nothrow) Tavik_Handle_List(MAX_OPEN_FILES);
    }
    for (int32_t i = 0; i < MAX_OPEN_FILES; ++i) {
        g_abOpen[i] = false;
        g_aszFilenames[i][0] = '\0';
        g_auStreamPosition[i] = 0;
        s_axDecompressors[i].m_eKind = Tavik_DecoderWrapper::KIND_NONE;
    }
    Platform_Initialise();
}

void Tavik_FileAccess::Shutdown() {
    for (int32_t i = 0; i < MAX_OPEN_FILES; ++i) {
        if (g_abOpen[i]) {
            Close(i);
        }
    }
    Platform_Shutdown();
    delete HandleList;
    HandleList = nullptr;
}

int32_t Tavik_FileAccess::Open(const char* pszName, uint32_t /*uFlag*/) {
    if (HandleList == nullptr || pszName == nullptr || std::strlen(pszName) >= FILENAME_LENGTH) {
        return -1;
    }
    const int32_t iHandle = HandleList->GetHandle();
    if (iHandle < 0) {
        return -1;
    }
    if (!Platform_Open(iHandle, pszName)) {
        HandleList->ReleaseHandle(iHandle);
        return -1;
    }
    std::strcpy(g_aszFilenames[iHandle], pszName);
    g_auStreamPosition[iHandle] = 0;
    s_axDecompressors[iHandle].m_eKind = Tavik_DecoderWrapper::KIND_NONE;
    g_abOpen[iHandle] = true;
    return iHandle;
}

bool Tavik_FileAccess::ProcessTavikFileHeader(int32_t iHandle) {
    if (!IsValidOpenHandle(iHandle)) {
        return false;
    }
    uint8_t aucMagic[MAGIC_SIZE];
    // The kind is still none here, so the magic comes straight from the file.
    s_axDecompressors[iHandle].m_eKind = Tavik_DecoderWrapper::KIND_NONE;
    if (!ReadData(iHandle, aucMagic, MAGIC_SIZE)) {
        return false;
    }
    if (!MagicIs(aucMagic, "Tavik   ") && !MagicIs(aucMagic, "TavikZlb") && !MagicIs(aucMagic, "TavikCmp")) {
        return false;
    }
    Tavik_DecoderWrapper& xDecoder = s_axDecompressors[iHandle];
    // A compressed file's position counts its stream from the magic on.
    g_auStreamPosition[iHandle] = MAGIC_SIZE;
    uint8_t aucInnerMagic[MAGIC_SIZE];
    if (MagicIs(aucMagic, "TavikZlb")) {
        if (!xDecoder.m_xZlib.Begin(iHandle)) {
            xDecoder.m_xZlib.End();
            return false;
        }
        xDecoder.m_eKind = Tavik_DecoderWrapper::KIND_ZLIB;
        // The decompressed stream opens with 8 bytes that carry nothing.
        return ReadData(iHandle, aucInnerMagic, MAGIC_SIZE);
    }
    if (MagicIs(aucMagic, "TavikCmp")) {
        if (!xDecoder.m_xHuffman.Begin(iHandle)) {
            xDecoder.m_xHuffman.End();
            return false;
        }
        xDecoder.m_eKind = Tavik_DecoderWrapper::KIND_HUFFMAN;
        return ReadData(iHandle, aucInnerMagic, MAGIC_SIZE);
    }
    return true;
}

bool Tavik_FileAccess::ReadDataOutOfLine(int32_t iHandle, void* pDestination, uint32_t uCount) {
    if (uCount == 0 || pDestination == nullptr || !IsValidOpenHandle(iHandle)) {
        return false;
    }
    Tavik_DecoderWrapper& xDecoder = s_axDecompressors[iHandle];
    // The bytes that the zlib decoder's last inflate left over are handed over without its calls.
    if (xDecoder.m_eKind == Tavik_DecoderWrapper::KIND_ZLIB && xDecoder.m_xZlib.TakeLeftOver(pDestination, uCount)) {
        g_auStreamPosition[iHandle] += uCount;
        return true;
    }
    auto* pOut = static_cast<uint8_t*>(pDestination);
    const uint32_t uDelivered = DeliverBytes(iHandle, xDecoder, pOut, uCount);
    if (uDelivered < uCount) {
        std::memset(pOut + uDelivered, 0, uCount - uDelivered);
    }
    if (xDecoder.m_eKind != Tavik_DecoderWrapper::KIND_NONE) {
        g_auStreamPosition[iHandle] += uDelivered;
    }
    return uDelivered == uCount;
}

bool Tavik_FileAccess::SkipData(int32_t iHandle, uint32_t uCount) {
    if (!IsValidOpenHandle(iHandle)) {
        return false;
    }
    if (uCount == 0) {
        return true;
    }
    if (s_axDecompressors[iHandle].m_eKind == Tavik_DecoderWrapper::KIND_NONE) {
        // The console half rests at the end of the file when the skip passes it; its place is the position.
        return Platform_SkipUncompressedData(iHandle, uCount);
    }
    // A compressed stream can only be skipped by decoding it.
    uint8_t aucScratch[kSkipPieceSize];
    while (uCount > 0) {
        const uint32_t uPiece = uCount < kSkipPieceSize ? uCount : kSkipPieceSize;
        if (!ReadData(iHandle, aucScratch, uPiece)) {
            return false;
        }
        uCount -= uPiece;
    }
    return true;
}

const char* Tavik_FileAccess::ReadString(int32_t iHandle, uint32_t* puLength, uint32_t* puWords, bool* pbReadOk) {
    uint32_t uLength = 0;
    uint32_t uWords = 0;
    bool bReadOk = true;
    bool bFoundNul = false;
    g_szReadStringBuffer[0] = '\0';
    while (!bFoundNul) {
        uint8_t aucGroup[4];
        if (!ReadData(iHandle, aucGroup, 4)) {
            bReadOk = false;
            uLength = 0;
            break;
        }
        ++uWords;
        if (uWords == 1 && aucGroup[0] == 0x00 && aucGroup[1] == 0xFF && aucGroup[2] == 0xFF && aucGroup[3] == 0x00) {
            g_uReadStringLength = 0;
            if (puLength != nullptr) {
                *puLength = 0;
            }
            if (puWords != nullptr) {
                *puWords = 1;
            }
            if (pbReadOk != nullptr) {
                *pbReadOk = true;
            }
            return nullptr;
        }
        for (uint32_t i = 0; i < 4 && !bFoundNul; ++i) {
            if (aucGroup[i] == 0) {
                bFoundNul = true;
            } else if (uLength < READ_STRING_CAPACITY) {
                g_szReadStringBuffer[uLength++] = static_cast<char>(aucGroup[i]);
            }
            // Characters past the capacity are dropped; the groups are still read to the NUL.
        }
    }
    if (uLength >= READ_STRING_CAPACITY) {
        g_szReadStringBuffer[READ_STRING_CAPACITY - 1] = '\0';
        uLength = READ_STRING_CAPACITY;
    } else {
        g_szReadStringBuffer[uLength] = '\0';
    }
    g_uReadStringLength = uLength;
    if (puLength != nullptr) {
        *puLength = uLength;
    }
    if (puWords != nullptr) {
        *puWords = uWords;
    }
    if (pbReadOk != nullptr) {
        *pbReadOk = bReadOk;
    }
    if (!bReadOk) {
        g_szReadStringBuffer[0] = '\0';
    }
    return g_szReadStringBuffer;
}

void Tavik_FileAccess::Close(int32_t iHandle, void* /*pUnused*/) {
    if (!IsValidOpenHandle(iHandle)) {
        return;
    }
    Tavik_DecoderWrapper& xDecoder = s_axDecompressors[iHandle];
    if (xDecoder.m_eKind == Tavik_DecoderWrapper::KIND_ZLIB) {
        xDecoder.m_xZlib.End();
    } else if (xDecoder.m_eKind == Tavik_DecoderWrapper::KIND_HUFFMAN) {
        xDecoder.m_xHuffman.End();
    }
    xDecoder.m_eKind = Tavik_DecoderWrapper::KIND_NONE;
    Platform_Close(iHandle);
    g_abOpen[iHandle] = false;
    g_aszFilenames[iHandle][0] = '\0';
    g_auStreamPosition[iHandle] = 0;
    if (HandleList != nullptr) {
        HandleList->ReleaseHandle(iHandle);
    }
}

const char* Tavik_FileAccess::GetFilename(int32_t iHandle) {
    return IsValidOpenHandle(iHandle) ? g_aszFilenames[iHandle] : "";
}

uint32_t Tavik_FileAccess::GetFilePosition(int32_t iHandle) {
    if (!IsValidOpenHandle(iHandle)) {
        return 0;
    }
    return s_axDecompressors[iHandle].m_eKind == Tavik_DecoderWrapper::KIND_NONE ? Platform_GetFilePosition(iHandle)
                                                                                 : g_auStreamPosition[iHandle];
}

uint32_t Tavik_FileAccess::GetDecoderKind(int32_t iHandle) {
    return IsValidOpenHandle(iHandle) ? s_axDecompressors[iHandle].m_eKind : Tavik_DecoderWrapper::KIND_NONE;
}

bool Tavik_FileAccess::IsOpen(int32_t iHandle) { return IsValidOpenHandle(iHandle); }
