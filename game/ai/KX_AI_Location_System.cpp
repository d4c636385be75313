#include "game/ai/KX_AI_Location_System.h"

#include <cstring>

#include <new>

#include "engine/core/Tavik_BigEndian.h"

KX_AI_EmergePoint* KX_AI_Location_System::s_pxEmergePoints = nullptr;
uint32_t KX_AI_Location_System::s_uEmergePointCapacity = 0;
uint32_t KX_AI_Location_System::s_uEmergePointsUsed = 0;
KX_AI_Coverpoint* KX_AI_Location_System::s_pxCoverpoints = nullptr;
uint32_t KX_AI_Location_System::s_uCoverpointCapacity = 0;
uint32_t KX_AI_Location_System::s_uCoverpointsUsed = 0;

namespace {
// Level data never comes near this; it keeps a damaged count from asking for gigabytes.
constexpr uint32_t kMaxLocations = 65536;
}  // namespace

int32_t KX_AI_Coverpoint::GetEmergeCount() const {
    return static_cast<int32_t>(Tavik_BigEndian::ReadU32(m_aucRecord + kEmergeCountOffset));
}

void KX_AI_Location_System::Initialise() {}

void KX_AI_Location_System::Shutdown() {
    delete[] s_pxEmergePoints;
    s_pxEmergePoints = nullptr;
    s_uEmergePointCapacity = 0;
    s_uEmergePointsUsed = 0;
    delete[] s_pxCoverpoints;
    s_pxCoverpoints = nullptr;
    s_uCoverpointCapacity = 0;
    s_uCoverpointsUsed = 0;
}

void KX_AI_Location_System::Update() {}

bool KX_AI_Location_System::SetSizeOfEmergePointArray(uint32_t capacity, uint32_t used) {
    delete[] s_pxEmergePoints;
    s_pxEmergePoints = nullptr;
    s_uEmergePointCapacity = 0;
    s_uEmergePointsUsed = 0;
    if (used > capacity || capacity > kMaxLocations) {
        return false;
    }
    if (capacity == 0) {
        return true;
    }
    s_pxEmergePoints = new (std::nothrow) KX_AI_EmergePoint[capacity];
    if (s_pxEmergePoints == nullptr) {
        return false;
    }
    s_uEmergePointCapacity = capacity;
    s_uEmergePointsUsed = used;
    return true;
}

bool KX_AI_Location_System::SetSizeOfCoverpointArray(uint32_t capacity, uint32_t used) {
    delete[] s_pxCoverpoints;
    s_pxCoverpoints = nullptr;
    s_uCoverpointCapacity = 0;
    s_uCoverpointsUsed = 0;
    if (used > capacity || capacity > kMaxLocations) {
        return false;
    }
    if (capacity == 0) {
        return true;
    }
    s_pxCoverpoints = new (std::nothrow) KX_AI_Coverpoint[capacity];
    if (s_pxCoverpoints == nullptr) {
        return false;
    }
    s_uCoverpointCapacity = capacity;
    s_uCoverpointsUsed = used;
    return true;
}

namespace {
float FloatAt(const uint8_t* bytes) {
    const uint32_t word = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                          (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}
void PutFloat(uint8_t* bytes, float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(word));
    bytes[0] = static_cast<uint8_t>(word >> 24);
    bytes[1] = static_cast<uint8_t>(word >> 16);
    bytes[2] = static_cast<uint8_t>(word >> 8);
    bytes[3] = static_cast<uint8_t>(word);
}
}  // namespace

Tavik_Vector_3 KX_AI_Coverpoint::GetPosition() const {
    const uint8_t* const bytes = m_aucRecord + kPositionOffset;
    return {FloatAt(bytes), FloatAt(bytes + 4), FloatAt(bytes + 8)};
}

void KX_AI_Coverpoint::SetPosition(const Tavik_Vector_3& position) {
    uint8_t* const bytes = m_aucRecord + kPositionOffset;
    PutFloat(bytes, position.x);
    PutFloat(bytes + 4, position.y);
    PutFloat(bytes + 8, position.z);
}

KX_AI_Coverpoint* KX_AI_Location_System::GetCoverpointByIndex(int32_t index) {
    if (index < 0 || s_pxCoverpoints == nullptr || static_cast<uint32_t>(index) >= s_uCoverpointCapacity) {
        return nullptr;
    }
    return &s_pxCoverpoints[index];
}
