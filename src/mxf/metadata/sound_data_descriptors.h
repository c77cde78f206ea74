// Sound and data descriptors: local sets without children that carry the
// file-descriptor properties themselves. Which optional items a sound
// descriptor writes depends on the profile index of its layout settings.
#ifndef QD_MXF_METADATA_SOUND_DATA_DESCRIPTORS_H
#define QD_MXF_METADATA_SOUND_DATA_DESCRIPTORS_H

#include <cstdint>
#include <memory>

#include "mxf/klv/identifier.h"
#include "mxf/metadata/local_set.h"

// The file-descriptor properties of a descriptor without children. The
// essence container label is null until it is set; a descriptor without one
// is not written.
class CLeafFileDescriptor : public CLocalSet {
public:
    // Fresh InstanceUID.
    CLeafFileDescriptor(const uint8_t* key, CKLVObject* owner);

    // Replaces the label with a copy of the 16 bytes; null changes nothing.
    void SetEssenceContainer(const uint8_t* label);
    const UL* GetEssenceContainer() const { return essenceContainer_.get(); }

    // MUX_E_NOT_FOUND, writing nothing, while no essence container label is
    // set.
    int Write(CBaseStream* stream) override;

    uint32_t linkedTrackID = 0;
    // Numerator in the low, denominator in the high 32 bits.
    uint64_t sampleRate = 0;
    uint64_t containerDuration = 0;

protected:
    uint32_t Profile() const { return settings_.profile_index; }
    // Zeros while no label is set (only measured then, never written).
    const uint8_t* EssenceContainerBytes() const;

private:
    std::unique_ptr<UL> essenceContainer_;
};

// Fields shared by the three sound descriptors.
class CSoundDescriptorBase : public CLeafFileDescriptor {
public:
    using CLeafFileDescriptor::CLeafFileDescriptor;

    uint64_t audioSamplingRate = 48000 | (uint64_t{1} << 32);  // 48000/1
    uint8_t locked = 1;
    int8_t audioRefLevel = 0;
    uint32_t channelCount = 0;
    uint32_t quantizationBits = 0;
};

class CGenericSoundDescriptor : public CSoundDescriptorBase {
public:
    using CSoundDescriptorBase::CSoundDescriptorBase;

protected:
    void ListItems(LocalItemWriter& items) const override;
};

class CWaveAudioDescriptor : public CSoundDescriptorBase {
public:
    using CSoundDescriptorBase::CSoundDescriptorBase;

    uint16_t blockAlign = 0;
    uint32_t avgBps = 0;

protected:
    void ListItems(LocalItemWriter& items) const override;
};

class CAES3AudioDescriptor : public CSoundDescriptorBase {
public:
    // Runs SetDefaults.
    CAES3AudioDescriptor(const uint8_t* key, CKLVObject* owner);

    // 48000/1, locked, no channels, no bits, and the fixed channel-status
    // values.
    void SetDefaults();

    const Identifier<9>& GetChannelStatusMode() const { return channelStatusMode_; }
    const Identifier<32>& GetFixedChannelStatusData() const { return fixedChannelStatusData_; }

    uint16_t blockAlign = 0;
    uint32_t avgBps = 0;

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    Identifier<9> channelStatusMode_;
    Identifier<32> fixedChannelStatusData_;
};

// SMPTE 436 ancillary and VBI data: the four file-descriptor items, always.
class CDataDescriptor : public CLeafFileDescriptor {
public:
    using CLeafFileDescriptor::CLeafFileDescriptor;

protected:
    void ListItems(LocalItemWriter& items) const override;
};

class CANCDataDescriptor : public CDataDescriptor {
public:
    using CDataDescriptor::CDataDescriptor;
};

class CVBIDataDescriptor : public CDataDescriptor {
public:
    using CDataDescriptor::CDataDescriptor;
};

#endif
