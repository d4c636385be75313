/*
 * Moves a point and an orientation along a path of curved or straight sections, looked up by time
 * or by distance. SetPoints builds the point arrays, and CalculateLengths must follow once points,
 * times, pauses and flags are in place, since distance lookups, arc-length evening and point
 * speeds read what it fills in. A query first finds a section and a lerp within it, then evaluates
 * position, direction or orientation there. Time lookups give a paced lerp, a share of the
 * section's distance, which the arc-length table may turn into a curve parameter. In the gap
 * before a following track, the time queries can blend towards it.
 */
#include "engine/cutscene/Tavik_Cutscene_Track.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_ResourceAllocator.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Above this cosine two orientations are close enough to blend linearly.
constexpr float kSlerpLimit = 0.99945068359375f;
// Distance along the path from the wanted place to the sample on either side of it when
// DirectionNear estimates a heading.
constexpr float kDirectionProbe = 0.1f;

// The trailing parentheses value-initialise the elements, so float and flag arrays start at zero.
// A count of zero or less and a failed allocation both give null, so callers test the pointer
// rather than catch an exception.
template <typename T>
T* MakeArray(int32_t count) {
    return count > 0 ? new (std::nothrow) T[static_cast<uint32_t>(count)]() : nullptr;
}

// A value that is not a number passes through unchanged, because both comparisons fail.
float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

// Catmull-Rom curve from four[1] at u = 0 to four[2] at u = 1. The outer points only shape the
// tangents: half of p2 - p0 at the start and half of p3 - p1 at the end. Neighbouring sections
// share those points and so join without a kink.
void SmoothTrackPosition(const Tavik_Vector_3* four, float u, Tavik_Vector_3* out) {
    const Tavik_Vector_3& p0 = four[0];
    const Tavik_Vector_3& p1 = four[1];
    const Tavik_Vector_3& p2 = four[2];
    const Tavik_Vector_3& p3 = four[3];
    const float u2 = u * u;
    const float u3 = u2 * u;
    *out = p1 + ((p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
                    0.5f;
}

Tavik_Cutscene_Track::~Tavik_Cutscene_Track() {
    // FreePoints does not choose a resource itself, so its callers bracket it. The push and the
    // pop must stay paired on every path.
    Tavik_ResourceAllocator::PushResource(4);
    Tavik_Cutscene_Track::FreePoints();
    Tavik_ResourceAllocator::PopResource();
}

// Releases the arrays and returns the track to its empty state. It also serves half-built tracks,
// as delete[] accepts null. Pointers and counts are reset together because the getters decide from
// the counts whether the arrays may be read.
void Tavik_Cutscene_Track::FreePoints() {
    delete[] m_pxPoints;
    delete[] m_pfTimes;
    delete[] m_pfPauses;
    delete[] m_puPointFlags;
    delete[] m_pfSpeeds;
    delete[] m_pfDistances;
    delete[] m_pxOrientations;
    delete[] m_pfArcTable;
    m_pxPoints = nullptr;
    m_pfTimes = nullptr;
    m_pfPauses = nullptr;
    m_puPointFlags = nullptr;
    m_pfSpeeds = nullptr;
    m_pfDistances = nullptr;
    m_pxOrientations = nullptr;
    m_pfArcTable = nullptr;
    m_iStoredPointCount = 0;
    m_iSectionCount = 0;
    m_fTotalLength = 0.0f;
    // With both flags down, the searches fall back to plain scans until CalculateLengths has
    // looked at the new data.
    m_bTimesAscend = false;
    m_bDistancesAscend = false;
}

// Replaces the whole path and drops times, pauses, flags, orientations and lengths with it. The
// old arrays go before the new points are copied, so the input must not point into this track's
// own storage. A count of 0 leaves an empty track and still returns true.
bool Tavik_Cutscene_Track::SetPoints(uint32_t count, const Tavik_Vector_3* points) {
    Tavik_ResourceAllocator::PushResource(4);
    FreePoints();
    bool made = true;
    if (count > 0) {
        const int32_t userPoints = static_cast<int32_t>(count);
        // Two or more points get an extra control point at each end, so 4 user points are stored
        // as 6. A single point has no section and needs none.
        const int32_t stored = count == 1 ? 1 : userPoints + 2;
        m_pxPoints = MakeArray<Tavik_Vector_3>(stored);
        m_pfTimes = MakeArray<float>(userPoints);
        m_puPointFlags = MakeArray<uint32_t>(userPoints);
        m_pxOrientations = MakeArray<Tavik_Quat>(userPoints);
        made = m_pxPoints != nullptr && m_pfTimes != nullptr && m_puPointFlags != nullptr && m_pxOrientations != nullptr;
        if (made) {
            const int32_t first = count == 1 ? 0 : 1;
            for (int32_t index = 0; index < userPoints; ++index) {
                m_pxPoints[first + index] = points[index];
                // Default times are 0, 1, 2 and so on, one unit per section, until real ones are
                // set.
                m_pfTimes[index] = static_cast<float>(index);
            }
            // The counts are set only once all four arrays exist, and SetControlPoints needs the
            // stored count to find the ends.
            m_iStoredPointCount = stored;
            m_iSectionCount = userPoints - 1;
            SetControlPoints();
        } else {
            // Some of the arrays may have been made before one failed, so they are released and
            // the track stays empty.
            FreePoints();
        }
    }
    Tavik_ResourceAllocator::PopResource();
    return made;
}

// Pauses are optional and made on demand, one per user point and starting at zero. Calling again
// keeps the existing values and returns true. A track without points returns false.
bool Tavik_Cutscene_Track::AllocatePauses() {
    const int32_t points = GetNumberOfPoints();
    if (m_pfPauses != nullptr || points <= 0) {
        return m_pfPauses != nullptr;
    }
    Tavik_ResourceAllocator::PushResource(4);
    m_pfPauses = MakeArray<float>(points);
    Tavik_ResourceAllocator::PopResource();
    return m_pfPauses != nullptr;
}

// Fills the two extra points that the curve needs beyond the first and last user points. They are
// derived from the user points, so they must be refreshed when those move, which CalculateLengths
// does.
void Tavik_Cutscene_Track::SetControlPoints() {
    const int32_t points = m_iStoredPointCount - 2;
    if (points < 2) {
        return;
    }
    Tavik_Vector_3* const p = m_pxPoints;
    // User points occupy p[1] to p[points]. For a closed path A, B, C, A the extra points become C
    // in front and B behind, which gives both sides of the seam the same tangent. With two points
    // there is no other neighbour to borrow, so the open rule applies.
    if ((m_uTrackFlags & kFlagClosed) != 0 && points >= 3) {
        // A closed path repeats its first point as its last: the neighbours come from the other end.
        p[0] = p[points - 1];
        p[points + 1] = p[2];
    } else {
        // An open end is extended by mirroring: user points at 0 and 10 get extra points at -10
        // and 20, so the curve leaves and arrives in line with the end section.
        p[0] = p[1] * 2.0f - p[2];
        p[points + 1] = p[points] * 2.0f - p[points - 1];
    }
}

int32_t Tavik_Cutscene_Track::GetNumberOfPoints() const {
    // Stored counts of 0 and 1 have no extra points to take off.
    return m_iStoredPointCount <= 1 ? m_iStoredPointCount : m_iStoredPointCount - 2;
}

const Tavik_Vector_3* Tavik_Cutscene_Track::GetPoints() const {
    // Skips the leading control point, so that index 0 is the first user point in either layout.
    return m_iStoredPointCount <= 1 ? m_pxPoints : m_pxPoints + 1;
}

// The flag on a point describes the section that starts there. Indices out of range read as not
// straight, so callers need not check them.
bool Tavik_Cutscene_Track::IsStraight(int32_t point) const {
    return point >= 0 && point < GetNumberOfPoints() && (m_puPointFlags[point] & kPointStraight) != 0;
}

float Tavik_Cutscene_Track::GetStartTime() const { return GetNumberOfPoints() > 0 ? m_pfTimes[0] : 0.0f; }

float Tavik_Cutscene_Track::GetEndTime() const {
    const int32_t points = GetNumberOfPoints();
    // The pause at the last point counts as part of the track, so the end may lie after the last
    // point's time.
    return points > 0 ? m_pfTimes[points - 1] + PauseAt(points - 1) : 0.0f;
}

// Evaluates one section at a curve parameter, not at a share of its length. The section is clamped
// into range but lerp is not, so callers keep it within 0 to 1. Without sections the result is the
// single point, or a default vector when there are no points.
void Tavik_Cutscene_Track::GetPosition(int32_t section, float lerp, Tavik_Vector_3* out) const {
    if (m_iSectionCount <= 0) {
        *out = GetNumberOfPoints() > 0 ? m_pxPoints[0] : Tavik_Vector_3();
        return;
    }
    section = section < 0 ? 0 : (section >= m_iSectionCount ? m_iSectionCount - 1 : section);
    // The section's four points and the flags of its start and its neighbours (every one a user point).
    const Tavik_Vector_3* const p = m_pxPoints + section;
    // The flags have no leading extra entry, so flags[0] belongs to p[1], the start of the
    // section. Index -1 or 1 is a neighbour's flag, which is why the section is tested against
    // both ends before reading it.
    const uint32_t* const flags = m_puPointFlags + section;
    if ((flags[0] & kPointStraight) != 0) {
        *out = p[1] * (1.0f - lerp) + p[2] * lerp;
        return;
    }
    const bool straightBefore = section > 0 && (flags[-1] & kPointStraight) != 0;
    const bool straightAfter = section < m_iSectionCount - 1 && (flags[1] & kPointStraight) != 0;
    if (!straightBefore && !straightAfter) {
        SmoothTrackPosition(p, lerp, out);
        return;
    }
    // A curve leaves and enters a neighbouring straight section along it.
    Tavik_Vector_3 four[4] = {p[0], p[1], p[2], p[3]};
    if (straightBefore) {
        // Replacing the outer point turns the start tangent into half of p1 - p0, the direction of
        // the straight section. With p0 (0,0), p1 (10,0) and p2 (10,10), four[0] becomes (0,10)
        // and the tangent (5,0).
        four[0] = p[0] + p[2] - p[1];
    }
    if (straightAfter) {
        // The mirror case at the far end: the end tangent becomes half of p3 - p2.
        four[3] = p[1] + p[3] - p[2];
    }
    SmoothTrackPosition(four, lerp, out);
}

// Measures the sections and fills the running distances, plus the arc-length table and point
// speeds if the track's flags ask for them. It must run again after points, times, pauses or those
// flags change. The arrays are kept between runs, as their sizes depend only on the point count
// and SetPoints frees them.
void Tavik_Cutscene_Track::CalculateLengths() {
    if (m_iSectionCount <= 0) {
        return;
    }
    if (m_iStoredPointCount >= 4) {
        SetControlPoints();
    }
    Tavik_ResourceAllocator::PushResource(4);
    if (m_pfDistances == nullptr) {
        m_pfDistances = MakeArray<float>(m_iSectionCount + 1);
    }
    if (m_pfArcTable == nullptr && (m_uTrackFlags & kFlagArcLengths) != 0) {
        // Neighbouring sections share their boundary entry, so one extra entry at the end closes
        // the last section.
        m_pfArcTable = MakeArray<float>(kSamplesPerSection * m_iSectionCount + 1);
    }
    if (m_pfSpeeds == nullptr && (m_uTrackFlags & kFlagPointSpeeds) != 0) {
        m_pfSpeeds = MakeArray<float>(m_iSectionCount + 1);
    }
    Tavik_ResourceAllocator::PopResource();
    // Distances are required for the rest. A missing table or speed array only switches its own
    // feature off, as the lookups test those pointers.
    if (m_pfDistances == nullptr) {
        return;
    }
    m_pfDistances[0] = 0.0f;
    float total = 0.0f;
    for (int32_t section = 0; section < m_iSectionCount; ++section) {
        // Entry k of a section holds the distance from the start of the track at curve parameter k
        // / kSamplesPerSection.
        float* const table = m_pfArcTable != nullptr ? m_pfArcTable + kSamplesPerSection * section : nullptr;
        float length = 0.0f;
        if (IsStraight(section)) {
            length = (m_pxPoints[section + 2] - m_pxPoints[section + 1]).Length();
            for (int32_t k = 0; table != nullptr && k < kSamplesPerSection; ++k) {
                // On a straight section, distance grows evenly with the parameter, so the entries
                // can be computed without sampling.
                table[k] = total + length * static_cast<float>(k) / kSamplesPerSection;
            }
        } else {
            Tavik_Vector_3 previous;
            GetPosition(section, 0.0f, &previous);
            for (int32_t k = 0; k < kSamplesPerSection; ++k) {
                if (table != nullptr) {
                    // Stored before the next step is added, so entry 0 equals the distance at
                    // which the section starts.
                    table[k] = total + length;
                }
                Tavik_Vector_3 sample;
                GetPosition(section, static_cast<float>(k + 1) / kSamplesPerSection, &sample);
                // The length is the sum of straight steps between samples, so it is an
                // approximation that cuts the bends slightly short.
                length += (sample - previous).Length();
                previous = sample;
            }
        }
        total += length;
        m_pfDistances[section + 1] = total;
    }
    if (m_pfArcTable != nullptr) {
        // The loop writes only the start of each step, so the final boundary entry is filled here.
        m_pfArcTable[kSamplesPerSection * m_iSectionCount] = total;
    }
    m_fTotalLength = total;
    NoteSearchOrder();

    if (m_pfSpeeds != nullptr && (m_uTrackFlags & kFlagPointSpeeds) != 0) {
        const int32_t last = m_iSectionCount;
        // A first estimate takes the distance between the two neighbours over the time between
        // them, one-sided at the ends. With distances 0, 10, 30 at times 0, 1, 2 and no pauses,
        // the speeds are 10, 15 and 20. A stopped point is held at 0.
        for (int32_t j = 0; j <= last; ++j) {
            if ((m_puPointFlags[j] & kPointStopped) != 0) {
                m_pfSpeeds[j] = 0.0f;
                continue;
            }
            const int32_t p = j > 0 ? j - 1 : 0;
            const int32_t q = j < last ? j + 1 : last;
            const float dt = m_pfTimes[q] - m_pfTimes[p] - PauseAt(p);
            m_pfSpeeds[j] = dt != 0.0f ? (m_pfDistances[q] - m_pfDistances[p]) / dt : 0.0f;
        }
        // Second pass, smoothing in place, so point j sees the already smoothed speed of j - 1.
        // Steady acceleration over a section needs an end speed of twice the average minus the
        // other end's speed. In the example, point 0 averages 10 with 2 * 10 - 15 = 5 and gets
        // 7.5.
        for (int32_t j = 0; j <= last; ++j) {
            if ((m_puPointFlags[j] & kPointStopped) != 0) {
                continue;
            }
            float a = m_pfSpeeds[j];
            float b = m_pfSpeeds[j];
            if (j > 0) {
                const float dt = m_pfTimes[j] - m_pfTimes[j - 1] - PauseAt(j - 1);
                if (dt != 0.0f) {
                    // The floor of zero keeps a fast neighbour from demanding that the path run
                    // backwards.
                    a = std::fmax(0.0f, 2.0f * (m_pfDistances[j] - m_pfDistances[j - 1]) / dt - m_pfSpeeds[j - 1]);
                }
            }
            if (j < last) {
                const float dt = m_pfTimes[j + 1] - m_pfTimes[j] - PauseAt(j);
                if (dt != 0.0f) {
                    b = std::fmax(0.0f, 2.0f * (m_pfDistances[j + 1] - m_pfDistances[j]) / dt - m_pfSpeeds[j + 1]);
                }
            }
            m_pfSpeeds[j] = (a + b) * 0.5f;
        }
        if ((m_uTrackFlags & kFlagLoop) != 0 && (m_uTrackFlags & kFlagClosed) != 0) {
            // On a closed loop the first and last points are the same place, so they need one
            // speed or the motion would jump at the seam. A stop on either side wins over the
            // average.
            if (m_pfSpeeds[0] == 0.0f || m_pfSpeeds[last] == 0.0f) {
                m_pfSpeeds[0] = m_pfSpeeds[last] = 0.0f;
            } else {
                m_pfSpeeds[0] = m_pfSpeeds[last] = (m_pfSpeeds[0] + m_pfSpeeds[last]) * 0.5f;
            }
        }
    }
}

// Decides whether the searches may halve. A single time out of order or not a number rules it out
// for times, because a halving search needs sorted values.
void Tavik_Cutscene_Track::NoteSearchOrder() {
    m_bTimesAscend = true;
    for (int32_t point = 0; point <= m_iSectionCount && m_bTimesAscend; ++point) {
        m_bTimesAscend = !std::isnan(m_pfTimes[point]) && (point == 0 || m_pfTimes[point - 1] <= m_pfTimes[point]);
    }
    // Lengths are never negative, so the running sums ascend unless one of them was not a number (which
    // makes every later sum one).
    m_bDistancesAscend = !std::isnan(m_fTotalLength);
}

// Maps a time onto the track's own span. Times that are not finite or lie before the start give
// the start, even on a looping track.
float Tavik_Cutscene_Track::ConvertTimeToBeInRange(float time) const {
    const float start = GetStartTime();
    const float end = GetEndTime();
    if (!std::isfinite(time) || time < start) {
        return start;
    }
    if (time > end) {
        // A looping track keeps the fraction of a turn: with a span of 0 to 10, time 23 is 2.3
        // turns and becomes 3. A time exactly at the end stays there rather than wrapping. The
        // test for a positive span avoids dividing by zero, and the clamp absorbs rounding.
        if ((m_uTrackFlags & kFlagLoop) != 0 && end > start) {
            const float turns = (time - start) / (end - start);
            return Clamp(start + (end - start) * (turns - std::trunc(turns)), start, end);
        }
        return end;
    }
    return time;
}

// Finds the first section whose end time is at or after the given time. With times 0, 1, 2 a time
// of 1 gives section 0, so it reads as arriving at the point rather than leaving it. Later times
// give the last section.
int32_t Tavik_Cutscene_Track::FindSectionByTime(float time) const {
    if (m_bTimesAscend) {
        const float* const ends = m_pfTimes + 1;
        const int32_t section = static_cast<int32_t>(std::lower_bound(ends, ends + m_iSectionCount, time) - ends);
        return section < m_iSectionCount ? section : m_iSectionCount - 1;
    }
    // The scan gives the same first match without relying on the order of the times.
    for (int32_t section = 0; section < m_iSectionCount; ++section) {
        if (m_pfTimes[section + 1] >= time) {
            return section;
        }
    }
    return m_iSectionCount > 0 ? m_iSectionCount - 1 : 0;
}

// Needs at least one section and filled distances. A near outside the section range, such as the
// -1 passed by callers without a hint, selects the full search.
int32_t Tavik_Cutscene_Track::FindSectionByDistance(float distance, int32_t near) const {
    if (m_bDistancesAscend && near >= 0 && near < m_iSectionCount) {
        // Stepped from a section near the distance to the first whose end is at or after it: what the
        // halving would find, as the distances ascend.
        int32_t section = near;
        while (section > 0 && m_pfDistances[section] >= distance) {
            --section;
        }
        while (section < m_iSectionCount - 1 && m_pfDistances[section + 1] < distance) {
            ++section;
        }
        return section;
    }
    if (m_bDistancesAscend) {
        const float* const ends = m_pfDistances + 1;
        const int32_t section = static_cast<int32_t>(std::lower_bound(ends, ends + m_iSectionCount, distance) - ends);
        return section < m_iSectionCount ? section : m_iSectionCount - 1;
    }
    for (int32_t section = 0; section < m_iSectionCount; ++section) {
        if (m_pfDistances[section + 1] >= distance) {
            return section;
        }
    }
    return m_iSectionCount - 1;
}

// Turns a share of the section's length into the curve parameter that reaches it. It finds the
// table step containing the wanted distance and interpolates inside it: halfway between entries 2
// and 3 gives 2.5 / kSamplesPerSection. The table and the distances must both exist.
float Tavik_Cutscene_Track::ArcLengthLerp(int32_t section, float lerp) const {
    const float* const table = m_pfArcTable + kSamplesPerSection * section;
    const float wanted = m_pfDistances[section] + lerp * (m_pfDistances[section + 1] - m_pfDistances[section]);
    int32_t k = 0;
    while (k < kSamplesPerSection - 1 && table[k + 1] < wanted) {
        ++k;
    }
    float result = static_cast<float>(k) / kSamplesPerSection;
    const float into = wanted - table[k];
    const float span = table[k + 1] - table[k];
    // Samples that coincide give a zero span, which must not be divided by. The parameter then
    // stays at the start of the step.
    if (into > 0.0f && span > 0.0f) {
        result += into / span / kSamplesPerSection;
    }
    return result < 1.0f ? result : 1.0f;
}

void Tavik_Cutscene_Track::GetLerpAndSectionFromTime(float time, float& lerp, int32_t& section,
                                                     uint32_t ignoreFlags) const {
    // Lets a caller switch off pacing or evening for one lookup without touching the track's own
    // flags.
    const uint32_t flags = m_uTrackFlags & ~ignoreFlags;
    PacedLerpAndSectionFromTime(time, lerp, section, flags);
    lerp = EvenedLerp(section, lerp, flags);
}

// Finds the section and how far through it the track should be, taking pauses and point speeds
// into account but not the shape of the curve. EvenedLerp is the separate second step, so callers
// needing a distance can stop here.
void Tavik_Cutscene_Track::PacedLerpAndSectionFromTime(float time, float& lerp, int32_t& section,
                                                       uint32_t flags) const {
    lerp = 0.0f;
    section = 0;
    if (m_iSectionCount <= 0) {
        return;
    }
    const int32_t points = GetNumberOfPoints();
    // The range may include a pause after the last point, but no section covers it. Clamping to
    // the last point's time holds the track there.
    time = Clamp(ConvertTimeToBeInRange(time), m_pfTimes[0], m_pfTimes[points - 1]);
    section = FindSectionByTime(time);
    // The pause is spent at the start of the section, and movement fills what is left. With points
    // at times 0 and 4 and a pause of 1 at the first, time 2.5 is halfway through the remaining 3,
    // so lerp is 0.5. During the pause it stays 0.
    const float start = m_pfTimes[section] + PauseAt(section);
    const float duration = m_pfTimes[section + 1] - start;
    lerp = duration > 0.0f && time > start ? (time - start) / duration : 0.0f;
    lerp = lerp < 1.0f ? lerp : 1.0f;
    const float distance = m_pfDistances != nullptr ? m_pfDistances[section + 1] - m_pfDistances[section] : 0.0f;
    if ((flags & kFlagPointSpeeds) != 0 && m_pfSpeeds != nullptr && duration > 0.0f && distance > 0.0f) {
        // Multiplying by the duration turns the speeds into distance per unit of u. The cubic then
        // starts at 0, ends at the section's distance and has these slopes at its ends. For
        // distance 10, duration 2 and speeds 0 and 10, u = 0.5 gives 2.5 / 10 = 0.25. High end
        // speeds can make it overshoot, hence the clamp.
        const float a = m_pfSpeeds[section] * duration;
        const float b = m_pfSpeeds[section + 1] * duration;
        const float u = lerp;
        lerp = Clamp((a * u + (3.0f * distance - 2.0f * a - b) * u * u + (a + b - 2.0f * distance) * u * u * u) / distance,
                     0.0f, 1.0f);
    }
}

// Straight sections are left alone because their parameter is already proportional to length.
// Without the table or its flag, the paced lerp is used directly as the curve parameter.
float Tavik_Cutscene_Track::EvenedLerp(int32_t section, float lerp, uint32_t flags) const {
    if (m_iSectionCount > 0 && (flags & kFlagArcLengths) != 0 && m_pfArcTable != nullptr && !IsStraight(section)) {
        return ArcLengthLerp(section, lerp);
    }
    return lerp;
}

void Tavik_Cutscene_Track::GetLerpAndSectionFromDistance(float distance, float& lerp, int32_t& section) const {
    LerpAndSectionNear(distance, -1, lerp, section);
}

void Tavik_Cutscene_Track::LerpAndSectionNear(float distance, int32_t near, float& lerp, int32_t& section) const {
    lerp = 0.0f;
    section = 0;
    if (m_iSectionCount <= 0 || m_pfDistances == nullptr) {
        return;
    }
    // Distances beyond either end stop at that end and do not wrap, even on a closed path. One
    // that is not finite counts as 0.
    distance = std::isfinite(distance) ? Clamp(distance, 0.0f, m_fTotalLength) : 0.0f;
    section = FindSectionByDistance(distance, near);
    const float length = m_pfDistances[section + 1] - m_pfDistances[section];
    const float into = distance - m_pfDistances[section];
    // A section of zero length gives lerp 0 instead of a division by zero.
    lerp = length > 0.0f && into > 0.0f ? into / length : 0.0f;
    lerp = EvenedLerp(section, lerp, m_uTrackFlags);
}

void Tavik_Cutscene_Track::GetPositionFromDistance(float distance, Tavik_Vector_3* out) const {
    PositionNear(distance, -1, out);
}

void Tavik_Cutscene_Track::PositionNear(float distance, int32_t near, Tavik_Vector_3* out) const {
    if (m_iSectionCount <= 0) {
        GetPosition(0, 0.0f, out);
        return;
    }
    float lerp = 0.0f;
    int32_t section = 0;
    LerpAndSectionNear(distance, near, lerp, section);
    GetPosition(section, lerp, out);
}

// Share of the next track to mix in during the gap between this end and its start. With an end of
// 10 and a next start of 14, time 11 gives 0.25. From the next start onwards it is 1.
float Tavik_Cutscene_Track::BlendWeight(float time, const Tavik_Cutscene_Track* next) const {
    if ((m_uTrackFlags & kFlagBlendIntoNext) == 0 || next == nullptr || GetNumberOfPoints() <= 0) {
        return 0.0f;
    }
    const float end = GetEndTime();
    const float nextStart = next->GetStartTime();
    // Written as negated comparisons so that a time that is not a number also gives 0. Without a
    // gap there is nothing to blend across.
    if (!(time > end) || !(nextStart > end)) {
        return 0.0f;
    }
    const float weight = (time - end) / (nextStart - end);
    return weight < 1.0f ? weight : 1.0f;
}

void Tavik_Cutscene_Track::GetPositionFromTime(float time, Tavik_Vector_3* out, const Tavik_Cutscene_Track* next) const {
    if (m_iSectionCount <= 0) {
        GetPosition(0, 0.0f, out);
    } else {
        // The lookup brings the time into the track's range itself.
        float lerp = 0.0f;
        int32_t section = 0;
        GetLerpAndSectionFromTime(time, lerp, section, 0);
        GetPosition(section, lerp, out);
    }
    const float weight = BlendWeight(time, next);
    if (weight > 0.0f) {
        Tavik_Vector_3 nextPosition;
        // Before its own start the next track answers with its starting position, so the gap
        // blends towards a fixed place. Passing null stops it from blending on into a track of its
        // own.
        next->GetPositionFromTime(time, &nextPosition, nullptr);
        *out += (nextPosition - *out) * weight;
    }
}

void Tavik_Cutscene_Track::GetDirectionFromDistance(float distance, Tavik_Vector_3* out) const {
    DirectionNear(distance, -1, out);
}

// Estimates the heading from two nearby positions. At the ends of the track one probe is clamped,
// so the difference becomes one-sided.
void Tavik_Cutscene_Track::DirectionNear(float distance, int32_t near, Tavik_Vector_3* out) const {
    if (m_iSectionCount <= 0) {
        *out = GetNumberOfPoints() > 0 ? MatrixFromQuaternion(m_pxOrientations[0]).GetColumn(2) : Tavik_Vector_3(0, 0, 1);
        return;
    }
    Tavik_Vector_3 before;
    Tavik_Vector_3 after;
    PositionNear(distance - kDirectionProbe, near, &before);
    PositionNear(distance + kDirectionProbe, near, &after);
    Tavik_Vector_3 direction = after - before;
    // If both probes land on the same place the result stays a zero vector, since there is no
    // length to normalise by.
    if (direction.LengthSquared() > 0.0f) {
        direction.Normalise();
    }
    *out = direction;
}

// Expects a quaternion of length one; another length would not give a pure rotation. The values
// are passed row by row.
Tavik_Matrix_3x3 Tavik_Cutscene_Track::MatrixFromQuaternion(const Tavik_Quat& q) {
    return Tavik_Matrix_3x3(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y - q.w * q.z),
                            2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.x * q.y + q.w * q.z),
                            1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z - q.w * q.x),
                            2.0f * (q.x * q.z - q.w * q.y), 2.0f * (q.y * q.z + q.w * q.x),
                            1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

// Spherical interpolation between two orientations of length one, finished with a normalisation
// because the linear blend shortens the result.
Tavik_Quat Tavik_Cutscene_Track::InterpolateQuaternions(const Tavik_Quat& from, const Tavik_Quat& to, float lerp) {
    float cosine = from.Dot(to);
    float sign = 1.0f;
    // A quaternion and its negative are the same rotation, so a negative cosine flips the second
    // one to turn the shorter way.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float first = 1.0f - lerp;
    float second = lerp;
    // Nearly equal orientations make the sine approach zero, so the plain linear weights are kept
    // for them. The test also keeps acos within its domain when rounding lifts the cosine above 1.
    // At cosine 0 and lerp 0.5 both weights are about 0.707.
    if (cosine < kSlerpLimit) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        first = std::sin((1.0f - lerp) * angle) / sine;
        second = std::sin(lerp * angle) / sine;
    }
    second *= sign;
    Tavik_Quat result(from.x * first + to.x * second, from.y * first + to.y * second, from.z * first + to.z * second,
                      from.w * first + to.w * second);
    const float lengthSquared = result.LengthSquared();
    if (lengthSquared > 1.0e-15f) {
        const float scale = 1.0f / std::sqrt(lengthSquared);
        result.Set(result.x * scale, result.y * scale, result.z * scale, result.w * scale);
    }
    return result;
}

// Orientations belong to user points, so a section blends its own index with the next. Without
// sections it gives the single point's orientation, or a default one for an empty track.
Tavik_Quat Tavik_Cutscene_Track::InterpolatedOrientation(int32_t section, float lerp) const {
    if (m_iSectionCount <= 0) {
        return GetNumberOfPoints() > 0 ? m_pxOrientations[0] : Tavik_Quat();
    }
    return InterpolateQuaternions(m_pxOrientations[section], m_pxOrientations[section + 1], lerp);
}

namespace {

// The Euler angles in two halves, so that a caller wanting only some of them computes only those.
void PitchAndHeading(const Tavik_Matrix_3x3& matrix, float& pitch, float& heading) {
    const auto& m = matrix.m;
    // The sine of the pitch sits negated in the last column of the middle row, the same place
    // where MatrixFromEulerAngles puts it.
    const float sinePitch = -m[1][2];
    // At or past 1, where rounding can push it, asin would be out of its domain, and the elements
    // used for the usual heading vanish with the cosine of the pitch.
    if (sinePitch >= 1.0f) {
        pitch = kPi * 0.5f;
        heading = std::atan2(m[2][1], m[0][1]);
    } else if (sinePitch <= -1.0f) {
        pitch = -kPi * 0.5f;
        heading = std::atan2(-m[2][0], m[0][0]);
    } else {
        pitch = std::asin(sinePitch);
        // Both elements carry the cosine of the pitch as a positive factor, which cancels inside
        // atan2.
        heading = std::atan2(m[0][2], m[2][2]);
    }
}

// Looking straight up or down the roll is folded into the heading and reads as 0.
float RollOf(const Tavik_Matrix_3x3& matrix) {
    const auto& m = matrix.m;
    const float sinePitch = -m[1][2];
    return sinePitch >= 1.0f || sinePitch <= -1.0f ? 0.0f : std::atan2(m[1][0], m[1][1]);
}

}  // namespace

void Tavik_Cutscene_Track::GetEulerAngles(const Tavik_Matrix_3x3& matrix, float& pitch, float& heading, float& roll) {
    PitchAndHeading(matrix, pitch, heading);
    roll = RollOf(matrix);
}

Tavik_Matrix_3x3 Tavik_Cutscene_Track::MatrixFromEulerAngles(float pitch, float heading, float roll) {
    const float sa = std::sin(pitch);
    const float ca = std::cos(pitch);
    const float sb = std::sin(heading);
    const float cb = std::cos(heading);
    const float sc = std::sin(roll);
    const float cc = std::cos(roll);
    return Tavik_Matrix_3x3(cb * cc + sa * sb * sc, sa * sb * cc - cb * sc, ca * sb, ca * sc, ca * cc, -sa,
                            sa * cb * cc + sb * sc, sa * cb * sc - sb * cc, ca * cb);
}

namespace {

// Builds an orientation facing along the path. Unless the vertical part is to be kept, the
// direction is flattened first so the result does not pitch on slopes.
Tavik_Matrix_3x3 OrientationAlong(Tavik_Vector_3 direction, uint32_t flags) {
    if ((flags & Tavik_Cutscene_Track::kFlagKeepVertical) == 0) {
        direction.y = 0.0f;
        // A direction straight up or down flattens to nothing and could not be normalised, so the
        // x axis stands in: (0, 1, 0) becomes (1, 0, 0).
        if (direction.x == 0.0f && direction.z == 0.0f) {
            direction.x = 1.0f;
        }
        direction.Normalise();
    }
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, direction);
    return orientation;
}

// Keeps the path's pitch and heading and takes the roll of the interpolated orientation.
Tavik_Matrix_3x3 WithRollOf(const Tavik_Matrix_3x3& path, const Tavik_Quat& rollSource) {
    float pitch = 0.0f;
    float heading = 0.0f;
    PitchAndHeading(path, pitch, heading);
    // Only the roll is taken from the point orientations, so their pitch and heading have no
    // effect here.
    const float roll = RollOf(Tavik_Cutscene_Track::MatrixFromQuaternion(rollSource));
    return Tavik_Cutscene_Track::MatrixFromEulerAngles(pitch, heading, roll);
}

}  // namespace

void Tavik_Cutscene_Track::GetOrientationFromDistance(float distance, Tavik_Matrix_3x3* out) const {
    Tavik_Quat interpolated;
    // Point orientations take precedence over everything else. With only the roll flag set, the
    // interpolated value is kept for the last step, after the path direction is known.
    if ((m_uTrackFlags & (kFlagPointOrientation | kFlagPointRoll)) != 0) {
        float lerp = 0.0f;
        int32_t section = 0;
        GetLerpAndSectionFromDistance(distance, lerp, section);
        interpolated = InterpolatedOrientation(section, lerp);
        if ((m_uTrackFlags & kFlagPointOrientation) != 0) {
            *out = MatrixFromQuaternion(interpolated);
            return;
        }
    }
    Tavik_Vector_3 direction;
    GetDirectionFromDistance(distance, &direction);
    *out = OrientationAlong(direction, m_uTrackFlags);
    if ((m_uTrackFlags & kFlagPointRoll) != 0) {
        *out = WithRollOf(*out, interpolated);
    }
}

// Takes both forms of the lerp because they measure different things: evened is the parameter for
// blending between points, while paced is the share of length that DistanceAt expects. Swapping
// them would shift the direction against the position on curved sections.
Tavik_Matrix_3x3 Tavik_Cutscene_Track::OrientationAt(int32_t section, float paced, float evened) const {
    Tavik_Quat interpolated;
    if ((m_uTrackFlags & (kFlagPointOrientation | kFlagPointRoll)) != 0) {
        interpolated = InterpolatedOrientation(section, evened);
        if ((m_uTrackFlags & kFlagPointOrientation) != 0) {
            return MatrixFromQuaternion(interpolated);
        }
    }
    Tavik_Vector_3 direction;
    // The probes either side of the distance lie in or beside the section of the time.
    DirectionNear(DistanceAt(section, paced), section, &direction);
    const Tavik_Matrix_3x3 along = OrientationAlong(direction, m_uTrackFlags);
    return (m_uTrackFlags & kFlagPointRoll) != 0 ? WithRollOf(along, interpolated) : along;
}

void Tavik_Cutscene_Track::GetOrientationFromTimeMain(float time, Tavik_Matrix_3x3* out) const {
    // One lookup serves both the point orientations (with the arc-length step) and the distance along
    // the path (without it): the step changes only the lerp.
    float paced = 0.0f;
    int32_t section = 0;
    // The arc-length step needs a table search, so it is skipped below when no point orientation
    // or roll will use its result.
    PacedLerpAndSectionFromTime(time, paced, section, m_uTrackFlags);
    const float evened = (m_uTrackFlags & (kFlagPointOrientation | kFlagPointRoll)) != 0
                             ? EvenedLerp(section, paced, m_uTrackFlags)
                             : paced;
    *out = OrientationAt(section, paced, evened);
}

void Tavik_Cutscene_Track::GetOrientationFromTime(float time, Tavik_Matrix_3x3* out,
                                                  const Tavik_Cutscene_Track* next) const {
    GetOrientationFromTimeMain(time, out);
    const float weight = BlendWeight(time, next);
    if (weight > 0.0f) {
        Tavik_Matrix_3x3 nextOrientation;
        // The next track is asked for its unblended orientation, so a chain of tracks mixes at
        // most two at a time.
        next->GetOrientationFromTimeMain(time, &nextOrientation);
        *out = MatrixFromQuaternion(InterpolateQuaternions(Tavik_Quat::FromRotationMatrix(*out),
                                                           Tavik_Quat::FromRotationMatrix(nextOrientation), weight));
    }
}

// Finds position and orientation with a single section lookup, so both describe the same moment on
// the path.
void Tavik_Cutscene_Track::PoseFromTimeMain(float time, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const {
    // The position's lookup is the orientation's: the same section, the same lerps. Without sections
    // the lookup gives the first point's place (section 0, lerp 0), as the position's own call does.
    float paced = 0.0f;
    int32_t section = 0;
    PacedLerpAndSectionFromTime(time, paced, section, m_uTrackFlags);
    const float evened = EvenedLerp(section, paced, m_uTrackFlags);
    GetPosition(section, evened, position);
    *orientation = OrientationAt(section, paced, evened);
}

void Tavik_Cutscene_Track::GetPoseFromTime(float time, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation,
                                           const Tavik_Cutscene_Track* next) const {
    PoseFromTimeMain(time, position, orientation);
    // The same weight drives both blends. Orientations go through quaternions because mixing two
    // matrices element by element would not give a rotation.
    const float weight = BlendWeight(time, next);
    if (weight > 0.0f) {
        Tavik_Vector_3 nextPosition;
        Tavik_Matrix_3x3 nextOrientation;
        next->PoseFromTimeMain(time, &nextPosition, &nextOrientation);
        *position += (nextPosition - *position) * weight;
        *orientation = MatrixFromQuaternion(InterpolateQuaternions(
            Tavik_Quat::FromRotationMatrix(*orientation), Tavik_Quat::FromRotationMatrix(nextOrientation), weight));
    }
}

float Tavik_Cutscene_Track::GetDistanceFromTime(float time) const {
    float lerp = 0.0f;
    int32_t section = 0;
    // Stops at the paced lerp, which is already the share of the section's length covered. The
    // evened one is a curve parameter and would give the wrong distance.
    PacedLerpAndSectionFromTime(time, lerp, section, m_uTrackFlags);
    return DistanceAt(section, lerp);
}

// Gives 0 when there are no sections or the lengths have not been calculated.
float Tavik_Cutscene_Track::DistanceAt(int32_t section, float lerp) const {
    if (m_iSectionCount <= 0 || m_pfDistances == nullptr) {
        return 0.0f;
    }
    return m_pfDistances[section] + lerp * (m_pfDistances[section + 1] - m_pfDistances[section]);
}

float Tavik_Cutscene_Track::GetSpeedFromTime(float time) const {
    if (m_iSectionCount <= 0 || m_pfDistances == nullptr) {
        return 0.0f;
    }
    // Converted here as well as inside the lookup, because the pause test below compares the time
    // with the section's own times.
    time = ConvertTimeToBeInRange(time);
    float u = 0.0f;
    int32_t section = 0;
    // Both flags are ignored so that u is the plain share of the moving time, which is what the
    // slope formula below needs.
    GetLerpAndSectionFromTime(time, u, section, kFlagArcLengths | kFlagPointSpeeds);
    // Still waiting at the section's first point.
    if (time < m_pfTimes[section] + PauseAt(section)) {
        return 0.0f;
    }
    const float distance = m_pfDistances[section + 1] - m_pfDistances[section];
    const float duration = m_pfTimes[section + 1] - m_pfTimes[section] - PauseAt(section);
    if ((m_uTrackFlags & kFlagPointSpeeds) != 0 && m_pfSpeeds != nullptr) {
        if (!(distance > 0.0f) || !(duration > 0.0f)) {
            return 0.0f;
        }
        const float a = m_pfSpeeds[section] * duration;
        const float b = m_pfSpeeds[section + 1] * duration;
        // The slope of the pacing cubic in PacedLerpAndSectionFromTime, divided by the duration to
        // return to distance per unit of time. It meets the stored point speeds at both ends. For
        // distance 10, duration 2 and speeds 0 and 10, u = 0.5 gives 10 / 2 = 5.
        return (a + 2.0f * (3.0f * distance - 2.0f * a - b) * u + 3.0f * (a + b - 2.0f * distance) * u * u) / duration;
    }
    // Without point speeds the section runs at its average speed, and one with no moving time
    // reports 0.
    return duration != 0.0f ? distance / duration : 0.0f;
}
