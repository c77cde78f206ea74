// Descriptive metadata frameworks, the sets a DM segment points at: AS-11
// Core, UK DPP and AS-11 segmentation (items under dynamic local tags that
// the primer pack hands out) and the P2 framework (fixed tags, an opaque
// payload of the host).
#ifndef QD_MXF_METADATA_DM_FRAMEWORKS_H
#define QD_MXF_METADATA_DM_FRAMEWORKS_H

#include <array>
#include <cstdint>
#include <vector>

#include "common/meta_records.h"
#include "mxf/klv/klv_container.h"
#include "mxf/klv/local_item_writer.h"
#include "mxf/metadata/local_set.h"

class CPrimerPack;

// The AS-11 items in the order they are written, also the order of their
// labels among the primer's dynamic tags.
enum AS11Item : uint32_t {
    kAS11SeriesTitle,
    kAS11ProgrammeTitle,
    kAS11EpisodeTitleNumber,
    kAS11ShimName,
    kAS11AudioTrackLayout,
    kAS11PrimaryAudioLanguage,
    kAS11ClosedCaptionsPresent,
    kAS11ClosedCaptionsType,
    kAS11ClosedCaptionsLanguage,
    kAS11ShimVersion,
    kDPPProductionNumber,
    kDPPSynopsis,
    kDPPOriginator,
    kDPPCopyrightYear,
    kDPPOtherIdentifier,
    kDPPOtherIdentifierType,
    kDPPGenre,
    kDPPDistributor,
    kDPPPictureRatio,
    kDPP3D,
    kDPP3DType,
    kDPPProductPlacement,
    kDPPPSEPass,
    kDPPPSEManufacturer,
    kDPPPSEVersion,
    kDPPVideoComments,
    kDPPSecondaryAudioLanguage,
    kDPPTertiaryAudioLanguage,
    kDPPAudioLoudnessStandard,
    kDPPAudioComments,
    kDPPLineUpStart,
    kDPPIdentClockStart,
    kDPPTotalNumberOfParts,
    kDPPTotalProgrammeDuration,
    kDPPAudioDescriptionPresent,
    kDPPAudioDescriptionType,
    kDPPOpenCaptionsPresent,
    kDPPOpenCaptionsType,
    kDPPOpenCaptionsLanguage,
    kDPPSigningPresent,
    kDPPSignLanguage,
    kDPPCompletionDate,
    kDPPTextlessElementsExist,
    kDPPProgrammeHasText,
    kDPPProgrammeTextLanguage,
    kDPPContactEmail,
    kDPPContactTelephoneNumber,
    kAS11PartNumber,
    kAS11PartTotal,
    kAS11ItemCount
};

// The 16-byte label of an AS-11 item; false for an index past the table.
bool AS11ItemLabel(uint32_t index, uint8_t out[16]);

// Lists AS-11 items under their dynamic tags into a local item writer.
// Measuring needs no primer; writing takes each tag from the primer, and a
// label without a tag ends the list with MUX_E_NOT_FOUND.
class AS11Items {
public:
    AS11Items(LocalItemWriter& writer, const CPrimerPack* primer, bool writing)
        : writer_(writer), primer_(primer), writing_(writing)
    {
    }

    AS11Items& Text(uint32_t index, const std::vector<uint8_t>& utf16);
    AS11Items& U8(uint32_t index, uint8_t value);
    AS11Items& U16(uint32_t index, uint16_t value);
    AS11Items& U64(uint32_t index, uint64_t value);
    // Numerator then denominator.
    AS11Items& Ratio(uint32_t index, uint32_t numerator, uint32_t denominator);

    // 0, or the first negative result of the tags or the writer.
    int Result() const { return result_ < 0 ? result_ : writer_.Result(); }

private:
    bool Tag(uint32_t index, uint16_t* tag);
    // Lists one item through write(tag) once its tag is known.
    template <class F>
    AS11Items& Emit(uint32_t index, F&& write)
    {
        uint16_t tag;
        if (Tag(index, &tag))
            write(tag);
        return *this;
    }

    LocalItemWriter& writer_;
    const CPrimerPack* primer_;
    bool writing_;
    int result_ = 0;
};

// Common part of the three AS-11 frameworks: fresh InstanceUID, texts held
// as UTF-16BE, the primer looked up in the header metadata at each write.
class CDMFrameworkAS11 : public CKLVObject {
public:
    CDMFrameworkAS11(const uint8_t* key, CKLVObject* owner, CKLVObjectsContainer* headerMetadata);

    void CalcValueLength() override;
    uint64_t CalcTotalLength(bool reset) override;
    // Key, length and InstanceUID, then the items; MUX_E_NOT_FOUND when the
    // header metadata has no primer pack or the primer has no tag for an
    // item.
    int Write(CBaseStream* stream) override;

    // 0, or MUX_E_BAD_VALUE when a value is too long for a two-byte item
    // length (more than 65,535 bytes).
    int CheckValueSizes() const;

    const std::vector<uint8_t>& GetText(uint32_t index) const { return texts_[index]; }

protected:
    virtual void ListItems(AS11Items& items) const = 0;
    // The UTF-16BE form of a UTF-8 text for the item.
    void SetText(uint32_t index, const std::string& text);
    const std::vector<uint8_t>& Text(uint32_t index) const { return texts_[index]; }

private:
    CKLVObjectsContainer* headerMetadata_;
    std::array<std::vector<uint8_t>, kAS11ItemCount> texts_;
};

class CDMFrameworkAS11Core : public CDMFrameworkAS11 {
public:
    CDMFrameworkAS11Core(const uint8_t* key, const as11_core_record& record, CKLVObject* owner,
                         CKLVObjectsContainer* headerMetadata);

protected:
    void ListItems(AS11Items& items) const override;

private:
    uint8_t audioTrackLayout_;
    uint8_t closedCaptionsPresent_;
    uint8_t closedCaptionsType_;
    uint16_t shimVersion_;
};

class CDMFrameworkAS11DPP : public CDMFrameworkAS11 {
public:
    CDMFrameworkAS11DPP(const uint8_t* key, const ukdpp_record& record, CKLVObject* owner,
                        CKLVObjectsContainer* headerMetadata);

protected:
    void ListItems(AS11Items& items) const override;

private:
    // The record; its numbers and flags are read from here, its texts are
    // held converted.
    ukdpp_record values_;
};

class CDMFrameworkAS11Segment : public CDMFrameworkAS11 {
public:
    CDMFrameworkAS11Segment(const uint8_t* key, CKLVObject* owner, CKLVObjectsContainer* headerMetadata);

    uint16_t partNumber = 0;
    uint16_t partTotal = 0;

protected:
    void ListItems(AS11Items& items) const override;
};

// P2 framework, key = the reservation's DM set key. Variant A writes A001
// and the payload under A002; variant B writes A011, A012, A013 and the
// payload under A014.
class CDMFrameworkP2 : public CLocalSet {
public:
    // Fresh InstanceUID, no payload.
    CDMFrameworkP2(const uint8_t* key, CKLVObject* owner);

    // Replaces the payload by a copy of size bytes: MUX_E_NO_MEMORY for null
    // data, MUX_E_BAD_VALUE for more than 65,535 bytes (the item length has
    // two bytes); the payload is unchanged then.
    int SetPayload(const uint8_t* data, uint32_t size);
    // A payload of size zero bytes; MUX_E_BAD_VALUE as above.
    int SetZeroPayload(uint32_t size);

    bool variantA = false;
    uint8_t valueA001 = 0;
    bool variantB = false;
    uint8_t valueA011 = 0;
    uint16_t valueA012 = 0;
    uint16_t valueA013 = 0;
    uint32_t entryId = 0;  // not written

    const std::vector<uint8_t>& GetPayload() const { return payload_; }

protected:
    void ListItems(LocalItemWriter& items) const override;

private:
    std::vector<uint8_t> payload_;
};

#endif
