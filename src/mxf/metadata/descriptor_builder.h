// The descriptor builder: gives one track of a file package its essence
// descriptor. It chooses the descriptor class from the track's essence type,
// the profile index and what the parsing library found in the stream,
// creates the descriptor (or, in a package described by a multiple
// descriptor, finds the file descriptor made there for the track), sets its
// labels and fills it from the track record, the stream record and the
// stream's detector.
//
// Results: 0 or positive for success; MUX_E_BAD_PARAMETER for a null track,
// descriptor or package; MUX_E_NO_MEMORY when an object cannot be made, the
// expected file descriptor or sub-descriptor is missing, or the stream's
// detector is not of the kind the essence type needs (a JPEG XS stream in
// jxes frames among them: only bare codestreams are described).
#ifndef QD_MXF_METADATA_DESCRIPTOR_BUILDER_H
#define QD_MXF_METADATA_DESCRIPTOR_BUILDER_H

#include <cstdint>
#include <optional>

#include "mxf/klv/identifier.h"

class CKLVObjectsContainer;
class CMultipleDescriptor;
class CGenericPictureDescriptor;
class CMPEGVideoDescriptor;
class CDCIPictureDescriptor;
class CRGBAEssenceDescriptor;
class CWaveAudioDescriptor;
class CAVCSubDescriptor;
class JPEG2000SubDescriptor;
struct mux_track_info;

// What the builder needs of a file package: the container that owns its
// single descriptors and its multiple descriptor, the multiple descriptor it
// keeps between the calls for its tracks (null until the first track that
// needs it), and its Descriptor reference (empty until a descriptor is
// made). CPackageSet::CreateDescriptor hands over its own.
struct DescriptorPackage {
    CKLVObjectsContainer* owner = nullptr;
    CMultipleDescriptor** multiple = nullptr;
    std::optional<MXF_UUID>* descriptorRef = nullptr;
};

// Creates and fills the descriptor of track. inMultiple: the package is
// described by one multiple descriptor (made by the first such call and
// linked at the front of the package's children when front is set); single
// descriptors are linked at the back. gopLength: the engine's GOP length, 0
// when not given. An essence type without a descriptor gives 0.
int CreateTrackDescriptor(const DescriptorPackage& package, mux_track_info* track, bool inMultiple,
                          bool front, uint32_t gopLength);

// The fillers. Each returns MUX_E_BAD_PARAMETER for a null descriptor or
// track and MUX_E_NO_MEMORY when the track's detector is of the wrong kind;
// otherwise 0, or the negative result of a sub-descriptor filling.
int FillWaveAudioDescriptor(const DescriptorPackage& package, CWaveAudioDescriptor* descriptor,
                            const mux_track_info* track);
int FillMpegVideoDescriptor(const DescriptorPackage& package, CMPEGVideoDescriptor* descriptor,
                            const mux_track_info* track, uint32_t gopLength);
int FillCdciDescriptor(const DescriptorPackage& package, CDCIPictureDescriptor* descriptor,
                       mux_track_info* track);
int FillRgbaDescriptor(const DescriptorPackage& package, CRGBAEssenceDescriptor* descriptor,
                       const mux_track_info* track);
int FillAvcSubDescriptor(const DescriptorPackage& package, CAVCSubDescriptor* sub, const mux_track_info* track);
int FillJpeg2000SubDescriptor(const DescriptorPackage& package, JPEG2000SubDescriptor* sub,
                              const mux_track_info* track);

// The last step of every picture filling: the colorimetry labels of the
// stream record's transfer, primaries and matrix codes, where they are
// given. 0.
int ApplyColourLabels(const DescriptorPackage& package, CGenericPictureDescriptor* descriptor,
                      const mux_track_info* track);

#endif
