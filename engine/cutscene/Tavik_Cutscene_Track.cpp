#include "engine/cutscene/Tavik_Cutscene_Track.h"

#include <new>

Tavik_Cutscene_Track::~Tavik_Cutscene_Track() { Tavik_Cutscene_Track::FreePoints(); }

void Tavik_Cutscene_Track::FreePoints() {
    delete[] m_pxPoints;
    delete[] m_pxOrientations;
    delete[] m_pfPointValues;
    m_pxPoints = nullptr;
    m_pxOrientations = nullptr;
    m_pfPointValues = nullptr;
    m_uNumPoints = 0;
}

bool Tavik_Cutscene_Track::SetPoints(uint32_t count, const Tavik_Vector_3* points) {
    FreePoints();
    if (count == 0) {
        return true;
    }
    m_pxPoints = new (std::nothrow) Tavik_Vector_3[count];
    m_pxOrientations = new (std::nothrow) Tavik_Quat[count];
    m_pfPointValues = new (std::nothrow) float[count]();
    if (m_pxPoints == nullptr || m_pxOrientations == nullptr || m_pfPointValues == nullptr) {
        FreePoints();
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        m_pxPoints[index] = points[index];
    }
    m_uNumPoints = count;
    return true;
}

void Tavik_Cutscene_Track::CalculateLengths() {}
