// The engine's settings record from the host's settings record.
#include <cstring>
#include <string_view>

#include "api/mux_instance.h"
#include "api/profile_index_table.h"
#include "common/profile_index.h"

namespace {

// Both values must match; the first matching row wins, and null means the combination is not in
// the table.
const ProfileIndexRow* FindProfileRow(uint32_t profile, uint32_t mplex_type)
{
    for (const ProfileIndexRow& row : kProfileIndexRows)
        if (row.profile == profile && row.mplex_type == mplex_type)
            return &row;
    return nullptr;
}

// strnlen stops at the smaller of the two limits, so a host array without a terminator is not read
// past its end. With a limit of 31, a name of 40 characters is cut to 31.
template <size_t N>
void CopyHostText(char (&field)[N], const char* host, size_t host_size, size_t max_chars)
{
    const size_t limit = max_chars < host_size ? max_chars : host_size;
    SetSettingsText(field, std::string_view(host, strnlen(host, limit)));
}

}  // namespace

void DeriveEngineSettings(const mxf_m_settings& s, mux_engine_settings* out)
{
    // Fields not set below stay 0; without a matching row that includes the profile index and the
    // operation pattern.
    std::memset(out, 0, sizeof *out);
    const ProfileIndexRow* row = FindProfileRow(s.profile, s.mplex_type);
    if (row) {
        out->profile_index = row->profile_index;
        // A pattern fixed by the row wins. Otherwise the host's 1 or 3 is kept and anything else,
        // such as 0, becomes 2.
        if (row->operation_pattern != 0)
            out->operation_pattern = row->operation_pattern;
        else
            out->operation_pattern = s.operation_pattern == 1 || s.operation_pattern == 3 ? s.operation_pattern : 2;
        out->split_audio = row->split_audio;
        out->container_constraint = row->container_constraint;
        out->wrapping = row->wrapping;
    }
    out->file_number = static_cast<uint16_t>(s.file_number);

    const uint32_t index = out->profile_index;
    if (IsP2Profile(index) && s.p2_clip_name) {
        const size_t n = index == kProfileP2AvcUltra ? 8 : 6;
        // strncpy writes no terminator when the name has n or more characters, hence the explicit
        // one. With n = 6, "ABCDEFGH" becomes "ABCDEF".
        std::strncpy(out->clip_name, s.p2_clip_name, n);
        out->clip_name[n] = '\0';
    }
    // Copied as raw bytes, so the host's pointer must cover the whole field.
    if (s.package_umid)
        std::memcpy(out->package_umid, s.package_umid, sizeof out->package_umid);

    out->user_duration = s.user_duration;
    out->start_timecode = s.start_timecode;
    out->start_v_duration = s.start_v_duration;
    out->start_a_duration = s.start_a_duration;

    const uint32_t f = s.flags;
    out->drop_frame = (f & MXF_MUX_FLAG_DROP_FRAME) ? 1 : 0;
    out->mpeg2_label_v1 = (f & MXF_MUX_FLAG_MPEG2_LABEL_V1) ? 1 : 0;
    out->dci_48fps = s.framerate == FRAMERATE48 && s.profile == MXF_PROF_DCI_2K ? 1 : 0;
    // Moves flag bits 2 to 6 down to bits 0 to 4: flags of 0x14 give 5.
    out->layout_flags = (f >> 2) & 0x1F;
    out->framerate = s.framerate;
    out->disable_update_partitions = s.disable_update_partitions ? 1 : 0;
    out->xavc_multi_essence = (f & MXF_MUX_FLAG_XAVC_MULTI_ESSENCE) ? 1 : 0;
    // The tests run in rising order, so with several class flags set the highest class wins; with
    // none the class stays 0.
    if (f & MXF_MUX_FLAG_AVCI_CLASS_101)
        out->avci_class = 101;
    if (f & MXF_MUX_FLAG_AVCI_CLASS_300)
        out->avci_class = 300;
    if (f & MXF_MUX_FLAG_AVCI_CLASS_480)
        out->avci_class = 480;
    out->gop = s.gop;
    // The flag can switch this on but not off: a 1 from the profile row survives. The same holds
    // for the container constraint.
    if (f & MXF_MUX_FLAG_SPLIT_AUDIO)
        out->split_audio = 1;
    if (f & MXF_MUX_FLAG_CONTAINER_CONSTRAINT)
        out->container_constraint = 1;
    out->anc_track_600 = (f & MXF_MUX_FLAG_ANC_TRACK_600) ? 1 : 0;

    if (const mxf_product_info* p = s.product_info) {
        CopyHostText(out->company_name, p->company_name, sizeof p->company_name, 31);
        CopyHostText(out->product_name, p->product_name, sizeof p->product_name, 31);
        CopyHostText(out->product_version, p->product_version, sizeof p->product_version, 15);
        std::memcpy(out->productUID, p->productUID, sizeof out->productUID);
    }
    // Copies the full size of the field, so the version string must be at least that long.
    std::memcpy(out->engine_version, QD_MUX_MXF_VERSION_STRING, sizeof out->engine_version);
    out->partition_limit = s.partition_limit;
    out->disable_segmentation = s.disable_segmentation;
}
