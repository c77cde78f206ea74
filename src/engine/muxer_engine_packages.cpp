// The package builders: one material package UMID for the engine and file
// package UMIDs by operational pattern, copied into every file's context and
// track records; and the P2 clip name made from the material package.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "common/profile_index.h"
#include "engine/muxer_engine.h"
#include "engine/p2_clip_name.h"
#include "engine/writers/mxf_file.h"

namespace {

// Turns the profile into UMID parameters, generates the UMIDs and hands out copies, so that
// contexts and track records each own their object while the engine keeps further copies in
// material_umids_ and file_umids_. BuildPackages dispatches on package_builder_, so that choice
// must be made first. The three builders then walk files_ and expect the track records, with their
// in_this_file marks, to be complete. A failure returns at once and leaves in place what was
// already assigned.
struct umid_kind {
    uint8_t version, material_type, number_method, instance_method;
};

// By profile: the file package kind, and whether the host's package UMID may
// stand for the material package.
bool UmidKind(uint32_t profile, umid_kind& kind, bool& host_material)
{
    // Set before the tests, so the flag is defined even when an unknown profile returns false;
    // kind is then left unset and must not be read.
    host_material = false;
    if (profile == kProfileGeneric || IsAs11Profile(profile))
        kind = {5, 13, 2, 0};
    else if (IsSonyProfile(profile))
        kind = {5, 13, 4, 3}, host_material = true;
    else if (IsP2Profile(profile))
        kind = {5, 13, 2, 3}, host_material = true;
    else if (IsDciProfile(profile))
        kind = {5, 15, 2, 0};
    else
        return false;
    return true;
}

// Returns null instead of throwing when memory runs out, so each caller has to test the result.
std::unique_ptr<BasicUMID> Copy(const BasicUMID& umid)
{
    return std::unique_ptr<BasicUMID>(new (std::nothrow) BasicUMID(&umid));
}

}  // namespace

// Stores its own copy, so the caller stays the owner of the UMID passed in. The container may
// throw while growing; that is turned into an error code here, and the unique_ptr frees the copy.
int CMuxerEngine::KeepUMID(const BasicUMID& umid, bool material)
{
    std::unique_ptr<BasicUMID> copy = Copy(umid);
    if (!copy)
        return MUX_E_NO_MEMORY;
    try {
        (material ? material_umids_ : file_umids_).push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

// Each call generates a new UMID, so a builder calls it once per file package it wants. Null
// covers an unknown profile, a failed allocation and a failed KeepUMID alike, and the builders
// report it as MUX_E_NO_MEMORY.
std::unique_ptr<BasicUMID> CMuxerEngine::MakeFilePackageUMID()
{
    umid_kind k;
    bool host = false;
    if (!UmidKind(settings_.profile_index, k, host))
        return nullptr;
    std::unique_ptr<BasicUMID> umid(new (std::nothrow)
                                        BasicUMID(k.version, k.material_type, k.number_method,
                                                  k.instance_method));
    if (umid && KeepUMID(*umid, false) < 0)
        return nullptr;
    return umid;
}

// Called once per builder run, which is what gives all output files the same material package.
std::unique_ptr<BasicUMID> CMuxerEngine::MakeMaterialPackageUMID()
{
    umid_kind k;
    bool host = false;
    const uint32_t profile = settings_.profile_index;
    if (!UmidKind(profile, k, host))
        return nullptr;
    std::unique_ptr<BasicUMID> umid;
    // The host's UMID is taken only if the profile permits it and its first byte is not zero; a
    // zero there counts as "none given" and a UMID is generated.
    if (host && settings_.package_umid[0] != 0)
        umid.reset(new (std::nothrow) BasicUMID(settings_.package_umid));
    else
        umid.reset(new (std::nothrow)
                       BasicUMID(k.version, k.material_type, k.number_method, k.instance_method));
    if (!umid || KeepUMID(*umid, true) < 0)
        return nullptr;
    // The name is derived from the final UMID, whether generated or supplied by the host, and is
    // ready before SetUpOutputs passes p2_clip_name_ to the files.
    if (IsP2Profile(profile))
        MakeP2ClipName(umid->Data());
    return umid;
}

int CMuxerEngine::MakeP2ClipName(const uint8_t* umid)
{
    std::memset(p2_clip_name_, 0, sizeof p2_clip_name_);
    // The leading :: selects the free function; without it the name would resolve to this
    // one-argument method.
    const std::string name = ::MakeP2ClipName(settings_.profile_index, SettingsText(settings_.clip_name),
                                              settings_.file_number, umid);
    // At most one byte less than the buffer is copied over the zeroed array, so the name stays
    // terminated and a longer one is cut.
    std::memcpy(p2_clip_name_, name.data(), std::min(name.size(), sizeof p2_clip_name_ - 1));
    return 0;
}

int CMuxerEngine::BuildPackages()
{
    switch (package_builder_) {
    case MuxPackageBuilder::kOp1a: return BuildPackagesOP1a();
    case MuxPackageBuilder::kOp1b: return BuildPackagesOP1b();
    case MuxPackageBuilder::kOpAtom: return BuildPackagesOPAtom();
    // With no builder chosen there is nothing to build, and that counts as success.
    default: return 0;
    }
}

// One file package serves the whole file: every track record, timecode included, gets the same
// file and material UMIDs.
int CMuxerEngine::BuildPackagesOP1a()
{
    std::unique_ptr<BasicUMID> m = MakeMaterialPackageUMID();
    std::unique_ptr<BasicUMID> f = MakeFilePackageUMID();
    if (!m || !f)
        return MUX_E_NO_MEMORY;
    for (auto& [output, file] : files_) {
        mux_file_context* c = file->Context();
        // package_index is the next free slot of a fixed array, so it is tested before the slot is
        // written.
        if (c->package_index >= kMuxMaxFilePackages)
            return MUX_E_NO_MEMORY;
        // Byte 10 takes the picture track's material type. This has to precede the copies below,
        // which would otherwise carry the generated value.
        for (const auto& [key, t] : file->Tracks())
            if (t->kind == MUX_TRACK_PICTURE)
                f->SetByte(10, static_cast<uint8_t>(t->umid_material_type));
        c->material_package = Copy(*m);
        c->file_packages[c->package_index] = Copy(*f);
        if (!c->material_package || !c->file_packages[c->package_index])
            return MUX_E_NO_MEMORY;
        for (const auto& [key, t] : file->Tracks()) {
            t->file_package_umid = Copy(*f);
            t->material_package_umid = Copy(*m);
            if (!t->file_package_umid || !t->material_package_umid)
                return MUX_E_NO_MEMORY;
        }
        for (const auto& [key, t] : file->DMTracks())
            if (!(t->material_package_umid = Copy(*m)))
                return MUX_E_NO_MEMORY;
        ++c->package_count;
        ++c->package_index;
    }
    return 0;
}

// Each picture, sound, ANC or VBI track gets a file package of its own. One picture and three
// sound tracks therefore use four slots and raise package_count by 4.
int CMuxerEngine::BuildPackagesOP1b()
{
    std::unique_ptr<BasicUMID> m = MakeMaterialPackageUMID();
    if (!m)
        return MUX_E_NO_MEMORY;
    for (auto& [output, file] : files_) {
        mux_file_context* c = file->Context();
        if (!(c->material_package = Copy(*m)))
            return MUX_E_NO_MEMORY;
        for (const auto& [key, t] : file->DMTracks())
            if (!(t->material_package_umid = Copy(*m)))
                return MUX_E_NO_MEMORY;
        for (const auto& [key, t] : file->Tracks()) {
            // A timecode track belongs to the material package only and uses up no slot.
            if (t->kind == MUX_TRACK_TIMECODE) {
                if (!(t->material_package_umid = Copy(*m)))
                    return MUX_E_NO_MEMORY;
                continue;
            }
            if (t->kind != MUX_TRACK_PICTURE && t->kind != MUX_TRACK_SOUND &&
                t->kind != MUX_TRACK_ANC && t->kind != MUX_TRACK_VBI)
                continue;
            std::unique_ptr<BasicUMID> f = MakeFilePackageUMID();
            if (!f || c->package_index >= kMuxMaxFilePackages)
                return MUX_E_NO_MEMORY;
            if (t->kind == MUX_TRACK_PICTURE)
                f->SetByte(10, static_cast<uint8_t>(t->umid_material_type));
            c->file_packages[c->package_index] = Copy(*f);
            t->file_package_umid = Copy(*f);
            t->material_package_umid = Copy(*m);
            if (!c->file_packages[c->package_index] || !t->file_package_umid ||
                !t->material_package_umid)
                return MUX_E_NO_MEMORY;
            ++c->package_index;
            ++c->package_count;
        }
    }
    return 0;
}

// Each file gets one file package, for the essence it carries itself. Its records of essence held
// by other files must name those files' packages, which the last step of the loop fills in from
// the owning side.
int CMuxerEngine::BuildPackagesOPAtom()
{
    std::unique_ptr<BasicUMID> m = MakeMaterialPackageUMID();
    if (!m)
        return MUX_E_NO_MEMORY;
    const uint32_t profile = settings_.profile_index;
    for (auto& [output, file] : files_) {
        mux_file_context* c = file->Context();
        std::unique_ptr<BasicUMID> f = MakeFilePackageUMID();
        if (!f || c->package_index >= kMuxMaxFilePackages)
            return MUX_E_NO_MEMORY;
        if (!(c->material_package = Copy(*m)))
            return MUX_E_NO_MEMORY;
        for (const auto& [key, t] : file->Tracks())
            if (!(t->material_package_umid = Copy(*m)))
                return MUX_E_NO_MEMORY;
        for (const auto& [key, t] : file->DMTracks())
            if (!(t->material_package_umid = Copy(*m)))
                return MUX_E_NO_MEMORY;
        // The file's own essence track, and its position among the tracks.
        size_t j = 0;
        mux_track_info* own = nullptr;
        for (const auto& [key, t] : file->Tracks()) {
            if (t->in_this_file) {
                own = t.get();
                break;
            }
            ++j;
        }
        if (own && own->kind == MUX_TRACK_PICTURE)
            f->SetByte(10, static_cast<uint8_t>(own->umid_material_type));
        if (!(c->file_packages[c->package_index] = Copy(*f)))
            return MUX_E_NO_MEMORY;
        if (own && !(own->file_package_umid = Copy(*f)))
            return MUX_E_NO_MEMORY;
        // For DCI profiles the timecode records name the file package as well.
        if (IsDciProfile(profile))
            for (const auto& [key, t] : file->Tracks())
                if (t->kind == MUX_TRACK_TIMECODE && !(t->file_package_umid = Copy(*f)))
                    return MUX_E_NO_MEMORY;
        // RegisterTracks adds the tracks to every file in the same order, so a position identifies
        // the same track everywhere. If this file's own track is the third, j is 2 and the third
        // track of every other file receives this UMID. Once the outer loop has visited all files,
        // the cross references are complete.
        if (own) {
            for (auto& [other_output, other] : files_) {
                if (other.get() == file.get())
                    continue;
                size_t k = 0;
                for (const auto& [key, t] : other->Tracks()) {
                    if (k++ == j) {
                        if (!(t->file_package_umid = Copy(*f)))
                            return MUX_E_NO_MEMORY;
                        break;
                    }
                }
            }
        }
        ++c->package_count;
        ++c->package_index;
    }
    return 0;
}
