#include "game/ai/KX_AI_Location_System.h"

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
