/*
 * Turns particle, source and effect descriptions into versioned chunks on a shared ChunkWriter.
 * Each of the three writers opens a chunk with the name's hash in its header, writes the name and
 * the fields in stored order, and closes it; Curve supplies the sampled curves inside them.
 * Version tests decide which fields exist, so a field written for the wrong version would shift
 * those after it. Overrides replace stored counts only, never the amount of data that follows.
 */
#include "tools/lib/ParticleTemplateWriter.h"

#include "engine/core/Tavik_GetHashID.h"

namespace tools {

PfxCurve PfxCurve::Vector(std::vector<std::array<float, 3>> values) {
    PfxCurve curve;
    curve.components = 3;
    for (const auto& value : values) {
        // Samples are kept flat, so two vectors become six floats, which Curve divides by
        // components to count as two samples.
        curve.samples.insert(curve.samples.end(), value.begin(), value.end());
    }
    return curve;
}

PfxCurve PfxCurve::Colour(std::vector<std::array<float, 4>> values) {
    PfxCurve curve;
    curve.components = 4;
    for (const auto& value : values) {
        curve.samples.insert(curve.samples.end(), value.begin(), value.end());
    }
    return curve;
}

// The name passes as a C string, so characters after an embedded null do not reach the hash.
uint32_t ParticleTemplateWriter::Hash(const std::string& name) { return Tavik_GetHashID(name.c_str()); }

void ParticleTemplateWriter::Curve(ChunkWriter& chunks, const PfxCurve& curve) {
    chunks.U32(curve.form);
    // The current form has a single zero word here in place of key points.
    if (curve.form >= 10002) {
        chunks.U32(0);
    } else {
        if (curve.form >= 10000) {
            // The override alters the stored count alone; the loop below still writes keyPoints
            // entries.
            chunks.U32(curve.keyPointCountOverride.value_or(curve.keyPoints));
        }
        // In the oldest form the word doubles as the count: form 3 with one component writes three
        // pairs of time and value, 24 bytes, before the sample count.
        const uint32_t keyPoints = curve.form >= 10000 ? curve.keyPoints : curve.form;
        // A key point is its time and its value; the reader skips them.
        for (uint32_t point = 0; point < keyPoints; ++point) {
            chunks.Float(static_cast<float>(point));
            for (uint32_t component = 0; component < curve.components; ++component) {
                chunks.Float(-99.0f);
            }
        }
        if (curve.form == 10001) {
            chunks.Padding(12, 0xEE);
        }
    }
    // Counts samples, not floats: 12 floats of 4 components give 3. Components must not be 0, and
    // floats left over from an uneven division are written but not counted.
    const uint32_t count = static_cast<uint32_t>(curve.samples.size() / curve.components);
    chunks.U32(curve.sampleCountOverride.value_or(count));
    for (const float sample : curve.samples) {
        chunks.Float(sample);
    }
}

void ParticleTemplateWriter::Particle(ChunkWriter& chunks, const PfxParticleTemplate& record, std::optional<uint32_t> hash) {
    // A given hash goes into the header as it is, even if it does not match the name written after
    // it.
    chunks.Begin("FXPT", record.version, 0, {hash.value_or(Hash(record.name))}).String(record.name);
    Curve(chunks, record.colour);
    Curve(chunks, record.size);
    Curve(chunks, record.rotation);
    Curve(chunks, record.sizeVariance);
    chunks.U32(record.frameCountOverride.value_or(static_cast<uint32_t>(record.frames.size())));
    for (const PfxFrame& frame : record.frames) {
        chunks.Float(frame.u0).Float(frame.v0).Float(frame.u1).Float(frame.v1).Float(frame.time);
    }
    chunks.U32(record.blendMode).Float(record.life).Float(record.lifeVariance);
    chunks.Float(record.stretchTime).Float(record.fixedAngle).U32(record.angleCount).Float(record.lightingAmount);
    chunks.Float(record.nearFadeFull).Float(record.nearFadeZero);
    chunks.U32(record.flags);
    // The version tests build on each other: version 11 adds the far fades and the frame rate but
    // stops before the texture, and 13 adds all four parts.
    if (record.version >= 10) {
        chunks.Float(record.farFadeStart).Float(record.farFadeEnd);
    }
    if (record.version >= 11) {
        chunks.Float(record.frameRate);
    }
    if (record.version >= 12) {
        chunks.String(record.texture);
    }
    if (record.version >= 13) {
        chunks.Float(record.spare);
    }
    chunks.End();
}

void ParticleTemplateWriter::Source(ChunkWriter& chunks, const PfxSourceTemplate& record, std::optional<uint32_t> hash) {
    chunks.Begin("FXST", record.version, 0, {hash.value_or(Hash(record.name))}).String(record.name);
    // The list's order is the stored order. It holds pointers so that the curves and their sample
    // vectors are not copied.
    for (const PfxCurve* curve : {&record.speed, &record.direction, &record.speedVariance, &record.spread, &record.rate,
                                  &record.chance, &record.force, &record.turbulence}) {
        Curve(chunks, *curve);
    }
    chunks.Float(record.forceVector[0]).Float(record.forceVector[1]).Float(record.forceVector[2]);
    // A source refers to its particle template by hash, written unchecked, so it must equal the
    // hash in that template's chunk header.
    chunks.U32(record.particleTemplate);
    for (const float value : {record.duration, record.drag, record.restitution, record.sourceBounce, record.friction,
                              record.timeScale, record.inheritVelocity, record.turbulenceFrequency, record.nearDistance,
                              record.farDistance, record.gatingDelay}) {
        chunks.Float(value);
    }
    chunks.U32(record.maxParticles);
    // From version 5 the parent sits between the particle limit and the flags; in older versions
    // the flags follow the limit directly.
    if (record.version >= 5) {
        chunks.S32(record.parentSource);
    }
    chunks.U32(record.flags);
    chunks.End();
}

void ParticleTemplateWriter::Effect(ChunkWriter& chunks, const PfxEffectTemplate& record, std::optional<uint32_t> hash) {
    chunks.Begin("FXET", record.version, 0, {hash.value_or(Hash(record.name))}).String(record.name);
    Curve(chunks, record.lightColour);
    Curve(chunks, record.lightRange);
    if (record.version >= 13) {
        chunks.S32(record.lightSource);
    }
    // An override of 5 with two sources stores 5 but still writes two source records.
    chunks.U32(record.sourceCountOverride.value_or(static_cast<uint32_t>(record.sources.size())));
    for (const PfxEffectSource& source : record.sources) {
        chunks.U32(source.sourceTemplate);
        for (const float value : source.offset) chunks.Float(value);
        for (const float value : source.orientation) chunks.Float(value);
        for (const float value : source.velocity) chunks.Float(value);
        chunks.Float(source.startTime);
        chunks.U32(source.volume.kind).U32(source.volume.flags);
        // No length is stored for the shape, so the number of floats must be the one that the
        // volume's kind calls for.
        for (const float value : source.volume.shape) chunks.Float(value);
        chunks.S32(source.group);
    }
    chunks.Float(record.duration);
    // Versions 3 to 9 have a fixed 16-byte block here, filled with a marker byte; versions below 3
    // go straight from duration to flags.
    if (record.version >= 3 && record.version <= 9) {
        chunks.Padding(16, 0xEE);
    } else if (record.version >= 10) {
        chunks.U32(static_cast<uint32_t>(record.soundNames.size()));
        if (record.soundNames.empty()) {
            // The filler is as long as the numbers the other branch writes: 2 floats or 8 bytes in
            // version 10, 5 or 20 in version 11, 7 or 28 from version 12. A new float there needs
            // four more bytes here.
            chunks.Padding(record.version >= 12 ? 28 : (record.version >= 11 ? 20 : 8), 0xEE);
        } else {
            chunks.Float(record.minPitch).Float(record.maxPitch);
            if (record.version >= 11) {
                chunks.Float(record.innerRadius).Float(record.outerRadius).Float(record.volume);
            }
            if (record.version >= 12) {
                chunks.Float(record.minDelay).Float(record.maxDelay);
            }
            for (const std::string& name : record.soundNames) {
                chunks.String(name);
            }
        }
    }
    chunks.U32(record.flags);
    if (record.version >= 7) {
        // The count is written even when it is 0, in which case no filler follows.
        chunks.U32(record.skippedRecords);
        chunks.Padding(8u * record.skippedRecords, 0xEE);
    }
    if (record.version >= 14) {
        chunks.U32(0);
    }
    chunks.End();
}

}  // namespace tools
