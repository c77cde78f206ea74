#include "mxf/metadata/multiple_descriptor.h"

#include <cstring>

#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"

namespace Tag = DescriptorTags;

namespace {

bool IsLeafDescriptorName(const char* name)
{
    static const char* const kNames[] = {"AES3AudioDescriptor", "WaveAudioDescriptor", "GenericSoundDescriptor",
                                         "ANCDataDescriptor", "VBIDataDescriptor"};
    for (const char* n : kNames)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

bool IsPictureDescriptorName(const char* name)
{
    return std::strcmp(name, "MPEGVideoDescriptor") == 0 || std::strcmp(name, "CDCIPictureDescriptor") == 0 ||
           std::strcmp(name, "RGBAEssenceDescriptor") == 0;
}

}  // namespace

CMultipleDescriptor::CMultipleDescriptor(const uint8_t* key, CKLVObject* owner)
    : CLocalSetContainer(key, owner), essenceContainer(EssenceContainerLabels::kMultipleWrappings)
{
    SetInstanceUID(nullptr);
}

void CMultipleDescriptor::ListItems(LocalItemWriter& items) const
{
    items.Rational(Tag::kSampleRate, sampleRate)
        .Label(Tag::kEssenceContainer, essenceContainer.Data())
        .Batch(Tag::kFileDescriptors, fileDescriptors_);
    if (subDescriptors_.GetCount() != 0)
        items.Batch(Tag::kSubDescriptors, subDescriptors_);
}

void CMultipleDescriptor::RegisterFileDescriptor(uint32_t trackID, CKLVObject* descriptor)
{
    const MXF_UUID* uid = descriptor->GetInstanceUID();
    fileDescriptors_.Add(uid ? uid->Data() : nullptr);
    descriptors_[trackID] = descriptor;
}

CKLVObject* CMultipleDescriptor::FindDescriptor(const char* name, uint32_t trackID) const
{
    if (!name)
        return nullptr;
    const bool leaf = IsLeafDescriptorName(name);
    if (!leaf && !IsPictureDescriptorName(name))
        return nullptr;
    for (const auto& [key, descriptor] : descriptors_) {
        const char* own = KeyDictionary::GetNameByKey(descriptor->GetKey());
        if (!own || std::strcmp(own, name) != 0)
            continue;
        if (trackID == kAnyTrack)
            return descriptor;
        uint32_t linked = 0;
        if (leaf) {
            auto* d = dynamic_cast<CLeafFileDescriptor*>(descriptor);
            if (!d)
                continue;
            linked = d->linkedTrackID;
        } else {
            auto* d = dynamic_cast<CFileDescriptor*>(descriptor);
            if (!d)
                continue;
            linked = d->linkedTrackID;
        }
        if (linked == trackID)
            return descriptor;
    }
    return nullptr;
}
