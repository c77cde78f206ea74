/*
 * Turns AS-11, UK DPP and P2 metadata into local sets for an MXF header. Each AS-11 constructor
 * converts the record's texts to UTF-16BE once, and a single ListItems per class then names the
 * items in order. That same list is run without a stream to measure or check the set, and with one
 * to write it, so lengths and bytes cannot drift apart. Only the writing run needs the primer
 * pack, which must already hold a tag for every listed label. The P2 set differs: its tags are
 * fixed and its payload is an opaque block of bytes.
 */
#include "mxf/metadata/dm_frameworks.h"

#include <cstring>
#include <new>

#include "common/error_codes.h"
#include "common/text_utf16.h"
#include "mxf/metadata/header_links.h"
#include "mxf/metadata/package_labels.h"
#include "mxf/metadata/primer_tables.h"

// Finds the label by walking the groups and taking each group's size off the index until the rest
// falls inside one. If the first group held 10 labels, index 12 would become 2 in the second
// group, and the varying byte would be that group's first value plus 2. The item enumeration and
// the group table must therefore stay in the same order.
bool AS11ItemLabel(uint32_t index, uint8_t out[16])
{
    // The primer's dynamic label groups list the items in table order.
    for (const PrimerDynamicLabelGroup& group : kPrimerDynamicLabelGroups) {
        // The last value belongs to the group, hence the + 1: a group running from 1 to 10 has 10
        // labels.
        const uint32_t count = static_cast<uint32_t>(group.last - group.first) + 1;
        if (index < count) {
            std::memcpy(out, group.label, 16);
            out[group.varying_byte] = static_cast<uint8_t>(group.first + index);
            return true;
        }
        // Cannot wrap below zero, because index is at least count whenever this line is reached.
        index -= count;
    }
    return false;
}

// ---- AS-11 item list -------------------------------------------------------

bool AS11Items::Tag(uint32_t index, uint16_t* tag)
{
    *tag = 0;
    // The first failure sticks: later calls in a chain are skipped, so ListItems needs no checks
    // between items and the caller asks for Result once at the end.
    if (result_ < 0 || writer_.Result() < 0)
        return false;
    // A tag takes two bytes whatever its value, so the measuring run can use 0 and still get the
    // right length.
    if (!writing_)
        return true;
    uint8_t label[16];
    // A null primer, an index past the label table and a label the primer does not know all end in
    // the same error. The test order matters, since GetTag needs both a primer and a filled label.
    if (!primer_ || !AS11ItemLabel(index, label) || primer_->GetTag(label, tag) < 0) {
        result_ = MUX_E_NOT_FOUND;
        return false;
    }
    return true;
}

AS11Items& AS11Items::Text(uint32_t index, const std::vector<uint8_t>& utf16)
{
    // The lambda captures by reference, which is sound because Emit calls it before returning and
    // does not keep it.
    return Emit(index, [&](uint16_t tag) { writer_.Text(tag, utf16); });
}

AS11Items& AS11Items::U8(uint32_t index, uint8_t value)
{
    return Emit(index, [&](uint16_t tag) { writer_.U8(tag, value); });
}

AS11Items& AS11Items::U16(uint32_t index, uint16_t value)
{
    return Emit(index, [&](uint16_t tag) { writer_.U16(tag, value); });
}

AS11Items& AS11Items::U64(uint32_t index, uint64_t value)
{
    return Emit(index, [&](uint16_t tag) { writer_.U64(tag, value); });
}

AS11Items& AS11Items::Ratio(uint32_t index, uint32_t numerator, uint32_t denominator)
{
    // The numerator goes in the low 32 bits and the denominator in the high ones: 16/9 becomes
    // 0x0000000900000010.
    const uint64_t packed = static_cast<uint64_t>(numerator) | (static_cast<uint64_t>(denominator) << 32);
    return Emit(index, [&](uint16_t tag) { writer_.Rational(tag, packed); });
}

// ---- AS-11 framework base --------------------------------------------------

CDMFrameworkAS11::CDMFrameworkAS11(const uint8_t* key, CKLVObject* owner, CKLVObjectsContainer* headerMetadata)
    : CKLVObject(key, owner), headerMetadata_(headerMetadata)
{
    SetInstanceUID(nullptr);
}

void CDMFrameworkAS11::SetText(uint32_t index, const std::string& text)
{
    // The index is not checked against the array, so it must be below kAS11ItemCount. The text is
    // passed as a C string and so ends at its first zero byte.
    AssignUtf16BE(texts_[index], text.c_str());
}

void CDMFrameworkAS11::CalcValueLength()
{
    // A writer without a stream only adds up lengths. Its result is not looked at here; an
    // oversized value is reported by CheckValueSizes.
    LocalItemWriter measure(nullptr);
    AS11Items items(measure, nullptr, false);
    ListItems(items);
    valueLength_ = InstanceUIDItemLength() + measure.Length();
}

uint64_t CDMFrameworkAS11::CalcTotalLength(bool)
{
    // Has to come first, as the total is built from the valueLength_ it refreshes.
    CalcValueLength();
    totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
    return totalLength_;
}

int CDMFrameworkAS11::Write(CBaseStream* stream)
{
    // The key, length and InstanceUID go out before the primer is looked up, so a later error
    // leaves a partly written set in the stream.
    int result = CKLVObject::Write(stream);
    if (result < 0)
        return result;
    const CPrimerPack* primer = PrimerOf(headerMetadata_);
    if (!primer)
        return MUX_E_NOT_FOUND;
    LocalItemWriter writer(stream);
    AS11Items items(writer, primer, true);
    ListItems(items);
    return items.Result();
}

int CDMFrameworkAS11::CheckValueSizes() const
{
    // Runs the same list as the length calculation but keeps the result, so values can be checked
    // before anything is written and without a primer.
    LocalItemWriter measure(nullptr);
    AS11Items items(measure, nullptr, false);
    ListItems(items);
    return items.Result();
}

// ---- AS-11 Core ------------------------------------------------------------

CDMFrameworkAS11Core::CDMFrameworkAS11Core(const uint8_t* key, const as11_core_record& r, CKLVObject* owner,
                                           CKLVObjectsContainer* headerMetadata)
    : CDMFrameworkAS11(key, owner, headerMetadata),
      audioTrackLayout_(r.as11_audio_track_layout),
      closedCaptionsPresent_(r.as11_closed_captions_present),
      closedCaptionsType_(r.as11_closed_captions_type),
      shimVersion_(r.as11_shim_version)
{
    SetText(kAS11SeriesTitle, r.as11_series_title);
    SetText(kAS11ProgrammeTitle, r.as11_programme_title);
    SetText(kAS11EpisodeTitleNumber, r.as11_episode_title_number);
    SetText(kAS11ShimName, r.as11_shim_name);
    SetText(kAS11PrimaryAudioLanguage, r.as11_primary_audio_language);
    // The language stays empty without captions; ListItems tests the same flag and then leaves the
    // item out.
    if (closedCaptionsPresent_)
        SetText(kAS11ClosedCaptionsLanguage, r.as11_closed_captions_language);
}

void CDMFrameworkAS11Core::ListItems(AS11Items& items) const
{
    items.Text(kAS11SeriesTitle, Text(kAS11SeriesTitle))
        .Text(kAS11ProgrammeTitle, Text(kAS11ProgrammeTitle))
        .Text(kAS11EpisodeTitleNumber, Text(kAS11EpisodeTitleNumber))
        .Text(kAS11ShimName, Text(kAS11ShimName))
        .U8(kAS11AudioTrackLayout, audioTrackLayout_)
        .Text(kAS11PrimaryAudioLanguage, Text(kAS11PrimaryAudioLanguage))
        .U8(kAS11ClosedCaptionsPresent, closedCaptionsPresent_);
    // Type and language are listed only with captions present, while the flag itself is written
    // either way so that a reader can tell.
    if (closedCaptionsPresent_) {
        items.U8(kAS11ClosedCaptionsType, closedCaptionsType_)
            .Text(kAS11ClosedCaptionsLanguage, Text(kAS11ClosedCaptionsLanguage));
    }
    items.U16(kAS11ShimVersion, shimVersion_);
}

// ---- UK DPP ----------------------------------------------------------------

CDMFrameworkAS11DPP::CDMFrameworkAS11DPP(const uint8_t* key, const ukdpp_record& r, CKLVObject* owner,
                                         CKLVObjectsContainer* headerMetadata)
    : CDMFrameworkAS11(key, owner, headerMetadata), values_(r)
{
    // The conditions below pair with those in ListItems. A text that is listed but was not
    // converted here would go out as an empty item, so change both places together.
    SetText(kDPPProductionNumber, r.ukdpp_production_number);
    SetText(kDPPSynopsis, r.ukdpp_synopsis);
    SetText(kDPPOriginator, r.ukdpp_originator);
    if (r.ukdpp_other_identifier_present) {
        SetText(kDPPOtherIdentifier, r.ukdpp_other_identifier);
        SetText(kDPPOtherIdentifierType, r.ukdpp_other_identifier_type);
    }
    if (r.ukdpp_genre_present)
        SetText(kDPPGenre, r.ukdpp_genre);
    if (r.ukdpp_distributor_present)
        SetText(kDPPDistributor, r.ukdpp_distributor);
    // Only the values 0 and 1 carry a manufacturer and version; from 2 upwards both are left out
    // here and in ListItems.
    if (r.ukdpp_pse_pass < 2) {
        SetText(kDPPPSEManufacturer, r.ukdpp_pse_manufacturer);
        SetText(kDPPPSEVersion, r.ukdpp_pse_version);
    }
    if (r.ukdpp_video_comments_present)
        SetText(kDPPVideoComments, r.ukdpp_video_comments);
    SetText(kDPPSecondaryAudioLanguage, r.ukdpp_secondary_audio_language);
    SetText(kDPPTertiaryAudioLanguage, r.ukdpp_tertiary_audio_language);
    if (r.ukdpp_audio_comments_present)
        SetText(kDPPAudioComments, r.ukdpp_audio_comments);
    if (r.ukdpp_open_captions_present)
        SetText(kDPPOpenCaptionsLanguage, r.ukdpp_open_captions_language);
    if (r.ukdpp_programme_has_text_present)
        SetText(kDPPProgrammeTextLanguage, r.ukdpp_programme_text_language);
    SetText(kDPPContactEmail, r.ukdpp_contact_email);
    SetText(kDPPContactTelephoneNumber, r.ukdpp_contact_telephone_number);
}

void CDMFrameworkAS11DPP::ListItems(AS11Items& items) const
{
    const ukdpp_record& v = values_;
    items.Text(kDPPProductionNumber, Text(kDPPProductionNumber))
        .Text(kDPPSynopsis, Text(kDPPSynopsis))
        .Text(kDPPOriginator, Text(kDPPOriginator))
        .U16(kDPPCopyrightYear, v.ukdpp_copyright_year);
    // Both identifier items depend on one flag, so they appear together or not at all.
    if (v.ukdpp_other_identifier_present) {
        items.Text(kDPPOtherIdentifier, Text(kDPPOtherIdentifier))
            .Text(kDPPOtherIdentifierType, Text(kDPPOtherIdentifierType));
    }
    if (v.ukdpp_genre_present)
        items.Text(kDPPGenre, Text(kDPPGenre));
    if (v.ukdpp_distributor_present)
        items.Text(kDPPDistributor, Text(kDPPDistributor));
    if (v.ukdpp_picture_ratio_present)
        items.Ratio(kDPPPictureRatio, v.ukdpp_picture_ratio_num, v.ukdpp_picture_ratio_den);
    items.U8(kDPP3D, v.ukdpp_3d);
    // The type follows only when the value is exactly 1; any other value is written without it.
    if (v.ukdpp_3d == 1)
        items.U8(kDPP3DType, v.ukdpp_3d_type);
    if (v.ukdpp_product_placement_present)
        items.U8(kDPPProductPlacement, v.ukdpp_product_placement);
    items.U8(kDPPPSEPass, v.ukdpp_pse_pass);
    if (v.ukdpp_pse_pass < 2) {
        items.Text(kDPPPSEManufacturer, Text(kDPPPSEManufacturer)).Text(kDPPPSEVersion, Text(kDPPPSEVersion));
    }
    if (v.ukdpp_video_comments_present)
        items.Text(kDPPVideoComments, Text(kDPPVideoComments));
    items.Text(kDPPSecondaryAudioLanguage, Text(kDPPSecondaryAudioLanguage))
        .Text(kDPPTertiaryAudioLanguage, Text(kDPPTertiaryAudioLanguage))
        .U8(kDPPAudioLoudnessStandard, v.ukdpp_audio_loudness_standard);
    if (v.ukdpp_audio_comments_present)
        items.Text(kDPPAudioComments, Text(kDPPAudioComments));
    items.U64(kDPPLineUpStart, static_cast<uint64_t>(v.ukdpp_line_up_start))
        .U64(kDPPIdentClockStart, static_cast<uint64_t>(v.ukdpp_ident_clock_start))
        .U16(kDPPTotalNumberOfParts, v.ukdpp_total_number_of_parts)
        .U64(kDPPTotalProgrammeDuration, static_cast<uint64_t>(v.ukdpp_total_programme_duration))
        .U8(kDPPAudioDescriptionPresent, v.ukdpp_audio_description_present);
    if (v.ukdpp_audio_description_present)
        items.U8(kDPPAudioDescriptionType, v.ukdpp_audio_description_type);
    items.U8(kDPPOpenCaptionsPresent, v.ukdpp_open_captions_present);
    if (v.ukdpp_open_captions_present) {
        items.U8(kDPPOpenCaptionsType, v.ukdpp_open_captions_type)
            .Text(kDPPOpenCaptionsLanguage, Text(kDPPOpenCaptionsLanguage));
    }
    items.U8(kDPPSigningPresent, v.ukdpp_signing_present);
    // The sign language is listed for the values 0 and 2 only; with 1 the set goes from the
    // signing value straight to the completion date.
    if (v.ukdpp_signing_present == 0 || v.ukdpp_signing_present == 2)
        items.U8(kDPPSignLanguage, v.ukdpp_sign_language);
    // Year (two bytes), month, day, hour, minute, second, quarter-ms: the
    // packed value's bytes, most significant first.
    items.U64(kDPPCompletionDate, v.ukdpp_completion_date);
    if (v.ukdpp_textless_elements_exist_present)
        items.U8(kDPPTextlessElementsExist, v.ukdpp_textless_elements_exist);
    if (v.ukdpp_programme_has_text_present)
        items.U8(kDPPProgrammeHasText, v.ukdpp_programme_has_text);
    // Needs both the flag and a value of 1. With the flag set and a value of 0, the constructor
    // has converted the language, but only the value is written.
    if (v.ukdpp_programme_has_text_present && v.ukdpp_programme_has_text == 1)
        items.Text(kDPPProgrammeTextLanguage, Text(kDPPProgrammeTextLanguage));
    items.Text(kDPPContactEmail, Text(kDPPContactEmail))
        .Text(kDPPContactTelephoneNumber, Text(kDPPContactTelephoneNumber));
}

// ---- AS-11 segmentation ----------------------------------------------------

CDMFrameworkAS11Segment::CDMFrameworkAS11Segment(const uint8_t* key, CKLVObject* owner,
                                                 CKLVObjectsContainer* headerMetadata)
    : CDMFrameworkAS11(key, owner, headerMetadata)
{
}

void CDMFrameworkAS11Segment::ListItems(AS11Items& items) const
{
    // Both numbers are read at listing time, so they may be set any time before the write. With
    // two bytes each for tag, length and value, the items take 12 bytes whatever the numbers are.
    items.U16(kAS11PartNumber, partNumber).U16(kAS11PartTotal, partTotal);
}

// ---- P2 --------------------------------------------------------------------

CDMFrameworkP2::CDMFrameworkP2(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

int CDMFrameworkP2::SetPayload(const uint8_t* data, uint32_t size)
{
    // Null is refused even with a size of 0; to empty the payload, pass a valid pointer with size
    // 0 or call SetZeroPayload(0).
    if (!data)
        return MUX_E_NO_MEMORY;
    // 65,535 bytes still fit the two-byte item length; 65,536 would not.
    if (size > 0xFFFF)
        return MUX_E_BAD_VALUE;
    try {
        // The data must not point into the current payload, because vector::assign does not allow
        // a range from the vector itself.
        payload_.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

int CDMFrameworkP2::SetZeroPayload(uint32_t size)
{
    if (size > 0xFFFF)
        return MUX_E_BAD_VALUE;
    // Allocation failure is turned into an error code, so callers handle it like the size error
    // and need no exception handling.
    try {
        payload_.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

void CDMFrameworkP2::ListItems(LocalItemWriter& items) const
{
    // Variant A wins when both flags are set, and with neither the set gets no items from here.
    // For variant A with a 100-byte payload the items take 5 + 104 = 109 bytes, four of each being
    // tag and length.
    if (variantA) {
        items.U8(kP2TagA001, valueA001).Bytes(kP2TagA002, payload_.data(), payload_.size());
    } else if (variantB) {
        items.U8(kP2TagA011, valueA011)
            .U16(kP2TagA012, valueA012)
            .U16(kP2TagA013, valueA013)
            .Bytes(kP2TagA014, payload_.data(), payload_.size());
    }
}
